#include "model/FileKind.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(FileKind, EveryListedExtensionHasItsKind)
{
    struct Case {
        const char* extension;
        int kind;
    } cases[] = {
        { ".BMP", 1 },
        { ".JPG", 2 },
        { ".GIF", 2 },
        { ".MAG", 2 },
        { ".PI", 2 },
        { ".PIC", 2 },
        { ".P2", 2 },
        { ".TIF", 2 },
        { ".Q4", 2 },
        { ".JPE", 2 }, // the 8.3 extension of .jpeg files
        { ".PNG", 2 },
        { ".WEB", 2 }, // the 8.3 extension of .webp files
        { ".AVI", 3 },
        { ".MP4", 3 },
        { ".MOV", 3 },
        { ".MKV", 3 },
        { ".MPG", 3 },
        { ".WMV", 3 },
        { ".M4V", 3 },
        { ".LZH", 5 },
        { ".ZIP", 5 },
        { ".BAT", 6 },
        { ".PIF", 6 },
        { ".COM", 6 },
        { ".EXE", 7 },
        { ".ICO", 8 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileKind(c.extension), c.kind) << c.extension;
}

TEST(FileKind, OnlyTheExactTextCounts)
{
    const char* others[] = {
        "", // no extension
        ".", // a lone dot
        ".P", // a prefix of ".PI"
        ".JPEG", // longer forms are not listed
        ".TIFF",
        ".jpg",
        ".Bmp",
        "BMP", // case matters; the dot is part of the text
        ".BMP ", // a blank-padded column is not an extension
        ".TXT",
    };
    for (const char* extension : others)
        EXPECT_EQ(FileKind(extension), 0) << '"' << extension << '"';
    // A text with an embedded zero byte is not the text before it.
    EXPECT_EQ(FileKind(std::string(".BMP\0X", 6)), 0);
}

} // namespace
