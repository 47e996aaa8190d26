// korva-tool ls, run as the program itself over a temporary home.
#include "support/TempKorvaHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The program folder: KORVA_PROGRAM_DIR, else bin/ beside the tests/ folder of this program.
std::string ProgramFolder()
{
    if (const char* programs = std::getenv("KORVA_PROGRAM_DIR"))
        return programs;
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path().parent_path() / "bin").string();
}

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ToolRun Tool(const TempKorvaHome& home, const std::vector<std::string>& args)
{
    std::string command = Quoted(ProgramFolder() + "/korva-tool") + " ls";
    for (const std::string& arg : args)
        command += " " + Quoted(arg);
    const std::string errors = home.Root() + "/stderr.txt";
    command += " 2>" + Quoted(errors);
    ToolRun run;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            run.out.append(buffer, n);
        int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    // Qt may add its own notes about the environment; the command's message is the last line.
    run.err = text.str();
    return run;
}

class LsCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        home.AddDrive('D');
        platform::DosDateTime day { 2003, 7, 9, 14, 5, 0 };
        FixtureFile file;
        file.modified = day;
        file.size = 1234;
        home.AddFile("D:/WORK/KORVA.BMP", file);
        file.size = 99;
        home.AddFile("D:/WORK/画像.jpg", file);
        home.AddFolder("D:/WORK/SUB", day);
        home.AddFolder("D:/WORK", day);
    }

    TempKorvaHome home;
};

TEST_F(LsCommand, PrintsTheListLinesAsUtf8)
{
    ToolRun run = Tool(home, { "D:\\WORK", "*.*", "2" });
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);)
        got.push_back(line);
    ASSERT_EQ(got.size(), 4u) << run.out;
    EXPECT_EQ(got[0].substr(0, 9), "D____:.. ");
    EXPECT_EQ(got[1], "D____:SUB                    03-07-09 14:05");
    EXPECT_EQ(got[2], "____A:画像     .JPG       99 03-07-09 14:05");
    EXPECT_EQ(got[3], "____A:KORVA    .BMP     1234 03-07-09 14:05");

    run = Tool(home, { "d:/work", "*.BMP" });
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("KORVA    .BMP"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(".JPG"), std::string::npos) << run.out;

    run = Tool(home, { "D:" });
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "D____:WORK                   03-07-09 14:05\n");
}

// The name and extension columns of each line, without the blanks after them: the text between
// the attribute field and the 24 ASCII columns of size, date and time.
std::vector<std::string> Names(const std::string& out)
{
    std::istringstream lines(out);
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);) {
        std::string name = line.size() > 30 ? line.substr(6, line.size() - 30) : line;
        name.erase(name.find_last_not_of(' ') + 1);
        names.push_back(name);
    }
    return names;
}

TEST_F(LsCommand, DoubleByteNamesSortByBothBytesAndMatchTheirMasks)
{
    // サ is 83 54, タ 83 5E, ソ 83 5C and 表 95 5C in cp932.
    for (const char* name : { "K/タ.TXT", "K/サ.TXT", "K/ソ.TXT", "K/表.BMP" })
        home.AddFile(std::string("D:/") + name);
    home.AddFolder("D:/K/タ");
    home.AddFolder("D:/K/サ");
    struct Case {
        std::string mask;
        std::string mode;
        std::vector<std::string> names;
    } cases[] = {
        { "*.*", "1",
            { "..", "サ", "タ", "サ       .TXT", "ソ       .TXT", "タ       .TXT",
                "表       .BMP" } },
        { "ソ*.*", "0", { "..", "サ", "タ", "ソ       .TXT" } },
        { "表.BMP", "0", { "..", "サ", "タ", "表       .BMP" } },
    };
    for (const Case& c : cases) {
        ToolRun run = Tool(home, { "D:\\K", c.mask, c.mode });
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Names(run.out), c.names) << c.mask << "\n" << run.out;
    }
}

TEST_F(LsCommand, BadArgumentsExitTwoWithAMessage)
{
    const std::vector<std::string> cases[] = {
        {},
        { "D:\\WORK", "*.*", "1", "extra" },
        { "D:\\WORK", "*.*", "4" },
        { "D:\\WORK", "*.*", "x" },
        { "D:\\WORK", "*.*", "-1" },
        { "D:\\WORK", "" },
        { "D:\\NOPE" },
        { "D:\\WORK\\KORVA.BMP" },
        { "Q:\\" },
        { "WORK" },
    };
    for (const std::vector<std::string>& args : cases) {
        ToolRun run = Tool(home, args);
        std::string shown = testing::PrintToString(args);
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_EQ(run.out, "") << shown;
        EXPECT_NE(run.err.find("korva-tool ls: "), std::string::npos) << shown << run.err;
    }
}

} // namespace
