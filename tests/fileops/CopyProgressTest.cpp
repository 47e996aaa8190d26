// The copy window: its size and button, what it paints for the bar and the lines, and Cancel.
#include "fileops/CopyProgress.h"

#include "platform/Dialog.h"
#include "platform/Text.h"
#include "support/PixelSurface.h"
#include "support/TestEnvironment.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

constexpr platform::ColorRef kBlue = platform::Rgb(0, 0, 255);
constexpr platform::ColorRef kGrey = platform::Rgb(192, 192, 192);

TEST(CopyProgress, IsMadeHiddenAtTheTemplatesSizeWithItsCancelButton)
{
    TestEnvironment environment;
    CopyProgress window(environment, nullptr);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.width(), 506);
    EXPECT_EQ(window.height(), 152);
    EXPECT_EQ(window.windowTitle().toStdString(), "コピーダイアログ");
    auto* cancel = qobject_cast<QPushButton*>(window.Item(platform::IDCANCEL));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text().toStdString(), "ｷｬﾝｾﾙ");
    EXPECT_EQ(cancel->geometry(), QRect(390, 114, 100, 20));
}

TEST(CopyProgress, PaintsTheBarAtFourPixelsAPercentAndTheLines)
{
    TestEnvironment environment;
    environment.SetColour(ColourRole::Background, platform::Rgb(10, 20, 30));
    CopyProgress window(environment, nullptr);
    window.ShowProgress(50);
    window.ShowProgressLine(2, "   --->");
    PixelSurface surface(506, 152);
    window.Draw(surface.dc);
    EXPECT_EQ(surface.dc.GetPixel(20, 85), kBlue);
    EXPECT_EQ(surface.dc.GetPixel(219, 91), kBlue);
    EXPECT_EQ(surface.dc.GetPixel(220, 85), kGrey);
    EXPECT_EQ(surface.dc.GetPixel(419, 91), kGrey);
    EXPECT_EQ(surface.dc.GetPixel(1, 1), environment.Colour(ColourRole::Border));
    EXPECT_EQ(surface.dc.GetPixel(200, 30), platform::Rgb(10, 20, 30)) << "line 1 is empty";
    int textPixels = 0;
    for (int x = 10; x < 80; ++x)
        for (int y = 40; y < 60; ++y)
            textPixels += surface.dc.GetPixel(x, y) == environment.Colour(ColourRole::Text);
    EXPECT_GT(textPixels, 10) << "the arrow of line 2";

    window.ShowProgress(250);
    EXPECT_EQ(window.Percent(), 100);
    window.ShowProgressLine(4, "ignored");
    EXPECT_EQ(window.Line(2), "   --->");
}

// Each of the three lines shows whole in its 20 rows at every size of the large menu font: it
// has ink there and leaves the last of them free, which a line cut at its foot reaches.
TEST(CopyProgress, EachLineShowsWholeInItsRowsAtEveryFontSize)
{
    TestEnvironment environment;
    for (const int height : { -9, -13, -16, -20, -30, -48, -72, 26 }) {
        platform::LogFont record = environment.FontRecord(FontRole::LargeMenu);
        record.height = static_cast<std::int16_t>(height);
        environment.SetFont(FontRole::LargeMenu, record);
        CopyProgress window(environment, nullptr);
        for (int line = 1; line <= 3; ++line)
            window.ShowProgressLine(line, "    C:\\_GJ.TXT");
        PixelSurface surface(506, 152);
        window.Draw(surface.dc);
        auto inkRows = [&](int top, int bottom) {
            int rows = 0;
            for (int y = top; y < bottom; ++y) {
                bool inked = false;
                for (int x = 10; x < 350 && !inked; ++x)
                    inked = surface.dc.GetPixel(x, y) == environment.Colour(ColourRole::Text);
                rows += inked;
            }
            return rows;
        };
        for (int line = 1; line <= 3; ++line) {
            EXPECT_GT(inkRows(20 * line, 20 * line + 19), 4)
                << "font " << height << " line " << line;
            EXPECT_EQ(inkRows(20 * line + 19, 20 * line + 20), 0)
                << "font " << height << ": line " << line << " is cut at its foot";
        }
    }
}

TEST(CopyProgress, CancelHidesTheWindowAndMarksTheBatchUntilItIsShownAgain)
{
    TestEnvironment environment;
    CopyProgress window(environment, nullptr);
    window.ShowForBatch();
    window.ShowProgress(30);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.Cancelled());
    window.Click(platform::IDCANCEL);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.Cancelled());
    window.ShowForBatch();
    EXPECT_FALSE(window.Cancelled());
    EXPECT_EQ(window.Percent(), 0);
    window.HideAfterBatch();
    EXPECT_FALSE(window.isVisible());
}

} // namespace
