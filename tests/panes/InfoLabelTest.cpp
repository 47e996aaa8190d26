#include "panes/InfoLabel.h"

#include "platform/DropFiles.h"
#include "platform/MemoryBlock.h"
#include "support/PixelSurface.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::ColorRef;
using platform::Rgb;

constexpr ColorRef kBackground = Rgb(0, 0, 255);
constexpr ColorRef kText = Rgb(0, 255, 0);

// The first-run fonts with plain, telling colours.
class InfoLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        environment.SetColour(ColourRole::Background, kBackground);
        environment.SetColour(ColourRole::Text, kText);
    }

    // The label drawn on a grey surface of its own size.
    static std::unique_ptr<PixelSurface> Drawn(const InfoLabel& label)
    {
        auto surface = std::make_unique<PixelSurface>(label.width(), label.height());
        label.Draw(surface->dc);
        return surface;
    }

    static const std::map<ColorRef, char>& Legend()
    {
        static const std::map<ColorRef, char> legend = {
            { 0x808080, '.' },
            { kBackground, 'b' },
            { kText, 't' },
            { 0xFFFFFF, 'W' },
            { 0x000000, 'B' },
        };
        return legend;
    }

    static int Count(const PixelSurface& s, platform::Rect area, ColorRef colour)
    {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                count += s.dc.GetPixel(x, y) == colour;
        return count;
    }

    TestEnvironment environment;
};

TEST_F(InfoLabelTest, BoxesOfBothModes)
{
    QWidget host;
    InfoLabel side(environment, InfoLabel::kSideBySide);
    InfoLabel stacked(environment, InfoLabel::kStacked);
    side.Create(&host, 313);
    stacked.Create(&host, 312);
    side.resize(550, 23);
    stacked.resize(200, 60);
    EXPECT_EQ(side.Id(), 313);
    EXPECT_TRUE(side.isHidden());
    EXPECT_EQ(side.Box(1), (platform::Rect { 0, 0, 50, 23 }));
    EXPECT_EQ(side.Box(2), (platform::Rect { 55, 0, 550, 23 }));
    EXPECT_EQ(stacked.Box(1), (platform::Rect { 0, 0, 200, 20 }));
    EXPECT_EQ(stacked.Box(2), (platform::Rect { 0, 22, 200, 60 }));
}

// Mode 0: a sunken bevel (dark top-left, white bottom-right, two pixels) around each box, the
// gap between them untouched, the texts inside in the text colour on the background.
TEST_F(InfoLabelTest, SideBySidePixels)
{
    InfoLabel label(environment, InfoLabel::kSideBySide);
    label.resize(300, 24);
    label.ShowTexts("045.3", "C:\\WINDOWS", "third");
    EXPECT_EQ(label.Text(1), "045.3");
    EXPECT_EQ(label.Text(2), "C:\\WINDOWS");
    EXPECT_EQ(label.Text(3), "third");
    const auto s = Drawn(label);
    const std::string picture = s->Picture(Legend());
    SCOPED_TRACE(picture);

    // Box 1, (0, 0)-(50, 24): rings on its top and left edges, and on its right edge x = 50.
    EXPECT_EQ(s->dc.GetPixel(10, 0), 0x000000u);
    EXPECT_EQ(s->dc.GetPixel(10, 1), 0x000000u);
    EXPECT_EQ(s->dc.GetPixel(0, 12), 0x000000u);
    EXPECT_EQ(s->dc.GetPixel(50, 12), 0xFFFFFFu);
    EXPECT_EQ(s->dc.GetPixel(49, 12), 0xFFFFFFu);
    // The gap between the boxes keeps the surface.
    for (int x = 51; x < 55; ++x)
        EXPECT_EQ(s->dc.GetPixel(x, 12), 0x808080u) << x;
    // Box 2 starts at 55.
    EXPECT_EQ(s->dc.GetPixel(55, 12), 0x000000u);
    EXPECT_EQ(s->dc.GetPixel(56, 12), 0x000000u);

    // Both texts drawn from (left + 3, top + 3), not above or left of it.
    EXPECT_GT(Count(*s, { 3, 3, 48, 22 }, kText), 10);
    EXPECT_GT(Count(*s, { 58, 3, 297, 22 }, kText), 10);
    EXPECT_EQ(Count(*s, { 2, 2, 3, 22 }, kText), 0);
    EXPECT_EQ(Count(*s, { 57, 2, 58, 22 }, kText), 0);
    EXPECT_EQ(Count(*s, { 2, 2, 297, 3 }, kText), 0);
    // The third text is stored only: redrawing without it changes no pixel.
    label.ShowTexts("045.3", "C:\\WINDOWS");
    EXPECT_EQ(Drawn(label)->Picture(Legend()), picture);
}

