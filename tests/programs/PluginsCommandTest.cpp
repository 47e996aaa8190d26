// korva-tool plugins: the slots of the program folder's plug-ins, or of a folder given.
#include "support/KorvaToolRun.h"
#include "support/TempRuntimeFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// A runtime folder of its own keeps Qt's note about a missing one off stderr.
class PluginsCommand : public ::testing::Test {
protected:
    TempRuntimeFolder runtime_;
};

TEST_F(PluginsCommand, ListsTheShippedPluginsOfTheProgramFolder)
{
    const ToolRun run = RunTool({ "plugins" });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (const char* line : { "\tJPEG.PLG\t.JPG\n", "\tJPE.PLG\t.JPE\n", "\tGIF.PLG\t.GIF\n",
             "\tTIFF.PLG\t.TIF\n", "\tPNG.PLG\t.PNG\n", "\tWEBP.PLG\t.WEB\n" })
        EXPECT_NE(run.out.find(line), std::string::npos) << line << " in\n" << run.out;
    EXPECT_EQ(run.out.rfind("0\t", 0), 0u) << "slots are numbered from 0";
}

// The folder is a drive of the tool's own: a DOS path through the shared temporary folder could
// name another folder by the time the tool reads it, as parallel tests make and remove folders
// there whose 8.3 aliases share a stem.
class PluginsOfAFolder : public PluginsCommand {
protected:
    void Copy(const char* plugin, const std::string& asName) const
    {
        std::filesystem::copy_file(std::string(KORVA_TEST_PLUGIN_DIR) + "/" + plugin + ".plg",
            dir_.filePath(QString::fromStdString(asName)).toStdString());
    }

    // korva-tool plugins Q:\ with the folder as drive Q.
    ToolRun Run() const
    {
        QFile drives(dir_.filePath("drives.ini"));
        EXPECT_TRUE(drives.open(QIODevice::WriteOnly));
        drives.write(("[Drives]\nQ=3," + dir_.path().toStdString() + "\n").c_str());
        drives.close();
        QProcessEnvironment environment = ToolEnvironment();
        environment.insert("KORVA_HOME", dir_.path());
        return RunTool({ "plugins", "Q:\\" }, environment);
    }

    QTemporaryDir dir_;
};

TEST_F(PluginsOfAFolder, ShowsAFileThatIsNoPluginWithoutAnExtension)
{
    Copy("good-jpg", "GOOD.PLG");
    QFile text(dir_.filePath("TEXT.PLG"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no library");
    text.close();
    const ToolRun run = Run();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const bool goodFirst = run.out.rfind("0\tGOOD.PLG", 0) == 0;
    EXPECT_EQ(run.out,
        goodFirst ? "0\tGOOD.PLG\t.JPG\n1\tTEXT.PLG\t\n" : "0\tTEXT.PLG\t\n1\tGOOD.PLG\t.JPG\n");
}

TEST_F(PluginsOfAFolder, JoinsTheExtensionsOfSeveralPatterns)
{
    Copy("multi", "MULTI.PLG");
    const ToolRun run = Run();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "0\tMULTI.PLG\t.JPG;.XYZ;.JPEG\n");
}

TEST_F(PluginsCommand, RefusesMoreThanOneFolder)
{
    const ToolRun run = RunTool({ "plugins", "C:\\", "D:\\" });
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "usage: korva-tool plugins [DOSFOLDER]\n");
}

} // namespace
