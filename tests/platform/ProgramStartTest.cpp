// Program start: splitting and resolving command lines on a temporary drive table, the recorder
// seam, and real starts of small programs that the tests write.
#include "platform/ProgramStart.h"
#include "platform/DosFs.h"
#include "platform/Text.h"
#include "support/AliasOf.h"
#include "support/TempKorvaHome.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using platform::ProgramCommand;
using platform::ResolveCommandLine;
using platform::StartProgram;

namespace {

using Words = std::vector<std::string>;

std::string ReadNative(const std::string& native)
{
    std::ifstream in(native, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A program made by the test: a script that writes its current folder and then its arguments,
// one a line, to `output`.
std::string AddArgumentWriter(
    TempKorvaHome& home, const std::string& fixturePath, const std::string& output)
{
    std::string native = home.AddFile(fixturePath,
        FixtureFile().Content("#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > '"
            + output + ".part'\nmv '" + output + ".part' '" + output + "'\n"));
    ::chmod(native.c_str(), 0755);
    return native;
}

std::string AddExecutable(TempKorvaHome& home, const std::string& fixturePath)
{
    std::string native = home.AddFile(fixturePath, FixtureFile().Content("#!/bin/sh\nexit 0\n"));
    ::chmod(native.c_str(), 0755);
    return native;
}

// Waits up to thirty seconds (a loaded machine starts programs slowly) for a file that a started
// program writes.
bool WaitForFile(const std::string& native)
{
    for (int i = 0; i < 3000; ++i) {
        if (::access(native.c_str(), F_OK) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Sets PATH for one test and puts the old value back.
class ScopedPath {
public:
    explicit ScopedPath(const std::string& value)
    {
        if (const char* old = std::getenv("PATH"))
            saved_ = old;
        ::setenv("PATH", value.c_str(), 1);
    }
    ~ScopedPath() { ::setenv("PATH", saved_.c_str(), 1); }

private:
    std::string saved_;
};

class ProgramStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        drive_d_ = home_.AddDrive('D');
        programFolder_ = home_.AddFolder("C:/KORVA");
        ::setenv("KORVA_PROGRAM_DIR", programFolder_.c_str(), 1);
    }

    TempKorvaHome home_;
    std::string drive_d_;
    std::string programFolder_;
};

TEST(SplitCommandLineTest, BlanksSeparateAndQuotesGroup)
{
    struct Case {
        const char* line;
        Words words;
    } cases[] = {
        { "", {} },
        { "   ", {} },
        { "C:\\BV\\BV.EXE -v CAT.BMP", { "C:\\BV\\BV.EXE", "-v", "CAT.BMP" } },
        { "  A   B\tC ", { "A", "B", "C" } },
        { "VIEW \"D:\\MY PICS\\A.BMP\" -x", { "VIEW", "D:\\MY PICS\\A.BMP", "-x" } },
        { "VIEW a\"b c\"d", { "VIEW", "ab cd" } },
        { "VIEW \"\" X", { "VIEW", "", "X" } },
        { "VIEW \"open", { "VIEW", "open" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::SplitCommandLine(c.line), c.words) << "line: " << c.line;
}

TEST(SplitCommandLineTest, DoubleByteCharactersStayWhole)
{
    // "表" is 0x95 0x5C in cp932: its trail byte is "\", and it must not split or end anything.
    std::string hyou = platform::Cp932FromUtf8("表");
    Words words = platform::SplitCommandLine("V D:\\" + hyou + "\\A.BMP");
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[1], "D:\\" + hyou + "\\A.BMP");
}

TEST_F(ProgramStartTest, DosPathsResolveToNativeFilesAndArgumentsToNativePaths)
{
    std::string viewer = AddExecutable(home_, "D:/Tools/Viewer.exe");
    home_.AddFile("D:/Pics/Long Name.bmp");
    std::optional<ProgramCommand> command = ResolveCommandLine(
        "D:\\TOOLS\\VIEWER.EXE -v D:\\PICS\\" + AliasOf("Long Name.bmp") + " CAT.BMP", drive_d_);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->program, viewer);
    EXPECT_EQ(command->arguments, (Words { "-v", drive_d_ + "/Pics/Long Name.bmp", "CAT.BMP" }));
    EXPECT_EQ(command->folder, drive_d_);
}

TEST_F(ProgramStartTest, ArgumentsOnUnmappedDrivesAndRelativePathsStayAsTheyAre)
{
    AddExecutable(home_, "D:/V.EXE");
    std::optional<ProgramCommand> command
        = ResolveCommandLine("D:\\V.EXE Q:\\A.BMP PICS\\A.BMP D:", drive_d_);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->arguments, (Words { "Q:\\A.BMP", "PICS\\A.BMP", "D:" }));
}

TEST_F(ProgramStartTest, ArgumentsAreConvertedToUtf8)
{
    AddExecutable(home_, "D:/V.EXE");
    std::optional<ProgramCommand> command
        = ResolveCommandLine("D:\\V.EXE " + platform::Cp932FromUtf8("画像"), drive_d_);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->arguments, (Words { "画像" }));
}

TEST_F(ProgramStartTest, OurOwnExeNamesResolveToTheProgramsInTheProgramFolder)
{
    std::string tavren = AddExecutable(home_, "C:/KORVA/tavren");
    std::string write = AddExecutable(home_, "C:/KORVA/write");
    struct Case {
        const char* line;
        std::string program;
    } cases[] = {
        { "TAVREN.EXE 1234", tavren },
        { "tavren.exe 1234", tavren },
        { "C:\\KORVA\\TAVREN.EXE 1234", tavren },
        { "D:\\ELSEWHERE\\TAVREN.EXE 1234", tavren },
        { "C:\\WINDOWS\\write.exe 1234", write },
    };
    for (const Case& c : cases) {
        std::optional<ProgramCommand> command = ResolveCommandLine(c.line, drive_d_);
        ASSERT_TRUE(command) << c.line;
        EXPECT_EQ(command->program, c.program) << c.line;
        EXPECT_EQ(command->arguments, (Words { "1234" })) << c.line;
    }
}

TEST_F(ProgramStartTest, AnExistingDosFileIsTakenBeforeOurOwnProgramOfThatName)
{
    AddExecutable(home_, "C:/KORVA/tavren");
    std::string theirs = AddExecutable(home_, "D:/TAVREN.EXE");
    std::optional<ProgramCommand> command = ResolveCommandLine("D:\\TAVREN.EXE", drive_d_);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->program, theirs);
}

TEST_F(ProgramStartTest, BareNamesAreLookedUpOnPath)
{
    std::string bin = home_.AddFolder("C:/bin");
    std::string viewer = AddExecutable(home_, "C:/bin/viewer");
    home_.AddFile("C:/bin/plain"); // not executable
    ScopedPath path("/nonexistent:" + bin);
    struct Case {
        const char* line;
        std::optional<std::string> program;
    } cases[] = {
        { "viewer a", viewer },
        { "VIEWER a", viewer }, // DOS names are upper case, native programs lower case
        { "plain a", std::nullopt },
        { "missing a", std::nullopt },
    };
    for (const Case& c : cases) {
        std::optional<ProgramCommand> command = ResolveCommandLine(c.line, drive_d_);
        ASSERT_EQ(command.has_value(), c.program.has_value()) << c.line;
        if (command) {
            EXPECT_EQ(command->program, *c.program) << c.line;
        }
    }
}

TEST_F(ProgramStartTest, CommandComIsTheUsersTerminal)
{
    struct Case {
        const char* what;
        std::vector<const char*> onPath;
        const char* terminalVariable; // nullptr: unset
        const char* expected; // nullptr: no terminal
    };
    const Case cases[] = {
        { "the system's choice first", { "x-terminal-emulator", "foot", "xterm" }, "foot",
            "x-terminal-emulator" },
        { "then the user's by name", { "foot", "xterm" }, "foot", "foot" },
        { "or by path", { "xterm" }, "PATHOF:mine", "mine" },
        { "a user's terminal that is not there is passed over", { "xterm" }, "missing", "xterm" },
        { "then a common one on PATH", { "konsole", "xterm" }, nullptr, "konsole" },
        { "none at all", {}, nullptr, nullptr },
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string folder = "C:/bin" + std::to_string(n++);
        const std::string bin = home_.AddFolder(folder);
        for (const char* name : c.onPath)
            AddExecutable(home_, folder + "/" + name);
        const std::string mine = AddExecutable(home_, folder + "/other/mine");
        ScopedPath path(bin);
        const std::string variable = c.terminalVariable ? c.terminalVariable : "";
        if (!c.terminalVariable)
            ::unsetenv("TERMINAL");
        else if (variable.starts_with("PATHOF:"))
            ::setenv("TERMINAL", mine.c_str(), 1);
        else
            ::setenv("TERMINAL", c.terminalVariable, 1);
        std::optional<ProgramCommand> command
            = ResolveCommandLine("C:\\DOS\\COMMAND.COM", drive_d_);
        ASSERT_EQ(command.has_value(), c.expected != nullptr) << c.what;
        if (command) {
            const std::string expected
                = std::string(c.expected) == "mine" ? mine : bin + "/" + c.expected;
            EXPECT_EQ(command->program, expected) << c.what;
            EXPECT_TRUE(command->arguments.empty()) << c.what;
        }
    }
    ::unsetenv("TERMINAL");
}

TEST_F(ProgramStartTest, ADesktopFileStartsTheProgramOfItsExecLine)
{
    std::string bin = home_.AddFolder("C:/bin");
    std::string viewer = AddExecutable(home_, "C:/bin/viewer");
    ScopedPath path(bin);
    home_.AddFile("D:/Apps/viewer.desktop",
        FixtureFile().Content(
            "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer --new \"two words\" %F "
            "%i\nIcon=viewer\n"
            "[Desktop Action X]\nExec=other\n"));
    std::optional<ProgramCommand> command
        = ResolveCommandLine("D:\\APPS\\" + AliasOf("viewer.desktop") + " D:\\A.BMP", drive_d_);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->program, viewer);
    EXPECT_EQ(command->arguments, (Words { "--new", "two words", drive_d_ + "/A.BMP" }));
}

