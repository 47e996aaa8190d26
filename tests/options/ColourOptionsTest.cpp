#include "options/ColourOptions.h"

#include "model/KorvaSettings.h"
#include "panes/ChoicePopup.h"
#include "panes/FilePane.h"
#include "platform/ColourDialog.h"
#include "platform/FontDialog.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "support/PaneFixture.h"

#include <QApplication>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace {

using platform::IDCANCEL;
using platform::IDOK;
using platform::ModalQuestion;

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of one section of the file as they stand, from its header to the next one.
std::string SectionText(const std::string& file, const std::string& section)
{
    const std::size_t start = file.find("[" + section + "]");
    if (start == std::string::npos)
        return {};
    const std::size_t end = file.find("\n[", start);
    return file.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

class ColourOptionsTest : public ::testing::Test {
protected:
    // Replaces the "Color" section with hand-written values, as a user might have left them.
    void HandWrittenColours()
    {
        std::string file = FileText(Profile());
        const std::string old = SectionText(file, "Color");
        file.replace(file.find(old), old.size(),
            "[Color]\r\nBackGround=12632256\r\nText=4194304\r\nWFText=255\r\nRFText=16744448\r\n"
            "SFText=16776960\r\nHFText=8421504\r\nDirText=8388608\r\nBORDER=12632256\r\n");
        std::ofstream(Profile(), std::ios::binary | std::ios::trunc) << file;
        platform::ForgetProfileCache();
        // What the program reads at its start.
        f.environment.GetAppearance().SetColours(ReadColours(Profile()));
    }
    const std::string& Profile() const { return f.environment.ProfilePath(); }

    PaneFixture f;
};

TEST_F(ColourOptionsTest, BlackForHiddenFilesRewritesAllEightColoursWithNineDigits)
{
    HandWrittenColours();
    FilePane& pane = f.MakePane(1);
    pane.Popup(2)->OpenChoice(kChoiceColours);
    std::string caption;
    platform::ScopedModalAnswerer answerer([&](const ModalQuestion& question) {
        caption = question.caption;
        EXPECT_TRUE(platform::SetDialogColour(question, platform::Rgb(0, 0, 0)));
        return IDOK;
    });
    ChooseColour(static_cast<int>(ColourRole::Hidden), pane);

    EXPECT_EQ(platform::Utf8FromCp932(caption), "色の設定");
    EXPECT_EQ(SectionText(FileText(Profile()), "Color"),
        "[Color]\r\nBackGround=012632256\r\nText=004194304\r\nWFText=000000255\r\n"
        "RFText=016744448\r\nSFText=016776960\r\nHFText=000000000\r\nDirText=008388608\r\n"
        "BORDER=012632256\r\n");
    EXPECT_EQ(f.environment.Colour(ColourRole::Hidden), 0u);
    EXPECT_EQ(f.recorder.repaints, 1);
    EXPECT_FALSE(pane.Popup(2)->isVisible());
}

TEST_F(ColourOptionsTest, TheDialogOpensOnBlackAndANewBackgroundGivesANewBrush)
{
    FilePane& pane = f.MakePane(1);
    // OK without picking takes the colour the dialog opened with.
    platform::ScopedModalAnswerer answerer;
    ChooseColour(static_cast<int>(ColourRole::Background), pane);
    EXPECT_EQ(f.environment.Colour(ColourRole::Background), 0u);
    EXPECT_EQ(f.environment.BackgroundBrush().Color(), 0u);
    EXPECT_EQ(platform::ReadProfileString(Profile(), "Color", "BackGround", ""), "000000000");

    platform::ScopedModalAnswerer teal([](const ModalQuestion& question) {
        platform::SetDialogColour(question, platform::Rgb(0, 128, 128));
        return IDOK;
    });
    ChooseColour(static_cast<int>(ColourRole::Background), pane);
    EXPECT_EQ(f.environment.BackgroundBrush().Color(), platform::Rgb(0, 128, 128));
    EXPECT_EQ(platform::ReadProfileString(Profile(), "Color", "BackGround", ""), "008421376");
    // What the next start reads.
    EXPECT_EQ(ReadColours(Profile())[0], platform::Rgb(0, 128, 128));
}

// A colour or a font that cannot be written (a folder stands where the settings file should be)
// is used all the same, and a message names the settings file.
TEST_F(ColourOptionsTest, AChoiceThatCannotBeWrittenNamesTheSettingsFile)
{
    FilePane& pane = f.MakePane(1);
    f.environment.profilePath = f.home.AddFolder("C:/LOCKED.INI");
    const std::string unsaved = platform::Cp932FromUtf8("設定ファイルに書き込めません。\n")
        + "C:\\LOCKED.INI (" + f.environment.profilePath + ")";
    std::vector<std::string> boxes;
    platform::ScopedModalAnswerer answerer([&](const ModalQuestion& question) {
        // The colour and font dialogs have no text; message boxes have.
        if (!question.text.empty())
            boxes.push_back(question.text);
        return IDOK;
    });
    ChooseColour(static_cast<int>(ColourRole::Background), pane);
    EXPECT_EQ(f.environment.Colour(ColourRole::Background), 0u);
    ChooseFont(0, pane);
    EXPECT_EQ(boxes, (std::vector<std::string> { unsaved, unsaved }));
}

TEST_F(ColourOptionsTest, CancelAndIndexesOutsideTheRolesWriteNothing)
{
    HandWrittenColours();
    const std::string before = FileText(Profile());
    FilePane& pane = f.MakePane(1);
    const Colours colours = f.environment.GetAppearance().AllColours();
    pane.Popup(2)->OpenChoice(kChoiceColours);
    {
        platform::ScopedModalAnswerer cancel([](const ModalQuestion& question) {
            platform::SetDialogColour(question, platform::Rgb(255, 0, 0));
            return IDCANCEL;
        });
        ChooseColour(2, pane);
        ChooseFont(0, pane);
        EXPECT_EQ(cancel.Questions().size(), 2u);
    }
    platform::ScopedModalAnswerer never;
    ChooseColour(8, pane);
    ChooseColour(-1, pane);
    ChooseFont(3, pane);
    EXPECT_TRUE(never.Questions().empty());

    EXPECT_EQ(FileText(Profile()), before);
    EXPECT_EQ(f.environment.GetAppearance().AllColours(), colours);
    EXPECT_EQ(f.environment.FontRecord(FontRole::File), DefaultFontRecord(FontRole::File));
    EXPECT_EQ(f.recorder.repaints, 0);
    EXPECT_EQ(f.recorder.relayouts, 0);
    EXPECT_FALSE(pane.Popup(2)->isVisible());
}

// The frame's tests see every list and tree laid out; here the pane asks its host for it.
TEST_F(ColourOptionsTest, AFontFromPaneTwoWritesItsFourteenKeysAndHasEveryScreenLaidOut)
{
    f.MakePane(1);
    FilePane& two = f.MakePane(2);
    QString opened;
    platform::ScopedModalAnswerer answerer([&](const ModalQuestion& question) {
        opened = platform::DialogFontFamily(question);
        EXPECT_TRUE(platform::SetDialogFont(question, QStringLiteral("DejaVu Sans Mono"), 18));
        return IDOK;
    });
    ChooseFont(static_cast<int>(FontRole::File), two);

    // The record's face is drawn with its substitute, which the dialog opens on.
    EXPECT_EQ(opened, QStringLiteral("IPAGothic"));
    const platform::LogFont record = f.environment.FontRecord(FontRole::File);
    EXPECT_EQ(record.FaceName(), "DejaVu Sans Mono");
    EXPECT_EQ(record.height, -24);
    EXPECT_EQ(SectionText(FileText(Profile()), "Font1"),
        "[Font1]\r\nHeight=-24\r\nWidth=0\r\nEscapement=0\r\nOrientatio=0\r\nWeight=400\r\n"
        "Italic=0\r\nStrikeOut=0\r\nCharSet=128\r\nOutPrecision=3\r\nClipPrecision=2\r\n"
        "Quality=1\r\nPitchAndFamily=49\r\nFaceName=DejaVu Sans Mono\r\nUnderline=0\r\n");
    EXPECT_EQ(f.recorder.relayouts, 1);
}

TEST_F(ColourOptionsTest, KeepingTheSubstitutedFaceKeepsItsNameAndTheRecord)
{
    FilePane& pane = f.MakePane(1);
    platform::ScopedModalAnswerer answerer; // OK on the font the dialog opened with
    ChooseFont(static_cast<int>(FontRole::LargeMenu), pane);
    EXPECT_EQ(
        f.environment.FontRecord(FontRole::LargeMenu), DefaultFontRecord(FontRole::LargeMenu));
    EXPECT_EQ(
        platform::Utf8FromCp932(platform::ReadProfileString(Profile(), "Font2", "FaceName", "")),
        "ＭＳ ゴシック");
    EXPECT_EQ(platform::ReadProfileNumber(Profile(), "Font2", "Weight", 0), 700);
}

} // namespace
