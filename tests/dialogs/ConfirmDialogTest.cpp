#include "dialogs/ConfirmDialog.h"

#include "platform/Text.h"
#include "support/TestEnvironment.h"

#include <QImage>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using platform::Cp932FromUtf8;

TEST(ConfirmDialogTest, EachKindBuildsItsLinesFromTheNames)
{
    const struct {
        int kind;
        const char* lines[3];
    } cases[] = {
        { 5, { "ファイルをコピーします。", "    C:\\A.TXT", "--->D:\\B" } },
        { 6, { "ファイル（複数）をコピーします。", "    C:\\A.TXT....", "--->D:\\B...." } },
        { 7, { "エラー：親フォルダーを子フォルダーにコピー！", "    C:\\A.TXT", "--->D:\\B" } },
        { 10,
            { "同じ名前のフォルダーが存在します。", "フォルダーを削除してください。",
                "C:\\A.TXT" } },
        { 11, { "送り元を残しますか？", "", "" } },
        { 12, { "同じ名前のファイルが存在します。", "上書きしますか。", "C:\\A.TXT" } },
        { 13, { "エラー：リードエラー !", "    C:\\A.TXT", "--->D:\\B" } },
        { 14, { "エラー：ディスクがいっぱいです!", "    C:\\A.TXT", "--->D:\\B" } },
        { 15, { "エラー：ライトエラー！", "    C:\\A.TXT", "--->D:\\B" } },
        { 16, { "サンプルデータがすでに存在します。", "再度作成しますか？", "C:\\A.TXT" } },
        { 17,
            { "サンプルデータファイルを保存しますか？",
                "大きすぎてサンプルを作れない画像：C:\\A.TXT", "" } },
        { 18, { "サンプルデータファイルを廃棄しますか？", "", "" } },
        { 19, { "ファイルを消しますか？", "ごみ箱へ移します：D:\\B", "C:\\A.TXT" } },
        { 20, { "ファイルを消しますか？", "ごみ箱へ移します：D:\\B", "C:\\A.TXT...." } },
        { 21, { "フォルダーを消しますか？", "ごみ箱へ移します：D:\\B", "C:\\A.TXT" } },
        { 22, { "フォルダーを消しますか？", "ごみ箱へ移します：D:\\B", "C:\\A.TXT...." } },
        { 23, { "ごみ箱に移せません。", "完全に消しますか？", "C:\\A.TXT" } },
        { 24, { "ごみ箱に移せません。", "完全に消しますか？", "C:\\A.TXT...." } },
        { 8, { "", "", "" } }, // not a kind: no texts
        { 0, { "", "", "" } },
    };
    for (const auto& c : cases) {
        const auto lines = ConfirmLines(static_cast<ConfirmKind>(c.kind), "C:\\A.TXT", "D:\\B");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(lines[i], Cp932FromUtf8(c.lines[i])) << "kind " << c.kind << " line " << i;
    }
}

TEST(ConfirmDialogTest, ADeleteQuestionWithoutATrashKeepsItsSecondLineEmpty)
{
    for (const ConfirmKind kind : { ConfirmKind::DeleteFile, ConfirmKind::DeleteFiles,
             ConfirmKind::DeleteFolder, ConfirmKind::DeleteFolders }) {
        const auto lines = ConfirmLines(kind, "C:\\A.TXT", "");
        EXPECT_EQ(lines[1], "") << static_cast<int>(kind);
        EXPECT_EQ(lines[2].rfind("C:\\A.TXT", 0), 0u) << static_cast<int>(kind);
    }
}

// The closing question of a sample run names the pictures too large for a sample only when
// there are any.
TEST(ConfirmDialogTest, TheKeepSamplesQuestionWithoutTooLargePicturesHasOneLine)
{
    const auto lines = ConfirmLines(ConfirmKind::KeepSamples, "", "");
    EXPECT_EQ(lines[0], Cp932FromUtf8("サンプルデータファイルを保存しますか？"));
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "");
}

