// The install rule, run as a user runs it: cmake --install into a temporary prefix, then the
// installed korva started from PREFIX/bin as the desktop starts it, and korva-tool run from
// there, as another user (nobody) when the test runs as root, so that the prefix is root's as a
// package's is. Nothing is ever written into the installed program folder.
#include "platform/Text.h"
#include "support/BmpFixture.h"
#include "support/TempKorvaHome.h"

#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool RunToEnd(const QString& program, const QStringList& args, std::string& output,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    const bool finished = process.waitForFinished(120000);
    output = process.readAll().toStdString();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Every path below `folder`, relative to it.
std::set<std::string> TreeOf(const fs::path& folder)
{
    std::set<std::string> paths;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        paths.insert(fs::relative(entry.path(), folder).string());
    return paths;
}

bool RunsAsRoot()
{
    return ::geteuid() == 0;
}

// The user the installed programs run as: nobody when the test runs as root, else the test's own.
constexpr uid_t kNobody = 65534;

void GiveToTheUser(const fs::path& folder)
{
    if (!RunsAsRoot())
        return;
    ::chown(folder.c_str(), kNobody, kNobody);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        ::lchown(entry.path().c_str(), kNobody, kNobody);
}

// Starts an installed program as that user, with `environment`.
void StartAsTheUser(QProcess& process, const QProcessEnvironment& environment,
    const fs::path& program, const QStringList& args)
{
    process.setProcessEnvironment(environment);
    if (RunsAsRoot()) {
        process.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(126);
        });
    }
    process.start(QString::fromStdString(program.string()), args);
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prefix_.isValid());
        std::string output;
        // Stripped, as the package installs them: the programs with their debugging sections
        // take 130 MB, and the tests of this file install side by side into the temporary
        // folder, which is often a small tmpfs.
        ASSERT_TRUE(RunToEnd(QStringLiteral(KORVA_CMAKE_COMMAND),
            { "--install", KORVA_BUILD_TREE, "--prefix", prefix_.path(), "--strip" }, output))
            << output;
    }

    fs::path Prefix() const { return prefix_.path().toStdString(); }

    // The environment of an installed program, in a KORVA home of the user's own: drives C: (the
    // home's), Z: (the root) and P: (the prefix), a runtime folder, no pointer to the build.
    QProcessEnvironment UserEnvironment(TempKorvaHome& home)
    {
        home.MapDrive('Z', "/", 3);
        // The prefix gets a drive of its own, so that its DOS paths are short and name no folder
        // above it.
        home.MapDrive('P', Prefix().string(), 3);
        ::chmod(prefix_.path().toStdString().c_str(), 0755);
        ::chmod(home.Root().c_str(), 0755);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("KORVA_PROGRAM_DIR"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime_));
        return environment;
    }

    QTemporaryDir prefix_;
    QTemporaryDir runtimeParent_;
    std::string runtime_ = [this] {
        const std::string folder = runtimeParent_.path().toStdString() + "/run";
        fs::create_directory(folder);
        ::chmod(runtimeParent_.path().toStdString().c_str(), 0755);
        ::chmod(folder.c_str(), 0700);
        GiveToTheUser(folder);
        return folder;
    }();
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
    for (const char* program : { "korva", "korva-tool" }) {
        EXPECT_TRUE(fs::is_regular_file(folder / program)) << program;
        EXPECT_NE(fs::status(Prefix() / "bin" / program).permissions() & fs::perms::owner_exec,
            fs::perms::none)
            << program;
    }
    EXPECT_TRUE(fs::is_regular_file(Prefix() / "share/icons/hicolor/64x64/apps/korva.png"));
    for (const char* file : { "share/man/man1/korva.1.gz", "share/man/man1/korva-tool.1.gz",
             "share/doc/korva/copyright", "share/doc/korva/changelog.gz" })
        EXPECT_TRUE(fs::is_regular_file(Prefix() / file)) << file;
    std::string output;
    // Debian's hardening: bound at start, with fortified calls.
    EXPECT_TRUE(RunToEnd(QStringLiteral("readelf"),
        { "--dynamic", "--dyn-syms", "--wide",
            QString::fromStdString((folder / "korva").string()) },
        output));
    EXPECT_NE(output.find("BIND_NOW"), std::string::npos);
    EXPECT_NE(output.find("_chk"), std::string::npos) << "no fortified call";
    if (!QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty()) {
        EXPECT_NE(ReadAll(Prefix() / "share/applications/mimeinfo.cache")
                      .find("inode/directory=korva.desktop"),
            std::string::npos);
    }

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
    EXPECT_TRUE(RunToEnd(validate, { QString::fromStdString(entry.string()) }, output)) << output;
    EXPECT_EQ(output, "");
}

