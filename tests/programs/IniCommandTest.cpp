// korva-tool ini, run as the program itself.
#include "support/TempKorvaHome.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

struct ToolRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs korva-tool COMMAND ARGS; with `fileSizeLimit`, under that limit (ulimit -f) in bytes.
ToolRun Tool(const char* command, const QStringList& args, rlim_t fileSizeLimit = RLIM_INFINITY)
{
    QString programs = QProcessEnvironment::systemEnvironment().value("KORVA_PROGRAM_DIR", ".");
    QProcess tool;
    tool.setChildProcessModifier([fileSizeLimit] {
        if (fileSizeLimit != RLIM_INFINITY) {
            rlimit limit { fileSizeLimit, fileSizeLimit };
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
    });
    tool.start(programs + "/korva-tool", QStringList { command } + args);
    ToolRun run;
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit) {
        run.err = (tool.program() + ": " + tool.errorString()).toUtf8();
        return run;
    }
    run.status = tool.exitCode();
    run.out = tool.readAllStandardOutput();
    run.err = tool.readAllStandardError();
    return run;
}

ToolRun Ini(const QStringList& args)
{
    return Tool("ini", args);
}

class IniCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // "ＭＳ ゴシック" in cp932; a Japanese section name "表示" (0x95 0x5C trail byte).
        std::ofstream(file.toStdString(), std::ios::binary)
            << "[Font1]\r\nFaceName=\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E\r\n"
               "Height = -16 \r\nEmpty=\r\n[\x95\x5C\x8E\xA6]\r\nK=v\r\n";
    }

    QTemporaryDir dir;
    QString file = dir.path() + "/KORVA.INI";
};

TEST_F(IniCommand, PrintsTheValueAsTheProfileReadsIt)
{
    struct {
        const char* section;
        const char* key;
        const char* out;
    } cases[] = {
        { "Font1", "FaceName", "ＭＳ ゴシック\n" },
        { "FONT1", "height", "-16\n" },
        { "Font1", "Empty", "\n" },
        { "表示", "K", "v\n" },
    };
    for (const auto& c : cases) {
        ToolRun run = Ini({ file, QString::fromUtf8(c.section), c.key });
        EXPECT_EQ(run.status, 0) << c.section << " " << c.key << ": " << run.err.toStdString();
        EXPECT_EQ(run.out, QByteArray(c.out)) << c.section << " " << c.key;
    }
}

TEST_F(IniCommand, AMissingKeyPrintsNothingAndBadArgumentsSayWhy)
{
    ToolRun missing = Ini({ file, "Font1", "Width" });
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.out.isEmpty());

    for (const QStringList& args :
        { QStringList {}, QStringList { file, "Font1" }, QStringList { file, "a", "b", "c" },
            QStringList { dir.path() + "/NONE.INI", "Font1", "Height" } }) {
        ToolRun bad = Ini(args);
        EXPECT_EQ(bad.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(bad.out.isEmpty());
        EXPECT_TRUE(bad.err.trimmed().split('\n').last().startsWith("ini: "))
            << bad.err.toStdString();
    }
}

std::string BytesOf(const QString& file)
{
    std::ifstream in(file.toStdString(), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST_F(IniCommand, AByteOrderMarkHidesNoSection)
{
    std::ofstream(file.toStdString(), std::ios::binary | std::ios::trunc)
        << "\xEF\xBB\xBF[Drives]\r\nD=3,/srv\r\n";
    ToolRun run = Ini({ file, "Drives", "D" });
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "3,/srv\n");
}

TEST_F(IniCommand, WriteStoresTheValueAndRefusesAReadOnlyFile)
{
    ToolRun written = Tool("ini-write", { file, "表示", "K", "ソ表" });
    EXPECT_EQ(written.status, 0) << written.err.toStdString();
    EXPECT_EQ(Ini({ file, "表示", "k" }).out, "ソ表\n");

    ASSERT_EQ(::chmod(file.toStdString().c_str(), 0444), 0);
    const std::string before = BytesOf(file);
    ToolRun refused = Tool("ini-write", { file, "Font1", "Height", "-20" });
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains("ini-write: ")) << refused.err.toStdString();
    EXPECT_EQ(BytesOf(file), before);
    EXPECT_EQ(Tool("ini-write", { file, "Font1", "Height" }).status, 2);
}

TEST_F(IniCommand, AWritePastTheFileSizeLimitFailsAndLeavesNoTemporaryFile)
{
    // The program is not ended by SIGXFSZ: the write fails, is cleaned up and is reported.
    const std::string before = BytesOf(file);
    ToolRun run = Tool("ini-write", { file, "Font1", "Long", QString(8192, 'x') }, 4096);
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_EQ(BytesOf(file), before);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path().toStdString()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { ".KORVA.INI.lock", "KORVA.INI" }));
}

// The DOS path the README gives names the settings file on its drive, in any letter case; a DOS
// path that no drive holds is refused, and no file named with a backslash is made where the tool
// runs.
TEST(IniDosPaths, ADosPathNamesTheFileOnItsDrive)
{
    TempKorvaHome home;
    ToolRun written
        = Tool("ini-write", { "C:\\WINDOWS\\KORVA.INI", "Directry", "CDSVPass", "C:\\S" });
    EXPECT_EQ(written.status, 0) << written.err.toStdString();
    EXPECT_NE(
        BytesOf(QString::fromStdString(home.Native("C:/WINDOWS/KORVA.INI"))).find("CDSVPass=C:\\S"),
        std::string::npos);
    EXPECT_EQ(Ini({ "c:\\windows\\korva.ini", "Directry", "CDSVPass" }).out, "C:\\S\n");

    for (const char* unmapped : { "Q:\\KORVA.INI", "Q:KORVA.INI" }) {
        ToolRun refused = Tool("ini-write", { unmapped, "A", "B", "C" });
        EXPECT_EQ(refused.status, 2) << unmapped;
        EXPECT_TRUE(refused.err.contains("ini-write: ")) << refused.err.toStdString();
        EXPECT_EQ(Ini({ unmapped, "A", "B" }).status, 2) << unmapped;
    }
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_EQ(entry.path().filename().string().find('\\'), std::string::npos) << entry.path();
}

} // namespace