TEST(ConfirmDialogTest, NamesAreTakenAsTheyAre)
{
    // A padded progress path follows the arrow directly; a double-byte name is kept byte for byte.
    const std::string padded = "C:\\DEST\\A.TXT       ";
    const std::string kanji = "C:\\\x95\x5C\\A.TXT";
    const auto lines = ConfirmLines(ConfirmKind::WriteError, kanji, padded);
    EXPECT_EQ(lines[1], "    " + kanji);
    EXPECT_EQ(lines[2], "--->" + padded);
}

TEST(ConfirmDialogTest, AnswersAndTheDialogOpenFlag)
{
    const struct {
        int answer;
        int result;
    } cases[] = {
        { platform::IDOK, platform::IDOK }, { platform::IDCANCEL, platform::IDCANCEL },
        { 999, platform::IDCANCEL }, // a click that ends nothing counts as Cancel
    };
    TestEnvironment environment;
    for (const auto& c : cases) {
        bool openMeanwhile = false;
        std::string text;
        platform::ScopedModalAnswerer answer([&](const platform::ModalQuestion& question) {
            openMeanwhile = environment.DialogOpen();
            text = question.text;
            return c.answer;
        });
        EXPECT_EQ(Confirm(environment, nullptr, ConfirmKind::Overwrite, "C:\\A.TXT"), c.result);
        EXPECT_TRUE(openMeanwhile);
        EXPECT_FALSE(environment.DialogOpen());
        EXPECT_EQ(
            text, Cp932FromUtf8("同じ名前のファイルが存在します。\n上書きしますか。\nC:\\A.TXT"));
    }
}

TEST(ConfirmDialogTest, AQuestionWithinARunLeavesTheRunsFlagSet)
{
    TestEnvironment environment;
    const ScopedDialogOpen run(environment);
    platform::ScopedModalAnswerer answer({ { .button = platform::IDCANCEL } });
    Confirm(environment, nullptr, ConfirmKind::Overwrite, "C:\\A.TXT");
    EXPECT_TRUE(environment.DialogOpen()) << "the run still holds the lists";
}

TEST(ConfirmDialogTest, TemplateInPixels)
{
    TestEnvironment environment;
    ConfirmDialog dialog(environment, nullptr, ConfirmKind::KeepSources);
    EXPECT_EQ(platform::ToCp932(dialog.windowTitle()), Cp932FromUtf8("確認ダイアログ"));
    EXPECT_EQ(dialog.size(), QSize(418, 138));
    const struct {
        int id;
        QRect place;
        const char* text;
    } buttons[] = {
        { platform::IDOK, QRect(182, 100, 100, 28), "OK" },
        { platform::IDCANCEL, QRect(300, 100, 100, 28), "ｷｬﾝｾﾙ" },
    };
    for (const auto& b : buttons) {
        auto* button = static_cast<QPushButton*>(dialog.Item(b.id));
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_EQ(button->geometry(), b.place) << b.id;
        EXPECT_EQ(platform::ToCp932(button->text()), Cp932FromUtf8(b.text));
    }
    EXPECT_TRUE(static_cast<QPushButton*>(dialog.Item(platform::IDOK))->isDefault());
}

