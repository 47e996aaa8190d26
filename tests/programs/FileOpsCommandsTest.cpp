// korva-tool copy, move and delete, run as the developer runs them: the answers in order, the
// messages on stderr as kind and lines, the exit status.
#include "support/AliasOf.h"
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
    const QString photo = "D:\\SRC\\" + QString::fromStdString(AliasOf("photo 1.jpg"));
    void SetUp() override
    {
        home.AddFile("D:/SRC/photo 1.jpg", FixtureFile().Content("one"));
        home.AddFile("D:/SRC/ALBUM/inner.txt", FixtureFile().Content("inner"));
        home.AddFolder("D:/DEST");
    }
};

TEST_F(FileOpsCommands, CopyAsksFirstKeepsTheSourcesAndPrintsEveryMessage)
{
    ToolRun run = RunTool({ "copy", photo, "D:\\SRC\\ALBUM", "D:\\DEST" });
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
    EXPECT_EQ(RunTool({ "copy", "D:\\SRC\\ALBUM", photo }).exitCode, 2)
        << "the destination is no folder";
}

TEST_F(FileOpsCommands, MoveDeletesOnlyWhatItCopiedAndDeleteGoesToTheTrash)
{
    home.AddFile("D:/DEST/photo 1.jpg", FixtureFile().Content("old"));
    ToolRun run = RunTool({ "move", "--answer", "ok,cancel", photo, "D:\\SRC\\ALBUM", "D:\\DEST" });
    EXPECT_EQ(run.exitCode, 1) << "the overwrite was declined";
    EXPECT_NE(Messages(run).find("\n12\t同じ名前のファイルが存在します。\t上書きしますか。\t"),
        std::string::npos)
        << Messages(run);
    EXPECT_EQ(ReadContents(home.Native("D:/DEST/photo 1.jpg")), "old");
    EXPECT_EQ(ReadContents(home.Native("D:/SRC/photo 1.jpg")), "one")
        << "the declined source stays";
    EXPECT_FALSE(fs::exists(home.Native("D:/SRC/ALBUM"))) << "the copied folder moved";
    EXPECT_EQ(ReadContents(home.Native("D:/DEST/ALBUM/inner.txt")), "inner");

    run = RunTool({ "delete", photo });
    EXPECT_EQ(run.exitCode, 0) << Messages(run);
    EXPECT_EQ(Messages(run),
        "19\tファイルを消しますか？\tごみ箱へ移します：~/.local/share/Trash\tD:\\SRC\\photo "
        "1.jpg\n");
    EXPECT_EQ(ReadContents(home.Root() + "/home/.local/share/Trash/files/photo 1.jpg"), "one");
    EXPECT_EQ(RunTool({ "delete", "--answer", "cancel", "D:\\DEST" }).exitCode, 1);
    EXPECT_TRUE(fs::exists(home.Native("D:/DEST/ALBUM")));
    run = RunTool({ "delete", "D:\\SRC\\GONE.TXT" });
    EXPECT_EQ(run.exitCode, 1) << "nothing of that name was deleted";
    EXPECT_EQ(Messages(run), "");
}

// The DOS paths of a batch name the files they named when it was given, whatever the batch
// does to their folder on the way.
TEST_F(FileOpsCommands, ADeleteTakesEveryFileItWasGiven)
{
    const char* photos[]
        = { "Holiday photo 1.jpeg", "Holiday photo 2.jpeg", "Holiday photo 3.jpeg" };
    for (const char* name : photos)
        home.AddFile(std::string("D:/ALIAS/") + name, FixtureFile().Content(name));
    const QString first = "D:\\ALIAS\\" + QString::fromStdString(AliasOf(photos[0]));
    const QString second = "D:\\ALIAS\\" + QString::fromStdString(AliasOf(photos[1]));
    home.AddFile(
        "C:/WINDOWS/KORVA.INI", FixtureFile().Content("[TessmereMode]\r\nDelToTrash=0\r\n"));
    const ToolRun run = RunTool({ "delete", first, second });
    EXPECT_EQ(run.exitCode, 0) << Messages(run);
    EXPECT_FALSE(fs::exists(home.Native("D:/ALIAS/Holiday photo 1.jpeg")));
    EXPECT_FALSE(fs::exists(home.Native("D:/ALIAS/Holiday photo 2.jpeg")));
    EXPECT_EQ(ReadContents(home.Native("D:/ALIAS/Holiday photo 3.jpeg")), "Holiday photo 3.jpeg");
}

// The overwrite question names the file that would be replaced, resolved in the destination
// folder and by its long names.
TEST_F(FileOpsCommands, TheOverwriteQuestionNamesTheFileItReplaces)
{
    home.AddFile("D:/TB/toolbox two", FixtureFile().Content("new"));
    home.AddFile("D:/B/toolbox zzz", FixtureFile().Content("zzz"));
    home.AddFile("D:/B/toolbox two", FixtureFile().Content("old"));
    const ToolRun run = RunTool({ "copy", "--answer", "ok,cancel",
        "D:\\TB\\" + QString::fromStdString(AliasOf("toolbox two")), "D:\\B" });
    EXPECT_EQ(run.exitCode, 1) << Messages(run);
    EXPECT_NE(Messages(run).find(
                  "\n12\t同じ名前のファイルが存在します。\t上書きしますか。\tD:\\B\\toolbox two"),
        std::string::npos)
        << Messages(run);
    EXPECT_EQ(ReadContents(home.Native("D:/B/toolbox two")), "old");
    EXPECT_EQ(ReadContents(home.Native("D:/B/toolbox zzz")), "zzz");
}

} // namespace
