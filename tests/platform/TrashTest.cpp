// The freedesktop.org trash: the home trash and the trash directories of other file systems,
// their information files, and `gio trash` working on the same directories.
#include "platform/Trash.h"

#include "support/FileContents.h"
#include "support/SmallTmpfs.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The Path= line of an information file.
std::string RecordedPath(const std::string& info)
{
    const std::string text = ReadContents(info);
    const std::size_t at = text.find("\nPath=");
    if (at == std::string::npos)
        return {};
    return text.substr(at + 6, text.find('\n', at + 6) - at - 6);
}

// Points XDG_DATA_HOME into the test's folder for the life of the object.
class TrashTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string folder = fs::canonical(dir.path().toStdString()).string();
    std::string data = folder + "/data";
    std::string trash = data + "/Trash";
    std::string savedData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";

    void SetUp() override { ::setenv("XDG_DATA_HOME", data.c_str(), 1); }
    void TearDown() override { ::setenv("XDG_DATA_HOME", savedData.c_str(), 1); }
};

TEST_F(TrashTest, AFileOfTheHomeFileSystemGoesToTheHomeTrashWithItsInformation)
{
    const std::string file = folder + "/Photo 1%.jpg";
    WriteContents(file, "picture");
    EXPECT_EQ(TrashDirectoryFor(file), trash);
    ASSERT_EQ(MoveToTrash(file), TrashResult::Trashed);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(ReadContents(trash + "/files/Photo 1%.jpg"), "picture");
    const std::string info = trash + "/info/Photo 1%.jpg.trashinfo";
    EXPECT_EQ(ReadContents(info).rfind("[Trash Info]\nPath=", 0), 0u) << ReadContents(info);
    EXPECT_EQ(RecordedPath(info), folder + "/Photo%201%25.jpg");
    EXPECT_NE(ReadContents(info).find("\nDeletionDate=20"), std::string::npos)
        << ReadContents(info);
    EXPECT_EQ(fs::status(trash).permissions() & fs::perms::all, fs::perms::owner_all);

    // A second entry of the same name gets a name of its own; a folder goes whole.
    WriteContents(file, "second");
    fs::create_directories(folder + "/Album/inner");
    WriteContents(folder + "/Album/inner/a.txt", "a");
    EXPECT_EQ(MoveToTrash(file), TrashResult::Trashed);
    EXPECT_EQ(MoveToTrash(folder + "/Album"), TrashResult::Trashed);
    EXPECT_EQ(ReadContents(trash + "/files/Photo 1%.jpg.2"), "second");
    EXPECT_TRUE(fs::exists(trash + "/info/Photo 1%.jpg.2.trashinfo"));
    EXPECT_EQ(ReadContents(trash + "/files/Album/inner/a.txt"), "a");
    EXPECT_EQ(MoveToTrash(folder + "/missing"), TrashResult::Failed);
}

TEST_F(TrashTest, ALinkGoesItselfAndWhatItPointsToStays)
{
    fs::create_directories(folder + "/target");
    WriteContents(folder + "/target/keep.txt", "keep");
    fs::create_directory_symlink(folder + "/target", folder + "/link");
    ASSERT_EQ(MoveToTrash(folder + "/link"), TrashResult::Trashed);
    EXPECT_TRUE(fs::is_symlink(trash + "/files/link"));
    EXPECT_EQ(ReadContents(folder + "/target/keep.txt"), "keep");
    EXPECT_EQ(RecordedPath(trash + "/info/link.trashinfo"), folder + "/link");
}

TEST_F(TrashTest, AnotherFileSystemUsesItsOwnTrashDirectory)
{
    SmallTmpfs disk(folder, 1 << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << SmallTmpfs::SkipReason();
    const std::string uid = std::to_string(::getuid());
    const std::string file = disk.Folder() + "/a b.txt";
    WriteContents(file, "on the stick");
    ASSERT_EQ(MoveToTrash(file), TrashResult::Trashed);
    const std::string own = disk.Folder() + "/.Trash-" + uid;
    EXPECT_EQ(ReadContents(own + "/files/a b.txt"), "on the stick");
    EXPECT_EQ(RecordedPath(own + "/info/a b.txt.trashinfo"), "a%20b.txt")
        << "relative to the top directory";
    EXPECT_FALSE(fs::exists(trash)) << "the home trash is not used across file systems";

    // An administrator's shared .Trash (sticky, not a link) is preferred.
    ASSERT_EQ(::mkdir((disk.Folder() + "/.Trash").c_str(), 01777), 0);
    ::chmod((disk.Folder() + "/.Trash").c_str(), 01777);
    WriteContents(file, "second");
    ASSERT_EQ(MoveToTrash(file), TrashResult::Trashed);
    EXPECT_EQ(ReadContents(disk.Folder() + "/.Trash/" + uid + "/files/a b.txt"), "second");
}

TEST_F(TrashTest, GioTrashAndOursShareTheTrash)
{
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty())
        GTEST_SKIP() << "gio is not installed";
    const std::string file = folder + "/same.txt";
    WriteContents(file, "by gio");
    QProcess process;
    process.start(gio, { "trash", QString::fromStdString(file) });
    ASSERT_TRUE(process.waitForFinished(20000));
    if (process.exitCode() != 0 || fs::exists(file))
        GTEST_SKIP() << "gio trash refused here: " << process.readAllStandardError().toStdString();
    ASSERT_TRUE(fs::exists(trash + "/info/same.txt.trashinfo")) << "gio uses the same home trash";

    WriteContents(file, "by us");
    ASSERT_EQ(MoveToTrash(file), TrashResult::Trashed);
    EXPECT_EQ(ReadContents(trash + "/files/same.txt"), "by gio");
    EXPECT_EQ(ReadContents(trash + "/files/same.txt.2"), "by us");
    // Both information files have the layout gio reads: the header, Path= and DeletionDate=.
    for (const char* name : { "same.txt", "same.txt.2" }) {
        const std::string info = ReadContents(trash + "/info/" + name + ".trashinfo");
        EXPECT_EQ(info.rfind("[Trash Info]\n", 0), 0u) << info;
        EXPECT_EQ(RecordedPath(trash + "/info/" + name + ".trashinfo"), folder + "/same.txt");
    }
}

} // namespace
