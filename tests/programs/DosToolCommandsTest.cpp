// korva-tool drives, native, dos, kind and manual, run as the developer runs them.
#include "platform/Text.h"
#include "support/AliasOf.h"
#include "support/KorvaToolRun.h"
#include "support/TempKorvaHome.h"

#include <QProcess>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

namespace {

TEST(DosToolCommands, DrivesListsTheTable)
{
    TempKorvaHome home;
    std::string d = home.AddDrive('D', 4);
    home.MapDrive('E', home.Root() + "/absent", 2);
    ToolRun run = RunTool({ "drives" });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
        "C: 3 " + home.Root() + "/drive_c\nD: 4 " + d + "\nE: 2 " + home.Root()
            + "/absent (not ready)\n");
    EXPECT_EQ(RunTool({ "drives", "extra" }).exitCode, 2);
}

TEST(DosToolCommands, NativeAndDosTranslatePaths)
{
    TempKorvaHome home;
    home.AddDrive('D');
    std::string file = home.AddFile("D:/写真 Folder/Long Name.jpeg");
    ToolRun dos = RunTool({ "dos", QString::fromStdString(file) });
    EXPECT_EQ(dos.exitCode, 0) << dos.err;
    // Another process makes the same aliases; printed as UTF-8.
    const std::string alias = "D:\\" + AliasOf("写真 Folder") + "\\" + AliasOf("Long Name.jpeg");
    EXPECT_EQ(dos.out, platform::Utf8FromCp932(alias) + "\n");
    ToolRun native
        = RunTool({ "native", QString::fromStdString(platform::Utf8FromCp932(alias)).toLower() });
    EXPECT_EQ(native.exitCode, 0) << native.err;
    EXPECT_EQ(native.out, file + "\n");

    struct Case {
        QStringList args;
    } failures[] = {
        { { "native" } },
        { { "native", "Q:\\X" } },
        { { "native", "D:\\NOSUCH.TXT" } },
        { { "dos", QString::fromStdString(home.Root() + "/absent") } },
        { { "dos", "/proc" } }, // no drive holds it
        { { "dos", "a", "b" } },
    };
    for (const Case& c : failures) {
        ToolRun run = RunTool(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.out.empty());
        // One line of our own (Qt may add a note about its runtime folder).
        std::string own;
        std::istringstream lines(run.err);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("QStandardPaths:", 0) != 0)
                own += line + "\n";
        }
        EXPECT_EQ(std::count(own.begin(), own.end(), '\n'), 1) << run.err;
        EXPECT_EQ(own.rfind("korva-tool ", 0), 0u) << run.err;
    }
}

// A file's kind comes from its native extension, which its 8.3 alias cuts to three letters.
TEST(DosToolCommands, KindTellsAFilesKindByItsNativeExtension)
{
    TempKorvaHome home;
    home.AddDrive('D');
    std::string expected;
    for (const auto& [name, kind] : { std::pair { "clip.webm", 3 }, std::pair { "photo.webp", 2 },
             std::pair { "x.bmpx", 0 }, std::pair { "CAT.BMP", 1 } }) {
        home.AddFile(std::string("D:/K/") + name);
        expected += std::to_string(kind) + "\tD:\\K\\" + AliasOf(name) + "\n";
    }
    QStringList args = { "kind" };
    for (const char* name : { "clip.webm", "photo.webp", "x.bmpx", "CAT.BMP" })
        args << QString::fromStdString("D:\\K\\" + AliasOf(name));
    ToolRun run = RunTool(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, expected);

    ToolRun missing = RunTool({ "kind", "D:\\K\\GONE.AVI" });
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.out.empty());
    EXPECT_NE(missing.err.find("no such file: D:\\K\\GONE.AVI"), std::string::npos) << missing.err;
    EXPECT_EQ(RunTool({ "kind" }).exitCode, 2);
}

TEST(DosToolCommands, ManualNamesTheCommandLineTheViewerAndTheFile)
{
    TempKorvaHome home;
    // The program folder as drive P:, the way the drive table may hold it.
    const std::string folder = std::getenv("KORVA_PROGRAM_DIR");
    home.MapDrive('P', folder, 3);
    ToolRun run = RunTool({ "manual", "1", "--dry-run" });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
        "command: C:\\WINDOWS\\write.exe P:\\ﾊｼﾞﾒﾆ.txt\nprogram: " + folder
            + "/write\nfile: " + folder + "/ﾊｼﾞﾒﾆ.txt\n");
    for (const QStringList& bad :
        { QStringList { "manual", "9", "--dry-run" }, QStringList { "manual", "x" },
            QStringList { "manual" }, QStringList { "manual", "1", "--now" } })
        EXPECT_EQ(RunTool(bad).exitCode, 2) << bad.join(' ').toStdString();
}

} // namespace
