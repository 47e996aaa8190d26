#include <QFontInfo>
#include <gtest/gtest.h>

#include "platform/Dc.h"
#include "platform/Font.h"
#include "platform/Text.h"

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
