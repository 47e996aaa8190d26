#include "model/ListNames.h"
#include "model/DiskSubfolders.h"
#include "support/TempKorvaHome.h"

#include <algorithm>
#include <gtest/gtest.h>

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