// The Debian package holds what Debian asks of one (a copyright file, a changelog, manual pages)
// and korva-tool, and names its maintainer and what it is.
TEST_F(InstallTest, ThePackageDescribesItselfAsDebianAsks)
{
    QTemporaryDir packages;
    std::string output;
    // As the README runs it: the manual topics' katakana names reach the archive only through a
    // UTF-8 locale, which a bare environment (C) does not give.
    QProcessEnvironment utf8 = QProcessEnvironment::systemEnvironment();
    utf8.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    ASSERT_TRUE(RunToEnd(QStringLiteral(KORVA_CPACK_COMMAND),
        { "-G", "DEB", "-B", packages.path(), "--config",
            QStringLiteral(KORVA_BUILD_TREE "/CPackConfig.cmake") },
        output, utf8))
        << output;
    const QString deb = packages.filePath(QStringLiteral("korva_2.02_amd64.deb"));
    ASSERT_TRUE(RunToEnd(QStringLiteral("dpkg-deb"), { "--field", deb, "Maintainer" }, output));
    EXPECT_EQ(output.find("localhost"), std::string::npos) << output;
    EXPECT_NE(output.find('@'), std::string::npos) << output;
    ASSERT_TRUE(RunToEnd(QStringLiteral("dpkg-deb"), { "--field", deb, "Description" }, output));
    EXPECT_GE(std::count(output.begin(), output.end(), '\n'), 5) << output;
    for (std::size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos;
         start = end + 1)
        EXPECT_LE(end - start, 80u) << output.substr(start, end - start);
    ASSERT_TRUE(RunToEnd(QStringLiteral("dpkg-deb"), { "--contents", deb }, output));
    for (const char* file :
        { "./usr/lib/korva/korva-tool", "./usr/lib/korva/korva-tool-video", "./usr/bin/korva-tool",
            "./usr/share/doc/korva/copyright", "./usr/share/doc/korva/changelog.gz",
            "./usr/share/man/man1/korva.1.gz", "./usr/share/man/man1/korva-tool.1.gz" })
        EXPECT_NE(output.find(std::string(file) + "\n"), std::string::npos) << file;
    EXPECT_EQ(output.find("mimeinfo.cache"), std::string::npos)
        << "the desktop database is dpkg's to renew";
}

