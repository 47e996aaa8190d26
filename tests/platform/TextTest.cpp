#include "platform/Text.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// "ソ" is 0x83 0x5C in cp932: its trail byte is the backslash.
const std::string kSo = "\x83\x5C";
// "表" is 0x95 0x5C.
const std::string kHyou = "\x95\x5C";

TEST(Text, RoundTripsJapaneseAndKeepsBackslashAndTilde)
{
    struct Case {
        const char* utf8;
        std::string cp932;
    } cases[] = {
        { "C:\\WINDOWS~1", "C:\\WINDOWS~1" },
        { "ＭＳ ゴシック", "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e" },
        { "ﾚﾃﾞｨ", "\xDA\xC3\xDE\xA8" }, // half-width katakana stay single bytes
        { "ソ", kSo },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp932FromUtf8(c.utf8), c.cp932) << c.utf8;
        EXPECT_EQ(Utf8FromCp932(c.cp932), c.utf8) << c.utf8;
        EXPECT_EQ(FromCp932(c.cp932), QString::fromUtf8(c.utf8));
        EXPECT_EQ(ToCp932(QString::fromUtf8(c.utf8)), c.cp932);
    }
}

TEST(Text, UnmappableCharactersAreReplacedOneByOne)
{
    EXPECT_EQ(Cp932FromUtf8("a\xF0\x9F\x98\x80"
                            "b"),
        "a_b"); // an emoji
    EXPECT_EQ(Cp932FromUtf8("\xC3\xA9t\xC3\xA9", '?'), "?t?"); // é is not in cp932
    EXPECT_EQ(Cp932FromUtf8("x\xFFy"), "x_y"); // broken UTF-8
    EXPECT_FALSE(FitsCp932("caf\xC3\xA9"));
    EXPECT_TRUE(FitsCp932("画像.BMP"));
}

TEST(Text, InvalidCp932BecomesReplacementCharacter)
{
    EXPECT_EQ(Utf8FromCp932("A\x81"), "A\xEF\xBF\xBD"); // lead byte at the end
    EXPECT_EQ(Utf8FromCp932("\xA0Z"), "\xEF\xBF\xBDZ");
}

TEST(Text, SearchesStepOverDoubleByteCharacters)
{
    std::string path = "C:\\" + kSo + "\\" + kHyou + ".BMP";
    // Backslashes at 2 and 5; the trail bytes at 4 and 7 are not separators.
    EXPECT_EQ(FindChar(path, '\\'), 2u);
    EXPECT_EQ(FindChar(path, '\\', 3), 5u);
    EXPECT_EQ(FindLastChar(path, '\\'), 5u);
    EXPECT_EQ(FindLastChar(kSo + kHyou, '\\'), std::string::npos);
    EXPECT_EQ(FindChar(path, '.'), 8u);
    EXPECT_EQ(FindText(path, "\\.BMP"), std::string::npos);
    EXPECT_EQ(FindText("ab\x83\x5C"
                       "ab",
                  "\x5C"
                  "ab"),
        std::string::npos);
    EXPECT_EQ(FindText("ab\x83\x5C"
                       "ab",
                  "ab", 1),
        4u);
    EXPECT_EQ(FindText("abc", ""), 0u);
}

TEST(Text, UpperAsciiLeavesTrailBytesAlone)
{
    // 0x83 0x61 is "ャ": its trail byte is "a" and must not become "A".
    EXPECT_EQ(UpperAscii("a\x83\x61z"), "A\x83\x61Z");
}

} // namespace

namespace {

TEST(Text, DecodeTextTakesUtf8WhenItIsValidAndCp932Otherwise)
{
    const std::string japanese = "はじめに ﾊｼﾞﾒﾆ\n";
    EXPECT_EQ(platform::DecodeText(japanese), QString::fromUtf8(japanese));
    EXPECT_EQ(platform::DecodeText("\xEF\xBB\xBF" + japanese), QString::fromUtf8(japanese));
    EXPECT_EQ(platform::DecodeText(platform::Cp932FromUtf8(japanese)), QString::fromUtf8(japanese));
    EXPECT_EQ(platform::DecodeText("plain\r\n"), QStringLiteral("plain\r\n"));
    EXPECT_EQ(platform::DecodeText(""), QString());
}

} // namespace
