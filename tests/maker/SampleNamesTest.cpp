#include "maker/SampleNames.h"

#include "platform/Text.h"
#include "support/AliasOf.h"
#include "support/TempKorvaHome.h"

#include <gtest/gtest.h>

namespace {

TEST(SampleNames, TheSampleGoesToTheTargetUnderTheNameWithoutItsExtension)
{
    const std::string kanji = platform::Cp932FromUtf8("表"); // its trail byte is "\"
    struct Case {
        std::string target;
        std::string name;
        std::string sample;
    } cases[] = {
        { "C:\\V", "A.AVI", "C:\\V\\A.SMP" },
        { "C:", "CLIP.TAR.MP4", "C:\\CLIP.TAR.SMP" },
        { "C:\\V", "NOEXT", "C:\\V\\NOEXT.SMP" },
        { "", "D:\\MOVIE\\DROP.AVI", "D:\\MOVIE\\DROP.SMP" },
        { "", "D:\\MOVIE.OLD\\DROP", "D:\\MOVIE.OLD\\DROP.SMP" },
        { "C:\\V", kanji + ".AVI", "C:\\V\\" + kanji + ".SMP" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SamplePathOf(c.target, c.name), c.sample) << c.name;
}

TEST(SampleNames, VideosAreTheFilesOfKind3)
{
    for (const char* name :
        { "A.AVI", "A.MP4", "A.MOV", "A.MKV", "A.MPG", "A.WMV", "A.M4V", "D:\\X.Y\\A.AVI" })
        EXPECT_TRUE(IsVideoName(name)) << name;
    for (const char* name : { "A.avi", "A.JPG", "A.GIF", "AVI", "A.AVI.TXT", "D:\\X.AVI\\A" })
        EXPECT_FALSE(IsVideoName(name)) << name;
}

// A file that exists takes the video path by its native extension, which its 8.3 name cuts.
TEST(SampleNames, AFileIsAVideoByItsNativeName)
{
    TempKorvaHome home;
    home.AddDrive('D');
    for (const char* name : { "clip.webm", "film.mpeg", "x.aviz", "photo.webp" })
        home.AddFile(std::string("D:/V/") + name);
    EXPECT_TRUE(IsVideoName("D:\\V\\" + AliasOf("clip.webm")));
    EXPECT_TRUE(IsVideoName("D:\\V\\" + AliasOf("film.mpeg")));
    EXPECT_FALSE(IsVideoName("D:\\V\\" + AliasOf("x.aviz")));
    EXPECT_FALSE(IsVideoName("D:\\V\\" + AliasOf("photo.webp")));
}

} // namespace