// The installed program takes its folder from where it is: it loads the plug-ins beside it and
// opens the folder it is given. It makes its sample folder in the user's program folder, C:\KORVA
// of the KORVA home, and writes nothing into the program folder.
TEST_F(InstallTest, TheInstalledKorvaStartsFromThePrefixAndWritesNothingThere)
{
    TempKorvaHome home;
    const QProcessEnvironment environment = UserEnvironment(home);
    const std::string pictures = home.AddFolder("C:/PICTURES");
    GiveToTheUser(home.Root());
    const std::set<std::string> installed = TreeOf(Prefix() / "lib/korva");
    QProcess korva;
    korva.setProcessChannelMode(QProcess::MergedChannels);
    StartAsTheUser(
        korva, environment, Prefix() / "bin/korva", { QString::fromStdString(pictures) });
    ASSERT_TRUE(korva.waitForStarted(10000));

    const std::string maps = "/proc/" + std::to_string(korva.processId()) + "/maps";
    const std::string plugin = (Prefix() / "lib/korva/jpeg.plg").string();
    const fs::path samples = home.Root() + "/drive_c/KORVA/TAVREN";
    bool loaded = false;
    for (int i = 0;
         i < 1200 && !(loaded && fs::is_directory(samples)) && korva.state() == QProcess::Running;
         ++i) {
        loaded = ReadAll(maps).find(plugin) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(loaded) << korva.readAll().toStdString();
    EXPECT_TRUE(fs::is_directory(samples));
    korva.kill();
    korva.waitForFinished(10000);
    EXPECT_EQ(TreeOf(Prefix() / "lib/korva"), installed);
}

// The installed korva-tool makes the store of a folder on a disc (read-only media) in the
// user's sample folder, and the program groups it lists come from there.
TEST_F(InstallTest, TheInstalledToolKeepsTheSamplesOfADiscInTheUsersFolder)
{
    TempKorvaHome home;
    QProcessEnvironment environment = UserEnvironment(home);
    home.AddDrive('E', platform::kDriveRemote);
    BmpRecipe picture;
    picture.width = 20;
    picture.height = 10;
    picture.pixels = Uniform24(20, 10, 0, 255, 0);
    const std::vector<std::uint8_t> bytes = picture.Bytes();
    home.AddFile("E:/DISC/A.BMP", FixtureFile().Content(std::string(bytes.begin(), bytes.end())));
    GiveToTheUser(home.Root());
    const std::set<std::string> installed = TreeOf(Prefix() / "lib/korva");

    QProcess tool;
    StartAsTheUser(tool, environment, Prefix() / "bin/korva-tool", { "store", "E:\\DISC" });
    ASSERT_TRUE(tool.waitForFinished(60000));
    const std::string out = tool.readAllStandardOutput().toStdString();
    EXPECT_EQ(tool.exitCode(), 0) << out << tool.readAllStandardError().toStdString();
    EXPECT_EQ(out.rfind("strip C:\\KORVA\\TAVREN\\CD0000\\", 0), 0u) << out;
    EXPECT_TRUE(fs::is_regular_file(home.Root() + "/drive_c/KORVA/TAVREN/CD.SRC"));
    EXPECT_EQ(TreeOf(Prefix() / "lib/korva"), installed);
}

// What is only read is looked up in the user's program folder first: a plug-in or a manual topic
// the user puts there stands for the installed one of its name, and the installed ones serve the
// rest. So do the group files that an earlier version wrote into the program folder: a group
// whose file the user's folder lacks is read from there.
TEST_F(InstallTest, TheUsersProgramFolderIsReadBeforeTheInstalledOne)
{
    TempKorvaHome home;
    const QProcessEnvironment environment = UserEnvironment(home);
    const fs::path user = home.AddFolder("C:/KORVA");
    fs::copy_file(Prefix() / "lib/korva/webp.plg", user / "jpeg.plg");
    const std::string topic = "ﾊｼﾞﾒﾆ.txt"; // topic 1
    home.AddFile("C:/KORVA/" + topic, FixtureFile().Content("mine"));
    home.AddFile("C:/WINDOWS/KORVA.INI",
        FixtureFile().Content("[Application]\r\nPG0001=OLD\r\nPG0002=MINE\r\n"));
    std::ofstream(Prefix() / "lib/korva/PG0001.LST", std::ios::binary)
        << "OLD1|Z:\\BIN\\OLD1\r\nOLD2|Z:\\BIN\\OLD2\r\n";
    std::ofstream(Prefix() / "lib/korva/PG0002.LST", std::ios::binary) << "GONE|Z:\\BIN\\GONE\r\n";
    home.AddFile("C:/KORVA/PG0002.LST", FixtureFile().Content("MINE1|Z:\\BIN\\MINE1\r\n"));
    GiveToTheUser(home.Root());

    auto run = [&](const QStringList& args) {
        QProcess tool;
        StartAsTheUser(tool, environment, Prefix() / "bin/korva-tool", args);
        EXPECT_TRUE(tool.waitForFinished(60000));
        return tool.readAllStandardOutput().toStdString();
    };
    std::istringstream listed(run({ "plugins" }));
    std::vector<std::string> lines;
    for (std::string line; std::getline(listed, line);)
        lines.push_back(line);
    ASSERT_GE(lines.size(), 2u);
    auto extensionsOf = [](const std::string& line) { return line.substr(line.rfind('\t') + 1); };
    EXPECT_EQ(lines[0].rfind("0\tJPEG.PLG\t", 0), 0u) << lines[0];
    const auto webp = std::find_if(lines.begin(), lines.end(),
        [](const std::string& line) { return line.find("\tWEBP.PLG\t") != std::string::npos; });
    ASSERT_NE(webp, lines.end());
    EXPECT_EQ(extensionsOf(lines[0]), extensionsOf(*webp));
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
            [](const std::string& line) { return line.find("\tJPEG.PLG\t") != std::string::npos; }),
        1);

    const std::string manuals = run({ "manual", "1", "--dry-run" });
    EXPECT_NE(manuals.find("file: " + (user / topic).string()), std::string::npos) << manuals;
    const std::string installed = run({ "manual", "2", "--dry-run" });
    EXPECT_NE(installed.find("file: " + (Prefix() / "lib/korva").string()), std::string::npos)
        << installed;

    EXPECT_EQ(run({ "groups" }),
        "PG0001 OLD\n\tOLD1|Z:\\BIN\\OLD1\n\tOLD2|Z:\\BIN\\OLD2\n"
        "PG0002 MINE\n\tMINE1|Z:\\BIN\\MINE1\n");
}

} // namespace
