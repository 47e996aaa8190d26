#include <QFontInfo>
#include <gtest/gtest.h>

#include "platform/Dc.h"
#include "platform/Font.h"
#include "platform/Text.h"
#include "support/PixelSurface.h"

using platform::Cp932FromUtf8;
using platform::Dc;
using platform::Font;
using platform::LogFont;

namespace {

LogFont GothicRecord(int height, int weight = 400)
{
    LogFont record;
    record.height = static_cast<std::int16_t>(height);
    record.weight = static_cast<std::int16_t>(weight);
    record.charSet = 128;
    record.outPrecision = 3;
    record.clipPrecision = 2;
    record.quality = 1;
    record.pitchAndFamily = 49;
    record.SetFaceName(Cp932FromUtf8("ＭＳ ゴシック"));
    return record;
}

} // namespace

TEST(Font, GothicGivesHalfAndFullWidthColumns)
{
    const Font font(GothicRecord(-16));
    Dc dc;
    dc.SelectFont(&font);
    EXPECT_EQ(dc.GetTextExtent("A").cx, 8);
    EXPECT_EQ(dc.GetTextExtent(Cp932FromUtf8("ｱ")).cx, 8);
    EXPECT_EQ(dc.GetTextExtent(Cp932FromUtf8("ア")).cx, 16);
    EXPECT_EQ(dc.GetTextExtent("ABCDEFGHIJ").cx, 80);
    EXPECT_EQ(QFontInfo(font.QtFont()).family().toStdString(), "IPAGothic");
}

// The font set-up that start-up begins on a thread of its own gives the fonts made after it
// their faces and widths, started once or twice.
TEST(Font, FontsMadeAfterTheStartSetUpAreTheGothic)
{
    platform::StartFontSetUp();
    platform::StartFontSetUp();
    const Font font(GothicRecord(-16));
    const Font zero(LogFont {});
    Dc dc;
    dc.SelectFont(&font);
    EXPECT_EQ(dc.GetTextExtent("AB").cx, 16);
    EXPECT_EQ(dc.GetTextExtent(Cp932FromUtf8("ア")).cx, 16);
    EXPECT_EQ(QFontInfo(font.QtFont()).family().toStdString(), "IPAGothic");
    EXPECT_EQ(QFontInfo(zero.QtFont()).family().toStdString(), "IPAGothic");
}

TEST(Font, HeightsWeightsAndStyles)
{
    const Font regular(GothicRecord(-13));
    EXPECT_EQ(regular.QtFont().pixelSize(), 13);
    EXPECT_EQ(regular.Metrics().height - regular.Metrics().internalLeading, 13);
    EXPECT_FALSE(regular.QtFont().bold());
    const Font bold(GothicRecord(-13, 700));
    EXPECT_TRUE(bold.QtFont().bold());
    LogFont styled = GothicRecord(-9);
    styled.italic = 1;
    styled.underline = 1;
    styled.strikeOut = 1;
    const Font styledFont(styled);
    EXPECT_TRUE(styledFont.QtFont().italic());
    EXPECT_TRUE(styledFont.QtFont().underline());
    EXPECT_TRUE(styledFont.QtFont().strikeOut());
    EXPECT_EQ(styledFont.Record(), styled);

    // A positive height is the whole cell.
    const Font cell(GothicRecord(18));
    EXPECT_LE(cell.Metrics().height, 18);
    EXPECT_GE(cell.Metrics().height, 15);
}

TEST(Font, AllZeroRecordGivesTheFixedDefault)
{
    const Font zero(LogFont {});
    EXPECT_EQ(zero.Record().FaceName(), "");
    EXPECT_EQ(zero.QtFont().pixelSize(), 16);
    EXPECT_EQ(QFontInfo(zero.QtFont()).family().toStdString(), "IPAGothic");
    Dc dc;
    dc.SelectFont(&zero);
    EXPECT_EQ(dc.GetTextExtent("WiWi").cx, 32);
    // The default font of a context is the same.
    Dc fresh;
    EXPECT_EQ(fresh.GetTextExtent("WiWi").cx, 32);
    EXPECT_EQ(fresh.SelectFont(&zero), &Font::Default());
}

