// korva-tool copy, move and delete, run as the developer runs them: the answers in order, the
// messages on stderr as kind and lines, the exit status.
#include "support/TempKorvaHome.h"

#include <QProcess>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int exitCode = -1;
    std::string err;
};

ToolRun RunTool(const QStringList& args)
{
    const char* folder = std::getenv("KORVA_PROGRAM_DIR");
    QProcess process;
    process.start(QString::fromUtf8(folder ? folder : ".") + "/korva-tool", args);
    ToolRun run;
    if (!process.waitForFinished(20000))
        return run;
    run.exitCode = process.exitCode();
    // Qt's own notes about the environment are not the command's messages.
    for (const QString& line : QString::fromUtf8(process.readAllStandardError()).split('\n')) {
        if (!line.isEmpty() && !line.startsWith("QStandardPaths"))
            run.err += line.toStdString() + "\n";
    }
    return run;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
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
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        run.err, "6\tファイル（複数）をコピーします。\t    D:\\SRC\\ALBUM....\t--->D:\\DEST....\n");
    EXPECT_EQ(Read(home.Native("D:/DEST/photo 1.jpg")), "one");
    EXPECT_EQ(Read(home.Native("D:/DEST/ALBUM/inner.txt")), "inner");
    EXPECT_TRUE(fs::exists(home.Native("D:/SRC/photo 1.jpg")));

    run = RunTool({ "copy", "D:\\SRC\\ALBUM", "D:\\DEST" });
    EXPECT_EQ(run.exitCode, 1) << "the folder exists";
    EXPECT_NE(run.err.find("\n10\t同じ名前のフォルダーが存在します。"), std::string::npos)
        << run.err;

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
    EXPECT_NE(run.err.find("\n12\t同じ名前のファイルが存在します。\t上書きしますか。\t"),
        std::string::npos)
        << run.err;
    EXPECT_EQ(Read(home.Native("D:/DEST/photo 1.jpg")), "old");
    EXPECT_EQ(Read(home.Native("D:/SRC/photo 1.jpg")), "one") << "the declined source stays";
    EXPECT_FALSE(fs::exists(home.Native("D:/SRC/ALBUM"))) << "the copied folder moved";
    EXPECT_EQ(Read(home.Native("D:/DEST/ALBUM/inner.txt")), "inner");

    run = RunTool({ "delete", "D:\\SRC\\PHOTO1~1.JPG" });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "19\tファイルを消しますか？\t\tD:\\SRC\\PHOTO1~1.JPG\n");
    EXPECT_EQ(Read(home.Root() + "/home/.local/share/Trash/files/photo 1.jpg"), "one");
    EXPECT_EQ(RunTool({ "delete", "--answer", "cancel", "D:\\DEST" }).exitCode, 1);
    EXPECT_TRUE(fs::exists(home.Native("D:/DEST/ALBUM")));
}

} // namespace
