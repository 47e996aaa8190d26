// A message box or dialog that a test set up no answer for fails that test with its text and is
// answered with Cancel, instead of waiting for a user until CTest's timeout. The faulty test runs
// as a child of this program, so that its failure is looked at rather than counted.
#include "platform/Dialog.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "support/ChildCase.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace platform;

namespace {

constexpr const char* kChildVariable = "KORVA_UNEXPECTED_MODAL_CHILD";

class OkCancelDialog : public Dialog {
public:
    OkCancelDialog()
        : Dialog(nullptr, Cp932FromUtf8("属性変更ダイアログ"), 120, 40)
    {
        AddButton(IDOK, "OK", { 10, 20, 40, 12 }, ButtonRole::Default);
        AddButton(IDCANCEL, Cp932FromUtf8("ｷｬﾝｾﾙ"), { 60, 20, 40, 12 });
    }
};

// What a faulty test does: it asks without having set up an answer.
TEST(UnexpectedModal, ChildAsksWithoutAnAnswerSetUp)
{
    if (!std::getenv(kChildVariable))
        GTEST_SKIP() << "the next test runs it as a child";
    const int yesNo = MessageBox(
        Cp932FromUtf8("上書きしますか？\nD:\\新しい.TXT"), "KORVA", MB_YESNO | MB_ICONQUESTION);
    const int okCancel = MessageBox("Insufficient memory.", "Tessmere", MB_OKCANCEL);
    OkCancelDialog dialog;
    const int dialogResult = dialog.DoModal();
    std::printf("answers: %d %d %d\n", yesNo, okCancel, dialogResult);
}

TEST(UnexpectedModal, FailsTheTestThatAskedWithTheTextsInsteadOfWaiting)
{
    if (std::getenv(kChildVariable))
        GTEST_SKIP() << "runs the child";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildVariable, "1");
    const ChildCaseOutcome child
        = OutcomeOfChildCase(environment, "UnexpectedModal.ChildAsksWithoutAnAnswerSetUp", 120000);
    const std::string output = child.output.toStdString();
    ASSERT_TRUE(child.finished) << "the child waited for a user: " << output;
    EXPECT_TRUE(child.exitedNormally) << output;
    EXPECT_EQ(child.exitCode, 1) << output;
    EXPECT_TRUE(child.output.contains("[  FAILED  ] UnexpectedModal.ChildAsksWithoutAnAnswerSetUp"))
        << output;
    // Each question is named, in UTF-8, and answered as Escape would: No, Cancel, Cancel.
    for (const char* text : { "\"KORVA\": \"上書きしますか？\nD:\\新しい.TXT\"",
             "\"Tessmere\": \"Insufficient memory.\"", "\"属性変更ダイアログ\"" })
        EXPECT_NE(output.find(text), std::string::npos) << text << " in " << output;
    EXPECT_NE(output.find("answers: 7 2 2"), std::string::npos) << output;
}

} // namespace
