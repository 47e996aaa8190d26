#include "model/FileKind.h"

#include "support/AliasOf.h"
#include "support/TempKorvaHome.h"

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

// The lists show extensions cut to three letters; the kind comes from the whole native one.
TEST(FileKind, ANativeNameHasTheKindOfItsWholeExtension)
{
    struct Case {
        const char* name;
        int kind;
    } cases[] = {
        { "clip.webm", kKindAvi }, // ".WEB" in the list, which is a picture's
        { "clip.WebM", kKindAvi },
        { "film.mpeg", kKindAvi }, // ".MPE": no kind
        { "film.mpg", kKindAvi },
        { "photo.webp", kKindPicture },
        { "photo.jpeg", kKindPicture },
        { "scan.tiff", kKindPicture },
        { "x.bmpx", kKindOther }, // ".BMP" in the list
        { "x.aviz", kKindOther },
        { "x.jpegs", kKindOther },
        { "cat.bmp", kKindBitmap },
        { "CAT.BMP", kKindBitmap },
        { "a.pi", kKindPicture },
        { "tool.exe", kKindProgram },
        { "holiday.tar.zip", kKindArchive }, // the last extension counts
        { "zip.txt", kKindOther },
        { "README", kKindOther },
        { ".bmp", kKindOther }, // leading dots start no extension
        { "..avi", kKindOther },
        { "name.", kKindOther },
        { "", kKindOther },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileKindOfName(c.name), c.kind) << c.name;
}

// A DOS path is classified by the native name of the file it names; one that names no file by
// its own extension.
TEST(FileKind, AFileHasTheKindOfItsNativeName)
{
    TempKorvaHome home;
    home.AddDrive('D');
    home.AddFile("D:/V/clip.webm");
    home.AddFile("D:/V/x.bmpx");
    home.AddFile("D:/V/B.AVI");
    EXPECT_EQ(FileKindOfFile("D:\\V\\" + AliasOf("clip.webm")), kKindAvi);
    EXPECT_EQ(FileKindOfFile("D:\\V\\" + AliasOf("x.bmpx")), kKindOther);
    EXPECT_EQ(FileKindOfFile("D:\\V\\B.AVI"), kKindAvi);
    EXPECT_EQ(FileKindOfFile("D:\\V\\GONE.WEB"), kKindPicture);
    EXPECT_EQ(FileKindOfFile("D:\\V.AVI\\GONE"), kKindOther);
}

} // namespace