// An entry that asks for a terminal runs in the user's; one with a Path starts there.
TEST_F(ProgramStartTest, ADesktopFileChoosesItsTerminalAndFolder)
{
    std::string bin = home_.AddFolder("C:/bin");
    std::string viewer = AddExecutable(home_, "C:/bin/viewer");
    std::string terminal = AddExecutable(home_, "C:/bin/x-terminal-emulator");
    ScopedPath path(bin);
    const std::string folder = home_.AddFolder("D:/Work");
    home_.AddFile("D:/t.desktop",
        FixtureFile().Content(
            "[Desktop Entry]\nType=Application\nExec=viewer %f\nTerminal=true\nPath=" + folder
            + "\n"));
    std::optional<ProgramCommand> command
        = ResolveCommandLine("D:\\" + AliasOf("t.desktop") + " D:\\A.BMP", drive_d_);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->program, terminal);
    EXPECT_EQ(command->arguments, (Words { "-e", viewer, drive_d_ + "/A.BMP" }));
    EXPECT_EQ(command->folder, folder);
}

TEST_F(ProgramStartTest, NativeProgramsAreExecutableFilesAndDesktopFilesWithAnExecLine)
{
    AddExecutable(home_, "D:/tool");
    home_.AddFile("D:/notes.txt");
    home_.AddFile("D:/good.desktop",
        FixtureFile().Content("[Desktop Entry]\nType=Application\nExec=sh %f\n"));
    home_.AddFile("D:/bad.desktop", FixtureFile().Content("[Desktop Entry]\nName=No program\n"));
    home_.AddFolder("D:/folder");
    struct Case {
        std::string path;
        bool program;
    } cases[] = {
        { "D:\\TOOL", true },
        { "D:\\NOTES.TXT", false },
        { "D:\\" + AliasOf("good.desktop"), true },
        { "D:\\" + AliasOf("bad.desktop"), false },
        { "D:\\FOLDER", false },
        { "D:\\MISSING", false },
        { "Q:\\TOOL", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::IsNativeProgram(c.path), c.program) << c.path;
}

TEST_F(ProgramStartTest, TheDefaultFolderIsTheCurrentFolder)
{
    AddExecutable(home_, "D:/V.EXE");
    home_.AddFolder("D:/WORK");
    ASSERT_EQ(platform::SetCurrentDrive(4), 0);
    ASSERT_EQ(platform::SetCurrentFolder("D:\\WORK"), 0);
    std::optional<ProgramCommand> command = ResolveCommandLine("D:\\V.EXE");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->folder, drive_d_ + "/WORK");
}

