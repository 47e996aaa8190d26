#include <gtest/gtest.h>

#include <string>

#include "images/ClientFrame.h"
#include "support/PixelSurface.h"

using platform::Rect;

namespace {

constexpr platform::ColorRef kBlue = 0xFF0000; // 'U' in the picture
constexpr platform::ColorRef kBlack = 0x000000; // 'B'

} // namespace

TEST(ClientFrame, FillsAndDrawsThreeRingsInsideTheRectangle)
{
    struct Case {
        const char* name;
        Rect rect;
        const char* picture; // the 10 x 8 surface afterwards, '.' untouched
    };
    const Case cases[] = {
        { "whole surface", { 0, 0, 10, 8 },
            "BBBBBBBBBB\n"
            "BBBBBBBBBB\n"
            "BBBBBBBBBB\n"
            "BBBUUUUBBB\n"
            "BBBUUUUBBB\n"
            "BBBBBBBBBB\n"
            "BBBBBBBBBB\n"
            "BBBBBBBBBB\n" },
        { "offset, the rings only where the rectangle is", { 1, 1, 9, 8 },
            "..........\n"
            ".BBBBBBBB.\n"
            ".BBBBBBBB.\n"
            ".BBBBBBBB.\n"
            ".BBBUUBBB.\n"
            ".BBBBBBBB.\n"
            ".BBBBBBBB.\n"
            ".BBBBBBBB.\n" },
        { "too narrow for three rings on each side", { 2, 2, 7, 8 },
            "..........\n"
            "..........\n"
            "..BBBBB...\n"
            "..BBBBB...\n"
            "..BBBBB...\n"
            "..BBBBB...\n"
            "..BBBBB...\n"
            "..BBBBB...\n" },
        { "empty", { 4, 4, 4, 8 },
            "..........\n"
            "..........\n"
            "..........\n"
            "..........\n"
            "..........\n"
            "..........\n"
            "..........\n"
            "..........\n" },
    };
    for (const Case& c : cases) {
        PixelSurface surface(10, 8);
        PaintClientFrame(surface.dc, c.rect, kBlue, kBlack);
        EXPECT_EQ(surface.Picture(), c.picture) << c.name;
    }
}
