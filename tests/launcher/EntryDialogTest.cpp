// The entry dialog: its template in pixels, the fields it opens with and gives back, the
// dialog-open flag, and its painted frame. Answered through the modal seam.
#include "launcher/EntryDialog.h"

#include "platform/Text.h"
#include "support/TestEnvironment.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using platform::Cp932FromUtf8;

TEST(EntryDialogTest, OpensWithTheDecodedFieldsAndEncodesTheEditedOnesOnOk)
{
    TestEnvironment environment;
    platform::ScopedModalAnswerer answer({ { .button = platform::IDOK,
        .typed = { { kEntryTitleId, "New Title" }, { kEntryProgramId, "C:\\MY TOOLS\\T.EXE" },
            { kEntryFolderId, "C:\\W" }, { kEntryParametersId, "-a %F" } } } });
    std::optional<std::string> entry
        = EditEntry(environment, nullptr, "BMP##Viewer|C:\\BV\\BV.EXE|-v##%F|C:\\BV");
    ASSERT_EQ(answer.Questions().size(), 1u);
    const std::map<int, std::string> opened
        = { { kEntryTitleId, "BMP Viewer" }, { kEntryProgramId, "C:\\BV\\BV.EXE" },
              { kEntryFolderId, "C:\\BV" }, { kEntryParametersId, "-v %F" } };
    EXPECT_EQ(answer.Questions()[0].edits, opened);
    EXPECT_EQ(entry, "New##Title|C:\\MYTOOLS\\T.EXE|-a##%F|C:\\W");
}

// The stored entry has no escape for "|": a field holding one is refused with a message, and
// nothing is stored.
TEST(EntryDialogTest, AFieldHoldingABarIsRefusedWithAMessage)
{
    TestEnvironment environment;
    for (const int field : { kEntryTitleId, kEntryProgramId, kEntryFolderId, kEntryParametersId }) {
        platform::ScopedModalAnswerer answer(
            { { .button = platform::IDOK, .typed = { { field, "A|B" } } } });
        EXPECT_EQ(EditEntry(environment, nullptr, "T|C:\\BV\\BV.EXE||"), std::nullopt) << field;
        ASSERT_EQ(answer.Questions().size(), 2u) << field;
        EXPECT_NE(answer.Questions()[1].text.find("|"), std::string::npos) << field;
    }
}

TEST(EntryDialogTest, CancelGivesNothingAndTheFlagIsSetOnlyWhileOpen)
{
    TestEnvironment environment;
    for (const int button : { int(platform::IDOK), int(platform::IDCANCEL), 999 }) {
        bool openMeanwhile = false;
        platform::ScopedModalAnswerer answer([&](const platform::ModalQuestion&) {
            openMeanwhile = environment.DialogOpen();
            return button;
        });
        std::optional<std::string> entry = EditEntry(environment, nullptr, "A|B");
        EXPECT_TRUE(openMeanwhile) << button;
        EXPECT_FALSE(environment.DialogOpen()) << button;
        EXPECT_EQ(entry.has_value(), button == platform::IDOK) << button;
        if (entry) {
            EXPECT_EQ(*entry, "A|B||");
        }
    }
}

TEST(EntryDialogTest, TemplateInPixels)
{
    TestEnvironment environment;
    EntryDialog dialog(environment, nullptr, {});
    EXPECT_EQ(platform::ToCp932(dialog.windowTitle()), Cp932FromUtf8("設定ダイアログ"));
    EXPECT_EQ(dialog.size(), QSize(380, 232));
    const struct {
        int id;
        QRect place;
    } controls[] = {
        { kEntryTitleId, QRect(88, 26, 272, 24) },
        { kEntryProgramId, QRect(88, 70, 272, 24) },
        { kEntryFolderId, QRect(88, 114, 272, 24) },
        { kEntryParametersId, QRect(88, 158, 272, 24) },
        { platform::IDOK, QRect(158, 196, 100, 24) },
        { platform::IDCANCEL, QRect(268, 196, 100, 24) },
    };
    for (const auto& c : controls) {
        QWidget* item = dialog.Item(c.id);
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_EQ(item->geometry(), c.place) << c.id;
    }
    EXPECT_TRUE(static_cast<QPushButton*>(dialog.Item(platform::IDOK))->isDefault());
    EXPECT_EQ(platform::ToCp932(static_cast<QPushButton*>(dialog.Item(platform::IDCANCEL))->text()),
        Cp932FromUtf8("ｷｬﾝｾﾙ"));
    // The labels, top to bottom, are the question an answerer is told.
    EXPECT_EQ(dialog.QuestionText(), Cp932FromUtf8("タイトル\nパス\n実行時フォルダ\nパラメータ"));
}

TEST(EntryDialogTest, OpensTopmostWithTheFocusInTheTitle)
{
    bool topmost = false;
    bool focused = false;
    platform::ScopedModalAnswerer answer([&](const platform::ModalQuestion& question) {
        const platform::Dialog& dialog = *question.dialog;
        topmost = dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        focused = dialog.focusWidget() == dialog.Item(kEntryTitleId);
        return platform::IDCANCEL;
    });
    TestEnvironment environment;
    EditEntry(environment, nullptr, "A|B|C|D");
    EXPECT_TRUE(topmost);
    EXPECT_TRUE(focused);
}

TEST(EntryDialogTest, PaintsTheBackgroundInsideAThreePixelFrame)
{
    TestEnvironment environment;
    environment.SetColour(ColourRole::Background, platform::Rgb(0, 0, 255));
    environment.SetColour(ColourRole::Border, platform::Rgb(255, 0, 0));
    EntryDialog dialog(environment, nullptr, {});
    const QImage image = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    for (int ring = 0; ring < 3; ++ring) {
        EXPECT_EQ(image.pixel(ring, h / 2), qRgb(255, 0, 0)) << ring;
        EXPECT_EQ(image.pixel(w - 1 - ring, h / 2), qRgb(255, 0, 0)) << ring;
        EXPECT_EQ(image.pixel(w / 2, ring), qRgb(255, 0, 0)) << ring;
        EXPECT_EQ(image.pixel(w / 2, h - 1 - ring), qRgb(255, 0, 0)) << ring;
    }
    EXPECT_EQ(image.pixel(4, h - 5), qRgb(0, 0, 255));
}

} // namespace
