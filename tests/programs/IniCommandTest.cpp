// korva-tool ini, run as the program itself.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun Ini(const QStringList& args)
{
    QString programs = QProcessEnvironment::systemEnvironment().value("KORVA_PROGRAM_DIR", ".");
    QProcess tool;
    tool.start(programs + "/korva-tool", QStringList { "ini" } + args);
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

} // namespace
