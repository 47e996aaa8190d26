#include "model/ListNames.h"
#include "model/DiskSubfolders.h"
#include "support/AliasOf.h"
#include "support/TempKorvaHome.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Names = std::vector<std::string>;

Names Sorted(Names names)
{
    std::sort(names.begin(), names.end());
    return names;
}

class ListNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home.AddDrive('D');
        home.AddFolder("D:/WORK/SUB");
        home.AddFolder("D:/WORK/.hidden");
        home.AddFile("D:/WORK/A.TXT");
        home.AddFile("D:/WORK/B.BMP");
        home.AddFolder("D:/EMPTY");
        home.AddFile("D:/EMPTY/ONLY.TXT");
    }
    TempKorvaHome home;
};

TEST_F(ListNamesTest, FolderPassAndFilePassTakeWhatSharesABitWithTheMask)
{
    Names folders;
    ListNames(0x10, "D:\\WORK\\*.*", folders);
    // Hidden folders are asked for by the mask only when it has the hidden bit; 0x10 alone finds
    // the plain folder, and "." and ".." never come back.
    EXPECT_EQ(Sorted(folders), (Names { "SUB" }));

    Names files;
    ListNames(0x27, "D:\\WORK\\*.*", files);
    EXPECT_EQ(Sorted(files), (Names { "A.TXT", "B.BMP" }));

    Names appended { "KEEP" };
    ListNames(0x27, "D:\\WORK\\*.BMP", appended);
    EXPECT_EQ(appended, (Names { "KEEP", "B.BMP" }));
}

TEST_F(ListNamesTest, HasSubfolderIgnoresDotEntriesAndFiles)
{
    EXPECT_EQ(HasSubfolder("D:\\WORK\\*.*"), 0);
    EXPECT_EQ(HasSubfolder("D:\\EMPTY\\*.*"), -1);
    EXPECT_EQ(HasSubfolder("D:\\MISSING\\*.*"), -1);
}

TEST_F(ListNamesTest, TreeSeesTheDiskThroughTheSameListing)
{
    DiskSubfolders disk;
    FolderTreeModel tree(disk);
    tree.ShowPath("D:\\WORK");
    EXPECT_EQ(tree.Items(),
        (Names { "011|D:", "0000|D:\\EMPTY", "1111|D:\\WORK", "00011|D:\\WORK\\SUB" }));
}

} // namespace

namespace {

// Makes `levels` folders named `name` one inside the other below the native folder, through
// folder handles, so that chains longer than a path may be are made too. Returns false on
// failure.
bool MakeChain(const std::string& top, const std::string& name, int levels)
{
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; fd >= 0 && level < levels; ++level) {
        if (::mkdirat(fd, name.c_str(), 0777) != 0) {
            ::close(fd);
            return false;
        }
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

std::string DosChain(std::string path, const std::string& alias, int levels)
{
    for (int level = 0; level < levels; ++level)
        path += "\\" + alias;
    return path;
}

} // namespace

TEST_F(ListNamesTest, TreeFollowsAPathHundredsOfFoldersDeep)
{
    // Deeper than the alias cache holds folders, as a walk that resolved every level from the
    // drive would overrun it.
    constexpr int kDepth = 300;
    ASSERT_TRUE(MakeChain(home.AddFolder("D:/DEEP"), "d", kDepth));
    const std::string deepest = DosChain("D:\\DEEP", "D", kDepth);
    DiskSubfolders disk;
    FolderTreeModel tree(disk);
    ASSERT_EQ(tree.ShowPath(deepest), 0);
    const Names& items = tree.Items();
    // The drive, its three folders, and one folder per level below DEEP.
    ASSERT_EQ(items.size(), static_cast<std::size_t>(4 + kDepth));
    EXPECT_EQ(items[1], "0110|D:\\DEEP");
    EXPECT_EQ(items[2], "01101|D:\\DEEP\\D");
    EXPECT_EQ(items[static_cast<std::size_t>(kDepth) + 1],
        "1100" + std::string(static_cast<std::size_t>(kDepth), '1') + "|" + deepest);
    EXPECT_EQ(items.back(), "0011|D:\\WORK");
}

TEST_F(ListNamesTest, TreeRefusesAPathLongerThanTheSystemTakes)
{
    // 40 levels of a 200-byte name: the native path passes PATH_MAX at the 20th.
    const std::string name(200, 'n');
    ASSERT_TRUE(MakeChain(home.AddFolder("D:/LONG"), name, 40));
    DiskSubfolders disk;
    FolderTreeModel tree(disk);
    ASSERT_EQ(tree.ShowPath("D:\\WORK"), 0);
    const Names shown = tree.Items();
    const std::string alias = AliasOf(name);
    EXPECT_EQ(tree.ShowPath(DosChain("D:\\LONG", alias, 40)), -1);
    EXPECT_EQ(tree.Items(), shown);
    EXPECT_EQ(tree.ShownPath(), "D:\\WORK");
    // A path that still fits is shown.
    EXPECT_EQ(tree.ShowPath(DosChain("D:\\LONG", alias, 10)), 0);
    EXPECT_TRUE(FolderTreeModel::IsCurrent(tree.Items()[12])) << tree.Items()[12];
}
