// Program entries: the encoding, the splitting, the command line that Launch builds for a file,
// the working folder it enters, and the starts it makes (recorded, not run).
#include "launcher/ProgramEntry.h"
#include "platform/DosFs.h"
#include "platform/ProgramStart.h"
#include "platform/Text.h"
#include "support/TempKorvaHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(ReplaceAllTest, ReplacesEveryOccurrence)
{
    const struct {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* result;
    } cases[] = {
        { "A##B##C", "##", " ", "A B C" },
        { "A B", " ", "##", "A##B" },
        { "A B C", " ", "", "ABC" },
        { "  ", " ", "##", "####" },
        { "###", "##", " ", " #" },
        { "", " ", "##", "" },
        { "ABC", "", "X", "ABC" }, // an empty pattern replaces nothing
        { "A B", " ", " ", "A B" }, // a replacement holding its pattern still ends
        { "A.B", ".", "..", "A..B" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceAll(c.text, c.pattern, c.replacement), c.result)
            << c.text << " / " << c.pattern;
}

TEST(ReplaceAllTest, StepsOverDoubleByteCharacters)
{
    // "＃" is 0x81 0x94: its trail byte followed by "#" is no "##"; the ideographic blank
    // (0x81 0x40) is no blank.
    const std::string text = "\x81\x94#";
    EXPECT_EQ(ReplaceAll(text, "##", " "), text);
    EXPECT_EQ(ReplaceAll("\x81\x40 A", " ", "##"), "\x81\x40##A");
}

TEST(EncodeEntryTest, BlanksOfTitleAndParametersBecomeCodesAndOthersGo)
{
    const struct {
        const char* title;
        const char* program;
        const char* parameters;
        const char* folder;
        const char* entry;
    } cases[] = {
        { "My Tool", "C:\\MY TOOLS\\T.EXE", "-a %F", "", "My##Tool|C:\\MYTOOLS\\T.EXE|-a##%F|" },
        { "", "", "", "", "|||" },
        { "BMP##Viewer", "C:\\BV\\BV.EXE", "", "C:\\BV", "BMP##Viewer|C:\\BV\\BV.EXE||C:\\BV" },
        { " A ", "XX", "  ", "D: ", "##A##|XX|####|D:" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeEntry(c.title, c.program, c.parameters, c.folder), c.entry) << c.entry;
        EXPECT_EQ(DecodeEntry(c.entry).program, ReplaceAll(c.program, " ", "")) << c.entry;
    }
}

TEST(DecodeEntryTest, SplitsIntoFourFields)
{
    const struct {
        const char* entry;
        EntryFields stored;
        EntryFields decoded;
    } cases[] = {
        { "My##Tool|C:\\T.EXE|-a##%F|C:\\W", { "My##Tool", "C:\\T.EXE", "-a##%F", "C:\\W" },
            { "My Tool", "C:\\T.EXE", "-a %F", "C:\\W" } },
        { "VIEW|C:\\V\\VIEW.EXE", { "VIEW", "C:\\V\\VIEW.EXE", "", "" },
            { "VIEW", "C:\\V\\VIEW.EXE", "", "" } },
        { "ALL TITLE", { "ALL TITLE", "", "", "" }, { "ALL TITLE", "", "", "" } },
        { "A|B|C|D|E|F", { "A", "B", "C", "D" }, { "A", "B", "C", "D" } },
        { "", {}, {} },
        // "ポ" is 0x83 0x7C in cp932: its trail byte is "|" and splits nothing.
        { "\x83\x7C|P", { "\x83\x7C", "P", "", "" }, { "\x83\x7C", "P", "", "" } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitEntry(c.entry), c.stored) << c.entry;
        EXPECT_EQ(DecodeEntry(c.entry), c.decoded) << c.entry;
    }
}

TEST(ProgramPathTest, EntriesOfDroppedProgramsAndWhatCountsAsOne)
{
    EXPECT_EQ(EntryOfProgramPath("C:\\TOOLS\\VIEW.EXE"), "VIEW|C:\\TOOLS\\VIEW.EXE");
    EXPECT_EQ(EntryOfProgramPath("C:\\TOOLS\\MAKE"), "MAKE|C:\\TOOLS\\MAKE");
    EXPECT_EQ(EntryOfProgramPath("C:\\A.B\\RUN.BAT"), "RUN|C:\\A.B\\RUN.BAT");

    TempKorvaHome home;
    home.AddDrive('D');
    ::chmod(home.AddFile("D:/bin/tool", FixtureFile().Content("#!/bin/sh\n")).c_str(), 0755);
    home.AddFile("D:/pics/A.BMP");
    const struct {
        const char* path;
        bool program;
    } cases[] = {
        { "C:\\TOOLS\\VIEW.EXE", true }, { "C:\\X.PIF", true }, { "C:\\X.BAT", true },
        { "C:\\X.COM", true }, { "C:\\X.COM\\A.TXT", true }, // anywhere in the path
        { "C:\\x.exe", false }, // upper case only
        { "D:\\PICS\\A.BMP", false }, { "D:\\BIN\\TOOL", true }, // a native program
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsProgramPath(c.path), c.program) << c.path;
}

TEST(PlanLaunchTest, CommandLinesForFiles)
{
    const struct {
        const char* entry;
        const char* path;
        const char* line;
    } cases[] = {
        { "BMP##Viewer|C:\\BV\\BV.EXE|-v##%F|C:\\BV", "C:\\PIC\\CAT.BMP",
            "C:\\BV\\BV.EXE -v CAT.BMP" },
        { "T|P.EXE|%F##%F", "C:\\X\\A.BMP", "P.EXE A.BMP %F" },
        { "T|P.EXE|%N.%E##%P", "C:\\X\\A.BMP", "P.EXE A.BMP C:\\X\\A.BMP" },
        { "T|P.EXE|%F/%N/%E", "C:\\X\\README", "P.EXE README//" },
        { "T|P.EXE|%f##%n", "C:\\X\\A.BMP", "P.EXE %f %n" }, // exact case only
        { "T|P.EXE|%N", "C:\\X\\A.B.C", "P.EXE A.B" }, // the last dot divides
        // No backslash: the name is empty, and so are the parameters, which then become the path.
        { "T|P.EXE|%F", "A.BMP", "P.EXE A.BMP" },
        { "T|P.EXE", "C:\\X\\A.BMP", "P.EXE C:\\X\\A.BMP" },
        { "T|P.EXE|-x", "", "P.EXE -x" },
        { "T|P.EXE|%F", "", "P.EXE %F" }, // no file: no placeholders replaced
        { "T|P.EXE", "", "P.EXE " },
        { "T|XX", "C:\\X\\RUN.BAT", "C:\\X\\RUN.BAT C:\\X\\RUN.BAT" },
        // An entry without a program starts nothing, never the file itself.
        { "T|XX|-q", "", "" },
        { "ALL##TITLE", "", "" },
        { "ALL##TITLE", "C:\\A.BMP", "" },
        { "T||%P|", "C:\\A.BMP", "" },
        { "T|||", "C:\\A.BMP", "" },
        // Fields that held a "|" ran into each other: the entry is no longer what was stored.
        { "Viewer|Z:\\BIN\\SH|-c##x|C:\\BV.EXE|-v|C:", "C:\\A.BMP", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlanLaunch(c.entry, c.path).commandLine, c.line) << c.entry << " / " << c.path;
    EXPECT_EQ(PlanLaunch("T|P|Q|D:", "").workingFolder, "D:");
}

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        drive_d_ = home_.AddDrive('D');
        home_.AddFolder("D:/BV");
        home_.AddFolder("D:/OTHER");
        viewer_ = home_.AddFile("D:/BV/BV.EXE", FixtureFile().Content("#!/bin/sh\n"));
        ::chmod(viewer_.c_str(), 0755);
    }

    TempKorvaHome home_;
    std::string drive_d_;
    std::string viewer_;
};

