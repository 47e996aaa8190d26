#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "images/BevelFrame.h"
#include "platform/Bitmap.h"
#include "support/PixelSurface.h"

using platform::Bitmap;
using platform::ColorRef;
using platform::Dc;
using platform::Rect;

namespace {

constexpr ColorRef kGrey = 0x808080;
constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kBlack = 0x000000;
constexpr ColorRef kRed = 0x0000FF;
constexpr ColorRef kYellow = 0x00FFFF;

// A 24 x 24 grey surface; rectangles are drawn offset by 6 so that "Out" rings fit.
struct Surface : PixelSurface {
    Surface()
        : PixelSurface(24, 24, kGrey)
    {
    }
};

struct Pixel {
    int x;
    int y;
    ColorRef color;
};

struct BevelCase {
    const char* name;
    int inset;
    int width;
    Rect rect;
    const char* shade;
    const char* direction;
    const char* placement;
    std::vector<Pixel> expected;
};

} // namespace

TEST(BevelFrame, RingsMatchTheTable)
{
    // Rectangles are at (6, 6)-(16, 16): the edge case (0,0)-(10,10) moved by 6.
    const Rect r { 6, 6, 16, 16 };
    const std::vector<BevelCase> cases = {
        { "width 1 up high", 0, 1, r, "High", "Up", "In",
            { { 6, 6, kWhite }, { 6, 15, kWhite }, { 15, 6, kWhite }, { 16, 16, kBlack },
                { 16, 7, kBlack }, { 7, 16, kBlack }, { 16, 6, kGrey }, { 6, 16, kGrey },
                { 7, 7, kGrey } } },
        { "width 1 down high", 0, 1, r, "High", "Down", "In",
            { { 6, 6, kBlack }, { 6, 15, kBlack }, { 15, 6, kBlack }, { 16, 16, kWhite },
                { 16, 7, kWhite }, { 7, 16, kWhite }, { 16, 6, kGrey }, { 6, 16, kGrey } } },
        { "width 2 second ring", 0, 2, r, "High", "Up", "In",
            { { 7, 7, kWhite }, { 7, 14, kWhite }, { 14, 7, kWhite }, { 15, 15, kBlack },
                { 15, 8, kBlack }, { 8, 15, kBlack }, { 15, 7, kGrey }, { 7, 15, kGrey },
                { 8, 8, kGrey } } },
        { "red both edges", 0, 1, r, "Red", "Down", "In",
            { { 6, 6, kRed }, { 16, 16, kRed }, { 16, 6, kGrey }, { 6, 16, kGrey } } },
        { "yellow both edges", 0, 1, r, "Yellow", "Up", "In",
            { { 6, 6, kYellow }, { 16, 16, kYellow }, { 16, 6, kGrey } } },
        { "out width 2 grows by 3", 0, 2, r, "High", "Down", "Out",
            { { 3, 3, kBlack }, { 19, 19, kWhite }, { 4, 4, kBlack }, { 18, 18, kWhite },
                { 5, 5, kGrey }, { 6, 6, kGrey }, { 19, 3, kGrey }, { 3, 19, kGrey } } },
        { "inset grows in", 2, 1, r, "High", "Up", "In",
            { { 4, 4, kWhite }, { 18, 18, kBlack }, { 6, 6, kGrey } } },
        { "negative inset shrinks", -2, 1, r, "High", "Up", "In",
            { { 8, 8, kWhite }, { 14, 14, kBlack }, { 6, 6, kGrey }, { 16, 16, kGrey } } },
        { "unknown keywords as High, Up, In", 0, 1, r, "Blue", "Sideways", "Around",
            { { 6, 6, kWhite }, { 16, 16, kBlack }, { 5, 5, kGrey } } },
        { "width 0 draws nothing", 0, 0, r, "High", "Up", "In",
            { { 6, 6, kGrey }, { 16, 16, kGrey }, { 3, 3, kGrey } } },
        { "negative width draws nothing", 0, -1, r, "High", "Up", "Out",
            { { 6, 6, kGrey }, { 16, 16, kGrey }, { 6, 6, kGrey } } },
    };
    for (const BevelCase& c : cases) {
        Surface surface;
        BevelFrame(surface.dc, static_cast<std::int16_t>(c.inset),
            static_cast<std::int16_t>(c.width), c.rect, c.shade, "Nothing", c.direction,
            c.placement);
        for (const Pixel& p : c.expected)
            EXPECT_EQ(surface.dc.GetPixel(p.x, p.y), p.color)
                << c.name << " at (" << p.x << ", " << p.y << "); row " << p.y << ": "
                << surface.Row(p.y);
    }
}

TEST(BevelFrame, EdgesAreExactlyTheFourLines)
{
    // Every pixel of the ring of width 1 up/high on (0,0)-(10,10), and nothing else.
    Surface surface;
    BevelFrame(surface.dc, 0, 1, Rect { 0, 0, 10, 10 }, "High", "Nothing", "Up", "In");
    for (int y = 0; y < 24; ++y) {
        std::string expected(24, '.');
        if (y == 0)
            expected.replace(0, 10, 10, 'W');
        else if (y == 10)
            expected.replace(1, 10, 10, 'B');
        else if (y < 10) {
            expected[0] = 'W';
            expected[10] = 'B';
        }
        EXPECT_EQ(surface.Row(y), expected) << "row " << y;
    }
}

TEST(BevelFrame, RestoresPenAndLeavesRectangle)
{
    Surface surface;
    const platform::Pen green(0x00FF00);
    surface.dc.SelectPen(&green);
    const Rect rect { 2, 2, 8, 8 };
    BevelFrame(surface.dc, 0, 2, rect, "High", "Nothing", "Down", "In");
    EXPECT_EQ(rect, (Rect { 2, 2, 8, 8 }));
    EXPECT_EQ(surface.dc.SelectPen(&platform::Pen::Black()), &green);
}