TEST_F(ProgramStartTest, TheRecorderRecordsResolvedStartsAndHandsOutInstances)
{
    std::string v = AddExecutable(home_, "D:/V.EXE");
    std::string output = home_.Root() + "/never";
    platform::ScopedProgramStartRecorder recorder;
    EXPECT_EQ(StartProgram("D:\\V.EXE A", drive_d_), 32u);
    EXPECT_EQ(StartProgram(" A"), platform::kStartFileNotFound);
    EXPECT_EQ(StartProgram("D:\\V.EXE B", drive_d_), 33u);
    EXPECT_EQ(recorder.Lines(), (Words { "D:\\V.EXE A", " A", "D:\\V.EXE B" }));
    ASSERT_EQ(recorder.Commands().size(), 2u);
    EXPECT_EQ(recorder.Commands()[1], (ProgramCommand { v, { "B" }, drive_d_ }));
    EXPECT_FALSE(platform::ProcessOfInstance(32));
}

TEST_F(ProgramStartTest, AStartedProgramGetsItsArgumentsAndFolderAndIsReaped)
{
    std::string output = home_.Root() + "/arguments.txt";
    AddArgumentWriter(home_, "D:/Tools/writer", output);
    std::string work = home_.AddFolder("D:/Work Folder");
    home_.AddFile("D:/Pics/A.BMP");
    unsigned instance = StartProgram("D:\\TOOLS\\WRITER \"two words\" D:\\PICS\\A.BMP %F", work);
    ASSERT_GE(instance, platform::kFirstInstance);
    ASSERT_TRUE(WaitForFile(output));
    EXPECT_EQ(ReadNative(output), work + "\ntwo words\n" + drive_d_ + "/Pics/A.BMP\n%F\n");

    // Once the program has ended, its instance has no process and no zombie is left.
    std::optional<pid_t> pid;
    for (int i = 0; i < 3000; ++i) {
        if (!(pid = platform::ProcessOfInstance(instance)))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(pid);
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(ProgramStartTest, FailedStartsGiveErrorsBelow32)
{
    home_.AddFile("D:/PLAIN.EXE"); // not executable
    AddExecutable(home_, "D:/V.EXE");
    struct Case {
        const char* line;
        std::string folder;
        unsigned error;
    } cases[] = {
        { "", drive_d_, platform::kStartFileNotFound },
        { "D:\\MISSING.EXE", drive_d_, platform::kStartFileNotFound },
        { "Q:\\V.EXE", drive_d_, platform::kStartFileNotFound },
        { "D:\\PLAIN.EXE", drive_d_, platform::kStartAccessDenied },
        { "D:\\V.EXE", drive_d_ + "/missing", platform::kStartPathNotFound },
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartProgram(c.line, c.folder), c.error) << c.line;
}

} // namespace