TEST_F(LaunchTest, StartsTheCommandLineInTheWorkingFolder)
{
    platform::ScopedProgramStartRecorder recorder;
    EXPECT_EQ(Launch("BMP##Viewer|D:\\BV\\BV.EXE|-v##%F|D:\\BV", "D:\\PIC\\CAT.BMP"), 32u);
    ASSERT_EQ(recorder.Commands().size(), 1u);
    EXPECT_EQ(recorder.Lines()[0], "D:\\BV\\BV.EXE -v CAT.BMP");
    EXPECT_EQ(recorder.Commands()[0],
        (platform::ProgramCommand { viewer_, { "-v", "CAT.BMP" }, drive_d_ + "/BV" }));
    // The working folder stays current after the start.
    std::string folder;
    EXPECT_EQ(platform::GetCurrentDrive(), 4);
    ASSERT_EQ(platform::GetCurrentFolder(0, folder), 0);
    EXPECT_EQ(folder, "D:\\BV");
}

TEST_F(LaunchTest, ABareDriveEntersItsRoot)
{
    ASSERT_EQ(platform::SetCurrentDrive(4), 0);
    ASSERT_EQ(platform::SetCurrentFolder("D:\\OTHER"), 0);
    ASSERT_EQ(platform::SetCurrentDrive(3), 0);
    platform::ScopedProgramStartRecorder recorder;
    Launch("T|D:\\BV\\BV.EXE||d:", "");
    std::string folder;
    EXPECT_EQ(platform::GetCurrentDrive(), 4);
    ASSERT_EQ(platform::GetCurrentFolder(0, folder), 0);
    EXPECT_EQ(folder, "D:\\");
    ASSERT_EQ(recorder.Commands().size(), 1u);
    EXPECT_EQ(recorder.Commands()[0].folder, drive_d_);
}

TEST_F(LaunchTest, AnEmptyOrMissingWorkingFolderLeavesTheCurrentOne)
{
    ASSERT_EQ(platform::SetCurrentDrive(4), 0);
    ASSERT_EQ(platform::SetCurrentFolder("D:\\OTHER"), 0);
    platform::ScopedProgramStartRecorder recorder;
    Launch("T|D:\\BV\\BV.EXE", "");
    Launch("T|D:\\BV\\BV.EXE||D:\\MISSING", "");
    Launch("T|D:\\BV\\BV.EXE||Q:\\", "");
    ASSERT_EQ(recorder.Commands().size(), 3u);
    for (const platform::ProgramCommand& command : recorder.Commands())
        EXPECT_EQ(command.folder, drive_d_ + "/OTHER");
}

TEST_F(LaunchTest, AnEntryWithoutProgramFailsQuietly)
{
    platform::ScopedProgramStartRecorder recorder;
    EXPECT_LT(Launch("ALL##TITLE", ""), platform::kFirstInstance);
    EXPECT_LT(Launch("T|XX", ""), platform::kFirstInstance);
    EXPECT_LT(Launch("T||%P|", "D:\\BV\\BV.EXE"), platform::kFirstInstance);
    EXPECT_TRUE(recorder.Commands().empty());
    EXPECT_TRUE(recorder.Lines().empty()) << "nothing was even tried";
}

} // namespace