// The painted client area, grabbed while the dialog is open: background, the three-pixel border,
// and each non-empty line at x = 10 on rows 15, 30 and 45.
TEST(ConfirmDialogTest, PaintsItsLinesInsideTheFrame)
{
    TestEnvironment environment;
    environment.SetColour(ColourRole::Background, platform::Rgb(0, 0, 255));
    environment.SetColour(ColourRole::Border, platform::Rgb(255, 0, 0));
    environment.SetColour(ColourRole::Text, platform::Rgb(0, 255, 0));
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    const QRgb green = qRgb(0, 255, 0);
    auto greenIn = [&](const QImage& image, QRect area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += image.pixel(x, y) == green;
        return count;
    };
    const struct {
        ConfirmKind kind;
        bool lines[3];
    } cases[] = {
        { ConfirmKind::KeepSources, { true, false, false } },
        { ConfirmKind::DeleteFile, { true, true, true } },
        { ConfirmKind::CopyOne, { true, true, true } },
    };
    for (const auto& c : cases) {
        QImage image;
        platform::ScopedModalAnswerer answer([&](const platform::ModalQuestion& question) {
            image = question.dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
            return platform::IDOK;
        });
        ConfirmDialog dialog(environment, nullptr, c.kind);
        dialog.SetNames("C:\\A.TXT", "D:\\B");
        dialog.DoModal();
        ASSERT_FALSE(image.isNull());
        for (int ring = 0; ring < 3; ++ring) {
            EXPECT_EQ(image.pixel(ring, image.height() / 2), red) << ring;
            EXPECT_EQ(image.pixel(image.width() / 2, ring), red) << ring;
        }
        EXPECT_EQ(image.pixel(5, 5), blue);
        EXPECT_EQ(greenIn(image, QRect(0, 0, 10, image.height())), 0) << "nothing left of x = 10";
        const int rows[3] = { 15, 30, 45 };
        for (int i = 0; i < 3; ++i) {
            const int found = greenIn(image, QRect(10, rows[i], 150, 15));
            if (c.lines[i])
                EXPECT_GT(found, 10) << static_cast<int>(c.kind) << " line " << i;
            else
                EXPECT_EQ(found, 0) << static_cast<int>(c.kind) << " line " << i;
        }
    }
}

// The three lines stand 15 pixels apart at every size of the large menu font, each within its
// own rows: a row free of ink parts each from the next (a line written over another with its
// background leaves none), and nothing is written below the third or more than a row above the
// first.
TEST(ConfirmDialogTest, EachLineKeepsItsOwnRowsAtEveryFontSize)
{
    TestEnvironment environment;
    environment.SetColour(ColourRole::Background, platform::Rgb(0, 0, 255));
    environment.SetColour(ColourRole::Text, platform::Rgb(0, 255, 0));
    const QRgb green = qRgb(0, 255, 0);
    for (const int height : { -9, -13, -16, -20, -30, -48, -72, 24 }) {
        platform::LogFont record = environment.FontRecord(FontRole::LargeMenu);
        record.height = static_cast<std::int16_t>(height);
        environment.SetFont(FontRole::LargeMenu, record);
        QImage image;
        platform::ScopedModalAnswerer answer([&](const platform::ModalQuestion& question) {
            image = question.dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
            return platform::IDOK;
        });
        ConfirmDialog dialog(environment, nullptr, ConfirmKind::CopyOne);
        dialog.SetNames("C:\\_GJ.TXT", "D:\\_Y");
        dialog.DoModal();
        ASSERT_FALSE(image.isNull());
        auto inkRows = [&](int top, int bottom) {
            int rows = 0;
            for (int y = top; y < bottom; ++y) {
                bool inked = false;
                for (int x = 0; x < image.width() && !inked; ++x)
                    inked = image.pixel(x, y) == green;
                rows += inked;
            }
            return rows;
        };
        for (const int line : { 15, 30, 45 }) {
            EXPECT_GT(inkRows(line, line + 14), 4) << "font " << height << ", line at " << line;
            EXPECT_LT(inkRows(line + 12, line + 15), 3)
                << "font " << height << ": the line at " << line << " runs into the next";
        }
        EXPECT_EQ(inkRows(0, 14), 0) << "font " << height;
        EXPECT_EQ(inkRows(60, image.height()), 0) << "font " << height;
    }
}

TEST(ConfirmDialogTest, OpensTopmost)
{
    bool topmost = false;
    platform::ScopedModalAnswerer answer([&](const platform::ModalQuestion& question) {
        topmost = question.dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        return platform::IDCANCEL;
    });
    TestEnvironment environment;
    Confirm(environment, nullptr, ConfirmKind::KeepSamples);
    EXPECT_TRUE(topmost);
}

} // namespace