TEST_F(InfoLabelTest, StackedPixels)
{
    InfoLabel label(environment, InfoLabel::kStacked);
    label.resize(200, 50);
    label.ShowTexts("PG0001", "GROUP");
    const auto s = Drawn(label);
    SCOPED_TRACE(s->Picture(Legend()));

    EXPECT_EQ(s->dc.GetPixel(100, 0), 0x000000u); // box 1 top
    EXPECT_EQ(s->dc.GetPixel(100, 20), 0xFFFFFFu); // box 1 bottom line at T + 20
    EXPECT_EQ(s->dc.GetPixel(100, 21), 0x808080u); // the row between the boxes
    EXPECT_EQ(s->dc.GetPixel(100, 22), 0x000000u); // box 2 top
    EXPECT_GT(Count(*s, { 3, 3, 198, 20 }, kText), 10);
    EXPECT_GT(Count(*s, { 3, 25, 198, 48 }, kText), 10);
}

// A text wider than its box is cut at the box edge; the bevel still runs round the whole box.
TEST_F(InfoLabelTest, LongTextIsClippedToItsBox)
{
    InfoLabel label(environment, InfoLabel::kSideBySide);
    label.resize(300, 24);
    label.ShowTexts("1234567890123456", "");
    const auto s = Drawn(label);
    SCOPED_TRACE(s->Picture(Legend()));

    EXPECT_GT(Count(*s, { 3, 3, 48, 22 }, kText), 10);
    // Nothing of the text beyond box 1: not in the gap, not in box 2.
    EXPECT_EQ(Count(*s, { 50, 0, 300, 24 }, kText), 0);
    // The right edge of box 1 is the bevel all the way down (below its top corner).
    for (int y = 1; y < 24; ++y)
        EXPECT_EQ(s->dc.GetPixel(50, y), 0xFFFFFFu) << y;
    for (int x = 1; x < 50; ++x)
        EXPECT_EQ(s->dc.GetPixel(x, 0), 0x000000u) << x;
}

