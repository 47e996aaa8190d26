#include "model/KorvaSettings.h"

#include "platform/Profile.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using platform::Rgb;

class SettingsFile : public ::testing::Test {
protected:
    std::string Bytes() const
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

    QTemporaryDir dir;
    std::string path = dir.path().toStdString() + "/KORVA.INI";
};

TEST(ColourText, ReadsLeadingDigitsAndWritesNineDigits)
{
    struct {
        const char* text;
        platform::ColorRef colour;
    } cases[] = {
        { "012632256", Rgb(192, 192, 192) },
        { "255", Rgb(255, 0, 0) },
        { "65280", Rgb(0, 255, 0) },
        { "16711680xyz", Rgb(0, 0, 255) },
        { "", 0 },
        { "red", 0 },
        { "4294967295", 0xFFFFFFFFu },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColourFromText(c.text), c.colour) << "\"" << c.text << "\"";
    EXPECT_EQ(ColourText(255), "000000255");
    EXPECT_EQ(ColourText(0), "000000000");
    EXPECT_EQ(ColourText(0xFFFFFFFFu), "4294967295");
}

TEST_F(SettingsFile, ColoursAreWrittenBackWithLeadingZerosInTableOrder)
{
    {
        std::ofstream(path, std::ios::binary) << "[Color]\r\nBORDER=1\r\nBackGround=255\r\n";
    }
    platform::ForgetProfileCache();
    Colours colours = ReadColours(path);
    EXPECT_EQ(colours[static_cast<int>(ColourRole::Background)], Rgb(255, 0, 0));
    colours[static_cast<int>(ColourRole::Text)] = Rgb(0, 0, 64);
    ASSERT_TRUE(WriteColours(path, colours));
    // Keys already there keep their lines; the others follow in table order.
    EXPECT_EQ(Bytes(),
        "[Color]\r\nBORDER=000000001\r\nBackGround=000000255\r\nText=004194304\r\n"
        "WFText=000000000\r\nRFText=000000000\r\nSFText=000000000\r\nHFText=000000000\r\n"
        "DirText=000000000\r\n");
    EXPECT_EQ(ReadColours(path), colours);
}

TEST_F(SettingsFile, AFontRecordIsWrittenAsAllFourteenKeysAndReadBack)
{
    platform::LogFont record = DefaultFontRecord(FontRole::LargeMenu);
    record.underline = 1;
    record.charSet = 255; // bytes are written as their unsigned value
    record.SetFaceName("IPAGothic");
    ASSERT_TRUE(WriteFontRecord(path, FontRole::SmallMenu, record));
    EXPECT_EQ(Bytes(),
        "[Font3]\r\nHeight=-13\r\nWidth=0\r\nEscapement=0\r\nOrientatio=0\r\nWeight=700\r\n"
        "Italic=0\r\nUnderline=1\r\nStrikeOut=0\r\nCharSet=255\r\nOutPrecision=3\r\n"
        "ClipPrecision=2\r\nQuality=1\r\nPitchAndFamily=49\r\nFaceName=IPAGothic\r\n");
    EXPECT_EQ(ReadFontRecord(path, FontRole::SmallMenu), record);
    EXPECT_EQ(ReadFontRecord(path, FontRole::File), platform::LogFont {});
}

TEST_F(SettingsFile, FirstRunDefaultsReadBackAsTheDefaultRecords)
{
    ASSERT_TRUE(WriteFirstRunDefaults(path));
    for (FontRole role : { FontRole::File, FontRole::LargeMenu, FontRole::SmallMenu })
        EXPECT_EQ(ReadFontRecord(path, role), DefaultFontRecord(role)) << FontSection(role);
    EXPECT_EQ(ReadColours(path), DefaultColours());
    EXPECT_EQ(platform::ReadProfileNumber(path, kModeSection, kMenuDispModeKey, 0), 3);
    EXPECT_FALSE(platform::ProfileHasKey(path, kFolderSection, kSampleFolderKey));
}

} // namespace
