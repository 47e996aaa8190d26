// HasListedSubfolder answers what a folder search for folders would find, without the search:
// every case is checked against HasSubfolder, which lists the folder through FindFiles. Where
// the link count counts subfolders, a count of 2 answers without a look; a folder whose only
// folder is a symbolic link to one then counts as having none.
#include "platform/DosFs.h"

#include "model/ListNames.h"
#include "support/AliasOf.h"
#include "support/TempKorvaHome.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

nlink_t LinkCount(const std::string& dosFolder)
{
    struct stat st { };
    const std::optional<std::string> native = platform::NativeFromDos(dosFolder);
    return native && ::stat(native->c_str(), &st) == 0 ? st.st_nlink : 0;
}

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
        std::string folder;
        bool expected;
        bool needsStoredBits = false;
        bool linkOnly = false;
    };
    const Case cases[] = {
        { "D:\\EMPTY", false },
        { "D:\\FILES", false },
        { "D:\\PLAIN", true },
        { "D:\\DOTTED", false },
        { "D:\\SYSTEM", false, true },
        { "D:\\HIDDEN", false, true },
        { "D:\\LINKED", true, false, true },
        { "D:\\DANGLING", false },
        { "D:\\TOFILE", false },
        { "D:\\" + AliasOf("Long Folder Name"), true },
        { "d:\\long folder name", true },
        { "D:\\MIXED", true },
        { "D:", true },
        { "D:\\NOWHERE", false },
        { "Q:\\", false },
    };
    for (const Case& c : cases) {
        bool searched = HasSubfolder(std::string(c.folder) + "\\*.*") == 0;
        bool expected = c.expected;
        if (c.linkOnly && LinkCount(c.folder) == 2)
            searched = expected = false;
        EXPECT_EQ(platform::HasListedSubfolder(c.folder), searched) << c.folder;
        if (!c.needsStoredBits || (systemStored && hiddenStored)) {
            EXPECT_EQ(platform::HasListedSubfolder(c.folder), expected) << c.folder;
        }
    }

    // The listing of the drive gives each folder as the search does, with the same answer.
    const std::optional<std::string> root = platform::NativeFolder("D:");
    ASSERT_TRUE(root);
    const std::vector<platform::ListedSubfolder> listed = platform::ListSubfolders(*root);
    std::vector<std::string> names;
    ListNames(platform::kDosDirectory, "D:\\*.*", names);
    ASSERT_EQ(listed.size(), names.size());
    for (const platform::ListedSubfolder& folder : listed) {
        EXPECT_NE(std::find(names.begin(), names.end(), folder.name), names.end()) << folder.name;
        EXPECT_EQ(folder.hasSubfolders, platform::HasListedSubfolder("D:\\" + folder.name))
            << folder.name;
        EXPECT_EQ(platform::NativeFolder("D:\\" + folder.name), folder.native) << folder.name;
    }
}

} // namespace

namespace {

// The access time of a native folder, which reading the folder moves on.
timespec AccessTime(const std::string& native)
{
    struct stat st { };
    ::stat(native.c_str(), &st);
    return st.st_atim;
}

// Sets the access time far before the change time, so that the next read of the folder moves it
// (under the default "relatime").
void MakeAccessOld(const std::string& native)
{
    const timespec times[2] = { { 1000000000, 0 }, { 0, UTIME_OMIT } };
    ::utimensat(AT_FDCWD, native.c_str(), times, 0);
}

bool Same(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

TEST(DosFsListedSubfolder, FoldersWithALinkCountOfTwoAreNotRead)
{
    TempKorvaHome home;
    home.AddDrive('D');
    const std::string empty = home.AddFolder("D:/EMPTY");
    home.AddFile("D:/FILES/A.TXT");
    const std::string files = home.Native("D:/FILES");
    const std::string parent = home.AddFolder("D:/PARENT");
    home.AddFolder("D:/PARENT/SUB");
    const std::string probe = home.AddFolder("D:/PROBE");
    if (LinkCount("D:\\PARENT") != 3)
        GTEST_SKIP() << "this file system's link counts do not count subfolders";
    MakeAccessOld(probe);
    const timespec before = AccessTime(probe);
    std::vector<std::string> ignored;
    ListNames(platform::kDosDirectory, "D:\\PROBE\\*.*", ignored);
    if (Same(AccessTime(probe), before))
        GTEST_SKIP() << "reading a folder does not move its access time here";

    for (const std::string& folder : { empty, files, parent })
        MakeAccessOld(folder);
    const timespec untouched = AccessTime(empty);
    EXPECT_FALSE(platform::HasListedSubfolder("D:\\EMPTY"));
    EXPECT_FALSE(platform::HasListedSubfolder("D:\\FILES"));
    EXPECT_TRUE(platform::HasListedSubfolder("D:\\PARENT"));
    EXPECT_TRUE(Same(AccessTime(empty), untouched)) << "EMPTY was read";
    EXPECT_TRUE(Same(AccessTime(files), untouched)) << "FILES was read";
    EXPECT_FALSE(Same(AccessTime(parent), untouched)) << "PARENT needs the look";

    // The tree's listing of the drive answers the same way.
    for (const std::string& folder : { empty, files })
        MakeAccessOld(folder);
    for (const platform::ListedSubfolder& listed :
        platform::ListSubfolders(*platform::NativeFolder("D:")))
        EXPECT_EQ(listed.hasSubfolders, listed.name == "PARENT") << listed.name;
    EXPECT_TRUE(Same(AccessTime(empty), untouched)) << "EMPTY was read by the listing";
    EXPECT_TRUE(Same(AccessTime(files), untouched)) << "FILES was read by the listing";
}