// The texts stand whole in the height of their boxes at every size of the large menu font, in
// the labels' sizes: the pane's (550 wide, the menu row high) and the group window's (120 wide,
// two menu rows high, box 1 20 pixels whatever the font): inside the bevel with a row free above
// its inner ring, which a line cut at the box's foot reaches. A text wider than its box is
// still cut at the box's edge.
TEST_F(InfoLabelTest, TextsStandWholeInTheHeightOfTheirBoxesAtEveryFontSize)
{
    const int heights[] = { -9, -13, -16, -20, -26, -36, -48, -72, 30 };
    for (const int height : heights) {
        platform::LogFont record = environment.FontRecord(FontRole::LargeMenu);
        record.height = static_cast<std::int16_t>(height);
        environment.SetFont(FontRole::LargeMenu, record);
        const int h = environment.MenuRowHeight();
        for (const std::int16_t mode : { InfoLabel::kSideBySide, InfoLabel::kStacked }) {
            InfoLabel label(environment, mode);
            if (mode == InfoLabel::kSideBySide)
                label.resize(550, h);
            else
                label.resize(120, 2 * h);
            label.ShowTexts("Wg_", "Wg_");
            const auto s = Drawn(label);
            for (int n = 1; n <= 2; ++n) {
                const platform::Rect box = label.Box(n);
                // The inside of the two rings: from (left + 2, top + 2) to (right - 2,
                // bottom - 2), the rings lying on the box's right and bottom lines themselves.
                const int last = box.bottom - 2;
                int top = -1;
                int bottom = -1;
                for (int y = box.top; y < std::min(box.bottom + 1, label.height()); ++y)
                    for (int x = box.left; x < std::min(box.right, label.width()); ++x)
                        if (s->dc.GetPixel(x, y) == kText) {
                            top = top < 0 ? y : top;
                            bottom = y;
                        }
                const std::string what = "font " + std::to_string(height) + ", mode "
                    + std::to_string(mode) + ", box " + std::to_string(n);
                ASSERT_GE(top, 0) << what << " shows no text";
                EXPECT_GE(top, box.top + 2) << what;
                EXPECT_LT(bottom, last) << what << " is cut at its foot";
            }
        }
    }
}

TEST_F(InfoLabelTest, PaintingDrawsWhatShowTextsDraws)
{
    QWidget host;
    host.resize(400, 40);
    InfoLabel label(environment, InfoLabel::kSideBySide);
    label.Create(&host, 313);
    label.setGeometry(0, 0, 300, 24);
    label.show();
    host.show();
    label.ShowTexts("045.3", "C:\\TEMP");
    const QImage grabbed = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto s = Drawn(label);
    int differing = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 300; ++x) {
            const ColorRef drawn = s->dc.GetPixel(x, y);
            if (drawn == 0x808080)
                continue; // the surface outside the boxes
            const QRgb p = grabbed.pixel(x, y);
            differing += Rgb(qRed(p), qGreen(p), qBlue(p)) != drawn;
        }
    EXPECT_EQ(differing, 0);
}

TEST_F(InfoLabelTest, ADropWithoutAHandlerIsReleasedAndTheDragSourceReset)
{
    InfoLabel label(environment, InfoLabel::kSideBySide);
    environment.SetDragSource(DragSourceKind::FileList);
    const platform::MemoryHandle drop = platform::BuildDropBlock({ "C:\\A.TXT" }, {});
    ASSERT_NE(drop, 0);
    label.SendMessage(platform::kDropFilesMessage, drop, 0);
    EXPECT_EQ(environment.DragSource(), DragSourceKind::None);
    EXPECT_EQ(platform::BlockSize(drop), 0u); // freed
}

TEST_F(InfoLabelTest, OnlyASideBySideLabelHandsItsDropsToTheHandler)
{
    for (const std::int16_t mode : { InfoLabel::kSideBySide, InfoLabel::kStacked }) {
        InfoLabel label(environment, mode);
        std::vector<std::string> handed;
        label.SetDropHandler([&](InfoLabel&, platform::MemoryHandle drop) {
            handed = platform::DropFilePaths(drop);
            platform::ReleaseDrop(drop);
        });
        environment.SetDragSource(DragSourceKind::FileList);
        const platform::MemoryHandle drop = platform::BuildDropBlock({ "C:\\A.TXT" }, {});
        ASSERT_NE(drop, 0);
        label.SendMessage(platform::kDropFilesMessage, drop, 0);
        EXPECT_EQ(platform::BlockSize(drop), 0u) << mode;
        if (mode == InfoLabel::kSideBySide) {
            EXPECT_EQ(handed, (std::vector<std::string> { "C:\\A.TXT" }));
        } else {
            EXPECT_TRUE(handed.empty());
            EXPECT_EQ(environment.DragSource(), DragSourceKind::None);
        }
    }
}

} // namespace
