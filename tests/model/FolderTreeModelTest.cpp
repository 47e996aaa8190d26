#include "model/FolderTreeModel.h"

#include "platform/Text.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// A folder tree in memory: each folder with its subfolders, in no particular order.
class FakeFolders : public SubfolderSource {
public:
    std::map<std::string, std::vector<std::string>, std::less<>> folders = {
        { "C:", { "WINDOWS", "TEMP", "ab", "A" } },
        { "C:\\A", { "X" } },
        { "C:\\WINDOWS", { "SYSTEM", "FONTS" } },
        { "C:\\WINDOWS\\SYSTEM", { "SUB2", "SUB1" } },
    };

    std::vector<std::string> Subfolders(std::string_view folder) override
    {
        auto it = folders.find(folder);
        return it == folders.end() ? std::vector<std::string>() : it->second;
    }
    bool HasSubfolder(std::string_view folder) override { return !Subfolders(folder).empty(); }
};

using Items = std::vector<std::string>;

TEST(FolderTreeModel, DriveAloneIsExpandedAndCurrent)
{
    FakeFolders folders;
    FolderTreeModel tree(folders);
    tree.ShowPath("C:");
    EXPECT_EQ(tree.Items(),
        (Items { "111|C:", "0010|C:\\A", "0000|C:\\ab", "0000|C:\\TEMP", "0011|C:\\WINDOWS" }));
    EXPECT_EQ(tree.ShownPath(), "C:");
}

TEST(FolderTreeModel, DeepPathOpensOnlyItsBranchWithConnectorDigits)
{
    FakeFolders folders;
    FolderTreeModel tree(folders);
    tree.ShowPath("C:\\WINDOWS\\SYSTEM");
    EXPECT_EQ(tree.Items(),
        (Items {
            "011|C:",
            "0010|C:\\A",
            "0000|C:\\ab",
            "0000|C:\\TEMP",
            "0111|C:\\WINDOWS",
            "00010|C:\\WINDOWS\\FONTS",
            "11111|C:\\WINDOWS\\SYSTEM",
            "000110|C:\\WINDOWS\\SYSTEM\\SUB1",
            "000111|C:\\WINDOWS\\SYSTEM\\SUB2",
        }));
    EXPECT_EQ(FolderTreeModel::NameOf(tree.Items()[6]), "SYSTEM");
    EXPECT_EQ(FolderTreeModel::ConnectorsOf(tree.Items()[7]), "110");
    EXPECT_EQ(FolderTreeModel::PathOf(tree.Items()[0]), "C:");
}

TEST(FolderTreeModel, SubfoldersSortAsTheFileListsDo)
{
    // "サ" is 83 54 and "タ" 83 5E: the second bytes compare by value, never as letters; the
    // ASCII letters after them fold.
    const std::string sa = platform::Cp932FromUtf8("サ");
    const std::string ta = platform::Cp932FromUtf8("タ");
    FakeFolders folders;
    folders.folders["C:"] = { ta, sa + "B", sa + "a" };
    FolderTreeModel tree(folders);
    tree.ShowPath("C:");
    EXPECT_EQ(tree.Items(),
        (Items { "111|C:", "0000|C:\\" + sa + "a", "0000|C:\\" + sa + "B", "0001|C:\\" + ta }));
}

TEST(FolderTreeModel, CollapsingAKeepsItsSiblingThatSharesThePrefix)
{
    FakeFolders folders;
    folders.folders["C:\\ab"] = { "Y" };
    FolderTreeModel tree(folders);
    tree.ShowPath("C:");
    ASSERT_EQ(tree.ExpandFolder("C:\\A", FolderTreeModel::MakeCurrent::No), 0);
    ASSERT_EQ(tree.ExpandFolder("C:\\ab", FolderTreeModel::MakeCurrent::No), 0);
    EXPECT_EQ(tree.CollapseFolder("C:\\A"), 0);
    EXPECT_EQ(tree.Items(),
        (Items { "111|C:", "0010|C:\\A", "0110|C:\\ab", "00001|C:\\ab\\Y", "0000|C:\\TEMP",
            "0011|C:\\WINDOWS" }));
}

TEST(FolderTreeModel, ResultCodes)
{
    FakeFolders folders;
    FolderTreeModel tree(folders);
    tree.ShowPath("C:");
    EXPECT_EQ(tree.ExpandFolder("C:", FolderTreeModel::MakeCurrent::No), -1);
    EXPECT_EQ(tree.ExpandFolder("C:\\NOPE", FolderTreeModel::MakeCurrent::No), -2);
    EXPECT_EQ(tree.CollapseFolder("C:\\NOPE"), -2);
    EXPECT_EQ(tree.CollapseFolder("C:\\TEMP"), -1);
    // Already expanded, but asked to be current: it takes the mark.
    tree.ExpandFolder("C:\\A", FolderTreeModel::MakeCurrent::Yes);
    EXPECT_EQ(tree.ExpandFolder("C:", FolderTreeModel::MakeCurrent::Yes), -1);
    EXPECT_TRUE(FolderTreeModel::IsCurrent(tree.Items()[0]));
    EXPECT_FALSE(FolderTreeModel::IsCurrent(tree.Items()[1]));
}

TEST(FolderTreeModel, CollapsingTheCurrentFolderDropsItsMark)
{
    FakeFolders folders;
    FolderTreeModel tree(folders);
    tree.ShowPath("C:\\A");
    ASSERT_EQ(tree.Items()[1], "1110|C:\\A");
    tree.CollapseFolder("C:\\A");
    EXPECT_EQ(tree.Items()[1], "0010|C:\\A");
}

TEST(FolderTreeModel, ExpandingAgainReadsNewSubfoldersFromTheSource)
{
    FakeFolders folders;
    FolderTreeModel tree(folders);
    tree.ShowPath("C:");
    tree.ExpandFolder("C:\\A", FolderTreeModel::MakeCurrent::No);
    tree.CollapseFolder("C:\\A");
    folders.folders["C:\\A"].push_back("NEW");
    tree.ExpandFolder("C:\\A", FolderTreeModel::MakeCurrent::No);
    EXPECT_EQ(tree.Items()[2], "00000|C:\\A\\NEW");
    EXPECT_EQ(tree.Items()[3], "00001|C:\\A\\X");
}

TEST(FolderTreeModel, ThousandsOfSubfoldersAreAllShown)
{
    FakeFolders folders;
    auto& many = folders.folders["C:"];
    many.clear();
    for (int i = 0; i < 5000; ++i)
        many.push_back("D" + std::to_string(i));
    FolderTreeModel tree(folders);
    tree.ShowPath("C:");
    EXPECT_EQ(tree.Items().size(), 5001u);
    EXPECT_EQ(tree.Items().back().substr(0, 4), "0001");
}

} // namespace
