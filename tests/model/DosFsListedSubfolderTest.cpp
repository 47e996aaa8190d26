// HasListedSubfolder answers what a folder search for folders would find, without the search:
// every case is checked against HasSubfolder, which lists the folder through FindFiles.
#include "platform/DosFs.h"

#include "model/ListNames.h"
#include "support/TempKorvaHome.h"

#include <gtest/gtest.h>

namespace {

TEST(DosFsListedSubfolder, AgreesWithTheFolderSearch)
{
    TempKorvaHome home;
    home.AddDrive('D');
    home.AddFolder("D:/EMPTY");
    home.AddFile("D:/FILES/A.TXT");
    home.AddFile("D:/FILES/.profile");
    home.AddFolder("D:/PLAIN/SUB");
    home.AddFolder("D:/DOTTED/.git");
    home.AddFolder("D:/SYSTEM/SYS");
    home.AddFolder("D:/HIDDEN/SECRET");
    home.AddFolder("D:/TARGET");
    home.AddLink("D:/LINKED/TO", home.Native("D:/TARGET"));
    home.AddLink("D:/DANGLING/TO", home.Native("D:/NOWHERE"));
    home.AddFile("D:/TOFILE/F.TXT");
    home.AddLink("D:/TOFILE/LINK", home.Native("D:/TOFILE/F.TXT"));
    home.AddFolder("D:/Long Folder Name/Inner one");
    home.AddFile("D:/MIXED/A.TXT");
    home.AddFolder("D:/MIXED/.cache");
    home.AddFolder("D:/MIXED/KEEP");
    const bool systemStored = platform::SetFileAttributes("D:\\SYSTEM\\SYS", 0x10 | 0x04) == 0;
    const bool hiddenStored = platform::SetFileAttributes("D:\\HIDDEN\\SECRET", 0x10 | 0x02) == 0;

    struct Case {
        const char* folder;
        bool expected;
        bool needsStoredBits = false;
    };
    const Case cases[] = {
        { "D:\\EMPTY", false },
        { "D:\\FILES", false },
        { "D:\\PLAIN", true },
        { "D:\\DOTTED", false },
        { "D:\\SYSTEM", false, true },
        { "D:\\HIDDEN", false, true },
        { "D:\\LINKED", true },
        { "D:\\DANGLING", false },
        { "D:\\TOFILE", false },
        { "D:\\LONGFO~1", true },
        { "d:\\long folder name", true },
        { "D:\\MIXED", true },
        { "D:", true },
        { "D:\\NOWHERE", false },
        { "Q:\\", false },
    };
    for (const Case& c : cases) {
        const bool searched = HasSubfolder(std::string(c.folder) + "\\*.*") == 0;
        EXPECT_EQ(platform::HasListedSubfolder(c.folder), searched) << c.folder;
        if (!c.needsStoredBits || (systemStored && hiddenStored)) {
            EXPECT_EQ(platform::HasListedSubfolder(c.folder), c.expected) << c.folder;
        }
    }
}

} // namespace
