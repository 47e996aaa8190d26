#include "platform/ModalAnswerer.h"

#include "platform/Dialog.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// An entry dialog of two fields under a prompt: the values go into the fields when it opens and
// come back from them on OK only.
class EntryDialog : public Dialog {
public:
    EntryDialog()
        : Dialog(nullptr, "ENTRY", 185, 80)
    {
        AddStatic(200, "Title and program:", { 8, 4, 160, 10 });
        AddEdit(kTitleId, { 14, 16, 153, 12 });
        AddEdit(kProgramId, { 14, 32, 153, 12 });
        AddButton(IDOK, "OK", { 70, 60, 50, 10 }, ButtonRole::Default);
        AddButton(IDCANCEL, "Cancel", { 127, 60, 50, 10 });
    }

    static constexpr int kTitleId = 101;
    static constexpr int kProgramId = 102;
    std::string title;
    std::string program;

protected:
    void OnInitDialog() override
    {
        SetItemText(kTitleId, title);
        SetItemText(kProgramId, program);
    }
    void OnOk() override
    {
        title = ItemText(kTitleId);
        program = ItemText(kProgramId);
        Dialog::OnOk();
    }
};

TEST(ModalAnswerer, AScriptAnswersBoxesAndDialogsInOrderAndKeepsWhatWasAsked)
{
    ScopedModalAnswerer answers({
        { .button = IDYES },
        { .button = IDOK, .typed = { { EntryDialog::kProgramId, "PAINT.EXE" } } },
        { .button = IDCANCEL, .typed = { { EntryDialog::kTitleId, "LOST" } } },
    });
    EXPECT_EQ(MessageBox("Go on?", "KORVA", MB_YESNO), IDYES);
    EntryDialog dialog;
    dialog.title = "Paint";
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.title, "Paint");
    EXPECT_EQ(dialog.program, "PAINT.EXE");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.title, "Paint") << "Cancel takes nothing typed";
    EXPECT_EQ(MessageBox("Done.", {}, MB_OKCANCEL), IDOK) << "the script is used up: OK";

    const std::vector<ModalQuestion>& asked = answers.Questions();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].caption, "KORVA");
    EXPECT_EQ(asked[0].style, std::uint32_t(MB_YESNO));
    EXPECT_TRUE(asked[0].edits.empty());
    EXPECT_EQ(asked[1].caption, "ENTRY");
    EXPECT_EQ(asked[1].style, 0u);
    // The fields as each dialog opened, before anything was typed.
    using Fields = std::map<int, std::string>;
    EXPECT_EQ(asked[1].edits, (Fields { { 101, "Paint" }, { 102, "" } }));
    EXPECT_EQ(asked[2].edits, (Fields { { 101, "Paint" }, { 102, "PAINT.EXE" } }));
    EXPECT_EQ(answers.Texts(),
        (std::vector<std::string> {
            "Go on?", "Title and program:", "Title and program:", "Done." }));
    for (const ModalQuestion& question : asked)
        EXPECT_EQ(question.dialog, nullptr) << "kept questions point at no dialog";

    answers.Clear();
    EXPECT_TRUE(answers.Questions().empty());
}

TEST(ModalAnswerer, WithoutAScriptEveryQuestionIsAnsweredWithOk)
{
    ScopedModalAnswerer answers;
    EntryDialog dialog;
    dialog.program = "VIEW.EXE";
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.program, "VIEW.EXE");
    EXPECT_EQ(MessageBox("Read error"), IDOK);
    EXPECT_EQ(answers.Texts(), (std::vector<std::string> { "Title and program:", "Read error" }));
}

} // namespace
