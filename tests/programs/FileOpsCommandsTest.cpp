// korva-tool copy, move and delete, run as the developer runs them: the answers in order, the
// messages on stderr as kind and lines, the exit status.
#include "support/FileContents.h"
#include "support/KorvaToolRun.h"
#include "support/TempKorvaHome.h"

#include <QProcess>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The command's messages on stderr, without Qt's own notes about the environment.
std::string Messages(const ToolRun& run)
{
    std::string messages;
    for (const QString& line : QString::fromStdString(run.err).split('\n')) {
        if (!line.isEmpty() && !line.startsWith("QStandardPaths"))
            messages += line.toStdString() + "\n";
    }
    return messages;
}

class FileOpsCommands : public ::testing::Test {
protected:
    TempKorvaHome home;
    std::string d = home.AddDrive('D');
    void SetUp() override
    {
        home.AddFile("D:/SRC/photo 1.jpg", FixtureFile().Content("one"));
        home.AddFile("D:/SRC/ALBUM/inner.txt", FixtureFile().Content("inner"));
        home.AddFolder("D:/DEST");
    }
};

TEST_F(FileOpsCommands, CopyAsksFirstKeepsTheSourcesAndPrintsEveryMessage)
{
    ToolRun run = RunTool({ "copy", "D:\\SRC\\PHOTO1~1.JPG", "D:\\SRC\\ALBUM", "D:\\DEST" });
    EXPECT_EQ(run.exitCode, 0) << Messages(run);
    EXPECT_EQ(Messages(run),
        "6\tファイル（複数）をコピーします。\t    D:\\SRC\\ALBUM....\t--->D:\\DEST....\n");
    EXPECT_EQ(ReadContents(home.Native("D:/DEST/photo 1.jpg")), "one");
    EXPECT_EQ(ReadContents(home.Native("D:/DEST/ALBUM/inner.txt")), "inner");
    EXPECT_TRUE(fs::exists(home.Native("D:/SRC/photo 1.jpg")));

    run = RunTool({ "copy", "D:\\SRC\\ALBUM", "D:\\DEST" });
    EXPECT_EQ(run.exitCode, 1) << "the folder exists";
    EXPECT_NE(Messages(run).find("\n10\t同じ名前のフォルダーが存在します。"), std::string::npos)
        << Messages(run);

    run = RunTool({ "copy", "--answer", "cancel", "D:\\SRC\\ALBUM", "D:\\DEST" });
    EXPECT_EQ(run.exitCode, 1) << "declined";
    EXPECT_EQ(RunTool({ "copy", "--answer", "maybe", "D:\\SRC", "D:\\DEST" }).exitCode, 2);
    EXPECT_EQ(RunTool({ "copy", "D:\\SRC\\ALBUM", "D:\\SRC\\PHOTO1~1.JPG" }).exitCode, 2)
        << "the destination is no folder";
}

TEST_F(FileOpsCommands, MoveDeletesOnlyWhatItCopiedAndDeleteGoesToTheTrash)
{
    home.AddFile("D:/DEST/photo 1.jpg", FixtureFile().Content("old"));
    ToolRun run = RunTool(
        { "move", "--answer", "ok,cancel", "D:\\SRC\\PHOTO1~1.JPG", "D:\\SRC\\ALBUM", "D:\\DEST" });
    EXPECT_EQ(run.exitCode, 1) << "the overwrite was declined";
    EXPECT_NE(Messages(run).find("\n12\t同じ名前のファイルが存在します。\t上書きしますか。\t"),
        std::string::npos)
        << Messages(run);
    EXPECT_EQ(ReadContents(home.Native("D:/DEST/photo 1.jpg")), "old");
    EXPECT_EQ(ReadContents(home.Native("D:/SRC/photo 1.jpg")), "one")
        << "the declined source stays";
    EXPECT_FALSE(fs::exists(home.Native("D:/SRC/ALBUM"))) << "the copied folder moved";
    EXPECT_EQ(ReadContents(home.Native("D:/DEST/ALBUM/inner.txt")), "inner");

    run = RunTool({ "delete", "D:\\SRC\\PHOTO1~1.JPG" });
    EXPECT_EQ(run.exitCode, 0) << Messages(run);
    EXPECT_EQ(Messages(run), "19\tファイルを消しますか？\t\tD:\\SRC\\PHOTO1~1.JPG\n");
    EXPECT_EQ(ReadContents(home.Root() + "/home/.local/share/Trash/files/photo 1.jpg"), "one");
    EXPECT_EQ(RunTool({ "delete", "--answer", "cancel", "D:\\DEST" }).exitCode, 1);
    EXPECT_TRUE(fs::exists(home.Native("D:/DEST/ALBUM")));
    run = RunTool({ "delete", "D:\\SRC\\GONE.TXT" });
    EXPECT_EQ(run.exitCode, 1) << "nothing of that name was deleted";
    EXPECT_EQ(Messages(run), "");
}

} // namespace
