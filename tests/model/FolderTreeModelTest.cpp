#include "model/FolderTreeModel.h"

#include "platform/Text.h"

#include "support/FolderMap.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// The tree in memory that the tests start from.
class FakeFolders : public FolderMap {
public:
    FakeFolders()
        : FolderMap(Sample())
    {
    }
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

namespace {

// C:\D\D\...\D, `depth` levels, each folder D holding D and a plain E.
FolderMap Chain(int depth, std::string& deepest)
{
    FolderMap chain;
    std::string path = "C:";
    for (int level = 0; level < depth; ++level) {
        chain.folders[path] = { "E", "D" };
        path += "\\D";
    }
    deepest = path;
    return chain;
}

} // namespace

TEST(FolderTreeModel, ADeepPathIsFoundOnceAndEachLevelListedOnce)
{
    for (int depth : { 1, 30, 300 }) {
        std::string deepest;
        FolderMap chain = Chain(depth, deepest);
        FolderTreeModel tree(chain);
        ASSERT_EQ(tree.ShowPath(deepest), 0) << depth;

        const Items& items = tree.Items();
        ASSERT_EQ(items.size(), static_cast<std::size_t>(1 + 2 * depth)) << depth;
        // The drive, then every D of the chain (not the last of its siblings, so digit 0) down to
        // the deepest, current and without subfolders; then the E of each level, deepest first.
        EXPECT_EQ(items[0], "011|C:");
        EXPECT_EQ(items[static_cast<std::size_t>(depth)],
            "110" + std::string(static_cast<std::size_t>(depth), '0') + "|" + deepest);
        EXPECT_EQ(items[1], depth == 1 ? "1100|C:\\D" : "0110|C:\\D");
        EXPECT_EQ(items.back(), "0001|C:\\E");
        EXPECT_EQ(tree.ShownPath(), deepest);

        EXPECT_EQ(chain.finds, 1) << "only the drive is looked up by its path, at depth " << depth;
        EXPECT_EQ(chain.listings, depth + 1) << depth;
    }
}

TEST(FolderTreeModel, APathTooLongForTheSystemIsRefusedAndTheTreeStays)
{
    FakeFolders folders;
    folders.tooLong.insert("C:\\WINDOWS\\SYSTEM");
    FolderTreeModel tree(folders);
    ASSERT_EQ(tree.ShowPath("C:\\WINDOWS"), 0);
    const Items shown = tree.Items();
    // Shown among its parent's subfolders, it cannot be looked into.
    EXPECT_EQ(shown.back(), "00011|C:\\WINDOWS\\SYSTEM");

    for (const char* path : { "C:\\WINDOWS\\SYSTEM", "C:\\WINDOWS\\SYSTEM\\SUB1" }) {
        EXPECT_EQ(tree.ShowPath(path), -1) << path;
        EXPECT_EQ(tree.Items(), shown) << path;
        EXPECT_EQ(tree.ShownPath(), "C:\\WINDOWS") << path;
    }
}

TEST(FolderTreeModel, APathThatEndsEarlyOpensTheLevelsThatAreThere)
{
    struct Case {
        const char* path;
        Items expected;
    };
    const Case cases[] = {
        // Not there below the drive: the drive open, nothing current.
        { "C:\\NOPE",
            { "011|C:", "0010|C:\\A", "0000|C:\\ab", "0000|C:\\TEMP", "0011|C:\\WINDOWS" } },
        { "C:\\A\\NOPE\\X",
            { "011|C:", "0110|C:\\A", "00001|C:\\A\\X", "0000|C:\\ab", "0000|C:\\TEMP",
                "0011|C:\\WINDOWS" } },
        // The root with its backslash is not the drive's own spelling.
        { "C:\\", { "011|C:", "0010|C:\\A", "0000|C:\\ab", "0000|C:\\TEMP", "0011|C:\\WINDOWS" } },
        // Another spelling than the listing's names.
        { "C:\\windows",
            { "011|C:", "0010|C:\\A", "0000|C:\\ab", "0000|C:\\TEMP", "0011|C:\\WINDOWS" } },
    };
    for (const Case& c : cases) {
        FakeFolders folders;
        FolderTreeModel tree(folders);
        EXPECT_EQ(tree.ShowPath(c.path), 0) << c.path;
        EXPECT_EQ(tree.Items(), c.expected) << c.path;
    }
}
