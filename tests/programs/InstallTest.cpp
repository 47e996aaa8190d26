// The install rule, run as a user runs it: cmake --install into a temporary prefix, then the
// installed korva started from PREFIX/bin as the desktop starts it.
#include "platform/Text.h"
#include "support/TempKorvaHome.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool RunToEnd(const QString& program, const QStringList& args, std::string& output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    const bool finished = process.waitForFinished(120000);
    output = process.readAll().toStdString();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prefix_.isValid());
        std::string output;
        ASSERT_TRUE(RunToEnd(QStringLiteral(KORVA_CMAKE_COMMAND),
            { "--install", KORVA_BUILD_TREE, "--prefix", prefix_.path() }, output))
            << output;
    }

    fs::path Prefix() const { return prefix_.path().toStdString(); }

    QTemporaryDir prefix_;
};

TEST_F(InstallTest, ThePrefixHoldsTheProgramFolderTheCommandTheEntryAndTheIcon)
{
    const fs::path folder = Prefix() / "lib/korva";
    for (const char* program : { "korva", "mirsa", "write" }) {
        const fs::path file = folder / program;
        ASSERT_TRUE(fs::is_regular_file(file)) << file;
        EXPECT_NE(fs::status(file).permissions() & fs::perms::owner_exec, fs::perms::none) << file;
    }
    int plugins = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        plugins += entry.path().extension() == ".plg" ? 1 : 0;
    EXPECT_GE(plugins, 1);
    EXPECT_TRUE(fs::is_regular_file(folder / "jpeg.plg"));
    for (const char* topic : { "ﾖｳﾄﾍﾞﾂ.txt", "ﾊｼﾞﾒﾆ.txt", "ﾂｰﾙﾊﾞｰ.txt", "ｼﾞｮｳﾌﾞ.txt", "ﾋﾀﾞﾘｶﾞﾜ.txt",
             "ﾐｷﾞｶﾞﾜ.txt", "ｶﾌﾞ.txt", "ﾂﾘｰ.txt", "ﾆﾝｲ.txt" }) {
        const std::string bytes = ReadAll(folder / topic);
        EXPECT_FALSE(bytes.empty()) << topic;
        EXPECT_FALSE(platform::FromCp932(bytes).contains(QChar::ReplacementCharacter)) << topic;
    }
    EXPECT_FALSE(fs::exists(folder / "korva-tool"));
    EXPECT_NE(
        fs::status(Prefix() / "bin/korva").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_TRUE(fs::is_regular_file(Prefix() / "share/icons/hicolor/64x64/apps/korva.png"));

    const fs::path entry = Prefix() / "share/applications/korva.desktop";
    const std::string text = ReadAll(entry);
    for (const char* line : { "Name=KORVA\n", "Name[ja]=てっさめあ\n", "Exec=korva %f\n",
             "Icon=korva\n", "MimeType=inode/directory;\n" })
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_NE(text.find("FileManager;"), std::string::npos);
    const QString validate
        = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validate.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
    std::string output;
    EXPECT_TRUE(RunToEnd(validate, { QString::fromStdString(entry.string()) }, output)) << output;
    EXPECT_EQ(output, "");
}

// The installed program takes its folder from where it is: it loads the plug-ins beside it and
// makes its sample folder there, and opens the folder it is given.
TEST_F(InstallTest, TheInstalledKorvaStartsFromThePrefixAndLoadsItsPlugins)
{
    TempKorvaHome home;
    // The root as the default drive table has it, which holds the prefix. The prefix gets a
    // drive of its own as well, so that its DOS path does not pass through the shared temporary
    // folder, whose 8.3 aliases change while tests running beside this one make and remove
    // their folders in it.
    home.MapDrive('Z', "/", 3);
    home.MapDrive('P', Prefix().string(), 3);
    const std::string pictures = home.AddFolder("C:/PICTURES");
    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tests' own pointer to the build's program folder must not reach it.
    environment.remove(QStringLiteral("KORVA_PROGRAM_DIR"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess korva;
    korva.setProcessEnvironment(environment);
    korva.setProcessChannelMode(QProcess::MergedChannels);
    korva.start(QString::fromStdString((Prefix() / "bin/korva").string()),
        { QString::fromStdString(pictures) });
    ASSERT_TRUE(korva.waitForStarted(10000));

    const std::string maps = "/proc/" + std::to_string(korva.processId()) + "/maps";
    const std::string plugin = (Prefix() / "lib/korva/jpeg.plg").string();
    bool loaded = false;
    for (int i = 0; i < 1200 && !loaded && korva.state() == QProcess::Running; ++i) {
        loaded = ReadAll(maps).find(plugin) != std::string::npos;
        if (!loaded)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(loaded) << korva.readAll().toStdString();
    EXPECT_TRUE(fs::is_directory(Prefix() / "lib/korva/TAVREN"));
    korva.kill();
    korva.waitForFinished(10000);
}

} // namespace
