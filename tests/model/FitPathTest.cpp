#include "model/FitPath.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* path;
    int width;
    std::string expected;
};

TEST(FitPath, ShortensFolderAndNameAndPads)
{
    const Case cases[] = {
        // The folder part keeps width - 16 bytes and "...", then the name part.
        { "C:\\VERYLONGFOLDERNAME\\ANOTHERLONGNAME\\FILE.TXT", 40,
            "C:\\VERYLONGFOLDERNAME\\AN...\\FILE.TXT    " },
        // Short enough: only padded.
        { "C:\\TEMP", 28, "C:\\TEMP                     " },
        // No backslash: unchanged, then padded.
        { "C:", 10, "C:        " },
        // A long name part is shortened to the room the folder leaves.
        { "C:\\ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 20, "C:\\ABCDEFGHIJKLMN..." },
        // Folder exactly at the limit (width - 13) stays whole.
        { "C:\\123456789012\\X", 28, "C:\\123456789012\\X" + std::string(11, ' ') },
        { "C:\\1234567890123\\X", 28, "C:\\123456789...\\X" + std::string(11, ' ') },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitPath(c.path, c.width), c.expected) << c.path << " / " << c.width;
}

TEST(FitPath, ExampleKeepsFirst24FolderCharacters)
{
    std::string fitted = FitPath("C:\\VERYLONGFOLDERNAME\\ANOTHERLONGNAME\\FILE.TXT", 40);
    EXPECT_EQ(fitted.size(), 40u);
    EXPECT_EQ(fitted.substr(0, 27), "C:\\VERYLONGFOLDERNAME\\AN...");
    EXPECT_EQ(fitted.substr(27), "\\FILE.TXT    ");
}

TEST(FitPath, NeverSplitsADoubleByteCharacter)
{
    // Width 28 gives a folder limit of 15, so 12 bytes of the folder part are kept.
    std::string kana;
    for (int i = 0; i < 12; ++i)
        kana += "\x83\x41"; // "ア"
    struct {
        std::string prefix;
        std::string kept;
    } cases[] = {
        // "C:\" and four and a half characters: the half is dropped.
        { "C:\\", "C:\\\x83\x41\x83\x41\x83\x41\x83\x41..." },
        // "C:\X" and exactly four characters.
        { "C:\\X", "C:\\X\x83\x41\x83\x41\x83\x41\x83\x41..." },
    };
    for (const auto& c : cases) {
        std::string fitted = FitPath(c.prefix + kana + "\\F", 28);
        EXPECT_EQ(fitted.substr(0, c.kept.size()), c.kept) << c.prefix;
        EXPECT_EQ(fitted.substr(c.kept.size(), 2), "\\F") << c.prefix;
        EXPECT_EQ(fitted.size(), 28u);
    }
}

TEST(FitPath, NarrowWidthsDoNotMisbehave)
{
    EXPECT_EQ(FitPath("C:\\LONGFOLDER\\NAME", 5), "......");
    EXPECT_EQ(FitPath("", 3), "   ");
}

} // namespace
