// korva-tool launch and groups, run as the program itself on a temporary home whose program
// folder holds the group files.
#include "platform/Text.h"
#include "support/AliasOf.h"
#include "support/TempKorvaHome.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

class LaunchCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tool_
            = QProcessEnvironment::systemEnvironment().value("KORVA_PROGRAM_DIR", ".").toStdString()
            + "/korva-tool";
        programFolder_ = home_.AddFolder("C:/KORVA");
        ::setenv("KORVA_PROGRAM_DIR", programFolder_.c_str(), 1);
        std::string viewer = home_.AddFile("C:/BIN/viewer",
            FixtureFile().Content("#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > '"
                + home_.Root() + "/out.part'\nmv '" + home_.Root() + "/out.part' '" + home_.Root()
                + "/out'\n"));
        ::chmod(viewer.c_str(), 0755);
        home_.AddFolder("C:/WORK");
    }

    ToolRun Tool(const QStringList& args)
    {
        QProcess process;
        process.start(QString::fromStdString(tool_), args);
        ToolRun run;
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
            return run;
        run.status = process.exitCode();
        run.out = process.readAllStandardOutput().toStdString();
        run.err = process.readAllStandardError().toStdString();
        return run;
    }

    TempKorvaHome home_;
    std::string tool_;
    std::string programFolder_;
};

TEST_F(LaunchCommandTest, ADryRunPrintsWhatWouldStart)
{
    const ToolRun run = Tool(
        { "launch", "View|C:\\BIN\\VIEWER|-v##%F|C:\\WORK", "C:\\PIC\\CAT.BMP", "--dry-run" });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
        "command C:\\BIN\\VIEWER -v CAT.BMP\nprogram " + home_.Native("C:/BIN/viewer")
            + "\nargument -v\n" + "argument CAT.BMP\nfolder " + home_.Native("C:/WORK") + "\n");
    EXPECT_NE(::access((home_.Root() + "/out").c_str(), F_OK), 0) << "nothing was started";
}

// A native program starts in the file's folder and opens the file by its native name, so the name
// codes hand it the long name; a program typed as a native path is that path.
TEST_F(LaunchCommandTest, NameCodesHandNativeProgramsTheNativeNames)
{
    home_.AddDrive('D');
    home_.AddFile("D:/readme.txt");
    home_.AddFile("D:/メモ 第五版 final version.txt");
    const std::string viewer = home_.Native("C:/BIN/viewer");
    struct Case {
        std::string entry;
        std::string file;
        std::string arguments; // each followed by a line break
    } cases[] = {
        { "V|C:\\BIN\\VIEWER|-file##%F|D:", "D:\\README.TXT",
            "argument -file\nargument readme.txt\n" },
        { "V|" + viewer + "|%N##%E|D:", "D:\\README.TXT", "argument readme\nargument txt\n" },
        { "V|" + viewer + "|%F|D:",
            "D:\\" + platform::Utf8FromCp932(AliasOf("メモ 第五版 final version.txt")),
            "argument メモ 第五版 final version.txt\n" },
    };
    for (const Case& c : cases) {
        const ToolRun run = Tool({ "launch", QString::fromStdString(c.entry),
            QString::fromStdString(c.file), "--dry-run" });
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("\nprogram " + viewer + "\n" + c.arguments), std::string::npos)
            << c.entry << "\n"
            << run.out;
    }
}

TEST_F(LaunchCommandTest, WithoutDryRunItStartsTheProgram)
{
    const ToolRun run = Tool({ "launch", "View|C:\\BIN\\VIEWER|%P|C:\\WORK", "C:\\PIC\\CAT.BMP" });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("instance "), std::string::npos) << run.out;
    const std::string out = home_.Root() + "/out";
    for (int i = 0; i < 3000 && ::access(out.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), home_.Native("C:/WORK") + "\n" + home_.Native("C:/PIC/CAT.BMP") + "\n");
}

// The tool draws offscreen when the caller chose no platform, but the program it starts gets the
// caller's own environment: with the offscreen platform its window would be on no screen.
TEST_F(LaunchCommandTest, TheStartedProgramDoesNotInheritTheToolsOffscreenPlatform)
{
    const std::string out = home_.Root() + "/platform";
    const std::string probe = home_.AddFile("C:/BIN/probe",
        FixtureFile().Content("#!/bin/sh\necho \"${QT_QPA_PLATFORM-none}\" > '" + out
            + ".part'\nmv '" + out + ".part' '" + out + "'\n"));
    ::chmod(probe.c_str(), 0755);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(
        QString::fromStdString(tool_), { "launch", "Probe|C:\\BIN\\PROBE||", "C:\\X.BMP" });
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    for (int i = 0; i < 3000 && ::access(out.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::string platform;
    std::getline(in, platform);
    EXPECT_EQ(platform, "none");
}

TEST_F(LaunchCommandTest, AnEntryWithoutProgramIsRefused)
{
    // A desktop file whose Exec line is a bare field code names no program; neither it nor the
    // file becomes one.
    home_.AddDrive('D');
    home_.AddFile("D:/X.DESKTOP", FixtureFile().Content("[Desktop Entry]\nExec=%f\n"));
    home_.AddFile("D:/CAT.BMP");
    for (const char* entry : { "T|D:\\X.DESKTOP", "T||%P|", "T|||", "JustTitle" }) {
        const ToolRun run = Tool({ "launch", entry, "D:\\CAT.BMP", "--dry-run" });
        EXPECT_EQ(run.status, 1) << entry << run.out << run.err;
        EXPECT_EQ(run.out.find("program "), std::string::npos) << entry << run.out;
    }
    EXPECT_EQ(Tool({ "launch", "TITLE##ONLY", "--dry-run" }).status, 1);
    EXPECT_EQ(Tool({ "launch" }).status, 2);
}

TEST_F(LaunchCommandTest, GroupsPrintsNamesAndEntries)
{
    std::ofstream(home_.Native("C:/WINDOWS/KORVA.INI"), std::ios::binary)
        << "[Application]\r\nPG0001=Tools\r\nPG0002=\r\nPG0003=\x95\x5C\r\n";
    home_.AddFile("C:/KORVA/PG0001.LST",
        FixtureFile().Content("VIEW|C:\\BIN\\VIEWER\r\nEDIT|C:\\E.EXE|-a##%F|\r\n"));
    home_.AddFile("C:/KORVA/PG0003.LST", FixtureFile().Content("X|C:\\X.EXE\r\n"));
    const ToolRun run = Tool({ "groups" });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
        "PG0001 Tools\n\tVIEW|C:\\BIN\\VIEWER\n\tEDIT|C:\\E.EXE|-a##%F|\nPG0002 \nPG0003 "
        "表\n\tX|C:\\X.EXE\n");
}

} // namespace