TEST(Font, FaceNameIsCutToThirtyOneBytesWithoutSplittingACharacter)
{
    LogFont record;
    record.SetFaceName(std::string(40, 'x'));
    EXPECT_EQ(record.FaceName(), std::string(31, 'x'));
    EXPECT_EQ(record.faceName[31], '\0');
    // 30 ASCII bytes and a double-byte character: the character does not fit and is left out.
    record.SetFaceName(std::string(30, 'a') + Cp932FromUtf8("ア"));
    EXPECT_EQ(record.FaceName(), std::string(30, 'a'));
    record.SetFaceName("Short");
    EXPECT_EQ(record.FaceName(), "Short");
    EXPECT_EQ(record.faceName[5], '\0');
}

TEST(Font, SelectedFontOutlivesItsObject)
{
    Dc dc;
    {
        const Font big(GothicRecord(-32));
        dc.SelectFont(&big);
    }
    EXPECT_EQ(dc.GetTextExtent("A").cx, 16);
    EXPECT_GE(dc.GetTextMetrics().height, 32);
}

TEST(Font, CharactersTheFaceLacksStillDrawAndMeasure)
{
    // DejaVu Sans Mono has no kana: "ア" comes from a fallback face, the Latin letters from
    // the face itself, and the opaque cell matches the measured extent.
    LogFont record;
    record.height = -16;
    record.SetFaceName("DejaVu Sans Mono");
    const Font font(record);
    PixelSurface surface(60, 24);
    surface.dc.SelectFont(&font);
    surface.dc.SetBkColor(0x0000FF);
    const std::string text = "A" + Cp932FromUtf8("ア");
    const int width = surface.dc.GetTextExtent(text).cx;
    EXPECT_GT(width, surface.dc.GetTextExtent("A").cx);
    surface.dc.TextOut(0, 0, text);
    int red = 0, black = 0, rightmost = -1;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 60; ++x) {
            const platform::ColorRef c = surface.dc.GetPixel(x, y);
            red += c == 0x0000FF;
            black += c == 0x000000;
            if (c != 0x808080)
                rightmost = std::max(rightmost, x);
        }
    EXPECT_GT(black, 20) << surface.Picture();
    EXPECT_EQ(rightmost, width - 1) << surface.Picture();
}

TEST(Font, AverageWidthNarrowsOrWidensTheColumns)
{
    struct Case {
        int width;
        int expected; // advance of "A" at height -16
    };
    const Case cases[] = { { 0, 8 }, { 8, 8 }, { 4, 4 }, { 12, 12 } };
    for (const Case& c : cases) {
        LogFont record = GothicRecord(-16);
        record.width = static_cast<std::int16_t>(c.width);
        const Font font(record);
        Dc dc;
        dc.SelectFont(&font);
        EXPECT_EQ(dc.GetTextExtent("AAAA").cx, 4 * c.expected) << "width " << c.width;
    }
}

TEST(Font, BoldKeepsTheFacesNominalWidths)
{
    // A full-width character is one em wide and a half-width one half of it, in every weight:
    // the synthesised bold of the gothic must not add a pixel to each character.
    struct Case {
        int height;
        int weight;
        const char* text;
        int expected;
    };
    const Case cases[] = {
        { -13, 700, "ア", 13 },
        { -13, 700, "表示方式", 52 },
        { -13, 700, "ソ ー ト", 52 },
        { -13, 700, "ABCD", 26 },
        { -13, 400, "ソート・拡張子", 91 },
        { -16, 700, "ア", 16 },
        { -16, 700, "AB", 16 },
        { -16, 400, "ABCDEFGHIJ", 80 },
        { -9, 400, "表示", 18 },
    };
    for (const Case& c : cases) {
        const Font font(GothicRecord(c.height, c.weight));
        Dc dc;
        dc.SelectFont(&font);
        EXPECT_EQ(dc.GetTextExtent(Cp932FromUtf8(c.text)).cx, c.expected)
            << c.text << " at " << c.height << ", weight " << c.weight;
        EXPECT_EQ(dc.GetTextMetrics().aveCharWidth, dc.GetTextExtent("x").cx)
            << c.height << ", weight " << c.weight;
    }
}

TEST(Font, BoldInkStaysInsideTheNominalWidth)
{
    const Font font(GothicRecord(-13, 700));
    PixelSurface surface(70, 20);
    surface.dc.SelectFont(&font);
    surface.dc.SetBkMode(platform::BackgroundMode::Transparent);
    surface.dc.TextOut(0, 0, Cp932FromUtf8("表示方式"));
    int rightmost = -1;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 70; ++x)
            if (surface.dc.GetPixel(x, y) != 0x808080)
                rightmost = std::max(rightmost, x);
    EXPECT_GT(rightmost, 40) << surface.Picture();
    EXPECT_LT(rightmost, 52) << surface.Picture();
}
