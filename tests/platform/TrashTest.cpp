// The freedesktop.org trash: the home trash and the trash directories of other file systems,
// their information files, and `gio trash` working on the same directories.
#include "platform/Trash.h"

#include "support/FileContents.h"
#include "support/SmallTmpfs.h"
#include "support/ThrowAwayUser.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <functional>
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

TEST_F(TrashTest, ANameTooLongForItsInformationFileGoesShortenedAndKeepsItsPath)
{
    struct Case {
        const char* what;
        std::string name;
    };
    // 254 bytes each: the name fits the file system, NAME.trashinfo does not.
    std::string kanji;
    while (kanji.size() < 249)
        kanji += "写";
    const Case cases[] = {
        { "plain letters", std::string(250, 'a') + ".jpg" },
        { "three-byte characters, cut whole", kanji + ".jpeg" },
        { "no extension", std::string(254, 'b') },
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.name.size(), 254u) << c.what;
        for (const char* content : { "first", "second" }) {
            WriteContents(folder + "/" + c.name, content);
            ASSERT_EQ(MoveToTrash(folder + "/" + c.name), TrashResult::Trashed) << c.what;
            EXPECT_FALSE(fs::exists(folder + "/" + c.name)) << c.what;
        }
        std::vector<std::string> names;
        for (const auto& info : fs::directory_iterator(trash + "/info")) {
            const std::string name = info.path().filename().string();
            EXPECT_LE(name.size(), 255u) << c.what;
            EXPECT_TRUE(QString::fromStdString(name).toStdString() == name) << "valid UTF-8";
            const std::string stem = name.substr(0, name.size() - 10);
            EXPECT_EQ(RecordedPath(info.path().string()),
                folder + "/"
                    + QUrl::toPercentEncoding(QString::fromStdString(c.name), "/").toStdString())
                << c.what << ": the real name";
            EXPECT_TRUE(fs::exists(trash + "/files/" + stem)) << c.what;
            const std::size_t dot = c.name.rfind('.');
            if (dot != std::string::npos) {
                EXPECT_NE(stem.find(c.name.substr(dot)), std::string::npos)
                    << c.what << ": keeps its extension: " << stem;
            }
            names.push_back(stem);
        }
        EXPECT_EQ(names.size(), 2u) << c.what << ": each under a name of its own";
        fs::remove_all(trash);
    }
}

// A trash directory on another file system that cannot be made, that an administrator's shared
// folder does not stand in for, or that someone else planted: none is used, and the caller is
// told there is no trash.
TEST_F(TrashTest, APlantedOrUnusableTrashDirectoryIsNeverUsed)
{
    SmallTmpfs disk(folder, 1 << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << SmallTmpfs::SkipReason();
    const std::string top = disk.Folder();
    const std::string own = top + "/.Trash-" + std::to_string(::getuid());
    const std::string shared = top + "/.Trash";
    const std::string elsewhere = folder + "/elsewhere";
    fs::create_directories(elsewhere);
    struct Case {
        const char* what;
        std::function<void()> plant;
        std::string used; // empty: no trash
    };
    const Case cases[] = {
        { "a file where the trash directory would be made", [&] { WriteContents(own, "x"); }, "" },
        { "a shared .Trash without the sticky bit, and no own one can be made",
            [&] {
                fs::create_directory(shared);
                ::chmod(shared.c_str(), 0777);
                WriteContents(own, "x");
            },
            "" },
        { "the own trash directory made by another user",
            [&] {
                fs::create_directory(own);
                ASSERT_EQ(::chown(own.c_str(), 4242, 4242), 0);
            },
            "" },
        { "the own trash directory a link to a folder elsewhere",
            [&] { fs::create_directory_symlink(elsewhere, own); }, "" },
        { "its files folder a link",
            [&] {
                fs::create_directories(own + "/info");
                ::chmod(own.c_str(), 0700);
                fs::create_directory_symlink(elsewhere, own + "/files");
            },
            "" },
        { "a shared .Trash whose folder for this user another user made: the own one",
            [&] {
                fs::create_directory(shared);
                ::chmod(shared.c_str(), 01777);
                const std::string mine = shared + "/" + std::to_string(::getuid());
                fs::create_directory(mine);
                ASSERT_EQ(::chown(mine.c_str(), 4242, 4242), 0);
            },
            own },
    };
    for (const Case& c : cases) {
        for (const auto& entry : fs::directory_iterator(top))
            fs::remove_all(entry.path());
        c.plant();
        const std::string file = top + "/photo.jpg";
        WriteContents(file, "keep");
        EXPECT_EQ(TrashDirectoryFor(file), c.used) << c.what;
        if (c.used.empty()) {
            EXPECT_EQ(MoveToTrash(file), TrashResult::NoTrash) << c.what;
            EXPECT_EQ(ReadContents(file), "keep") << c.what;
        } else {
            EXPECT_EQ(MoveToTrash(file), TrashResult::Trashed) << c.what;
            EXPECT_EQ(ReadContents(c.used + "/files/photo.jpg"), "keep") << c.what;
        }
        EXPECT_TRUE(fs::is_empty(elsewhere)) << c.what << ": nothing went through a link";
        EXPECT_FALSE(fs::exists(trash)) << c.what << ": the home trash is on another file system";
    }
}

// Another user, who may write the top folder of a shared disk, plants trash directories for us;
// an ordinary user may not make one at the top of a disk that root owns.
TEST_F(TrashTest, AnotherUsersPlantedTrashAndATopFolderNobodyMayWriteGiveNoTrash)
{
    SmallTmpfs disk(folder, 1 << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << SmallTmpfs::SkipReason();
    ThrowAwayUser other;
    if (!other.Made())
        GTEST_SKIP() << ThrowAwayUser::SkipReason();
    const std::string top = disk.Folder();
    const std::string file = top + "/photo.jpg";
    // The other user passes through the test's folder to the disk.
    ASSERT_EQ(::chmod(folder.c_str(), 0711), 0);
    ASSERT_EQ(::chmod(top.c_str(), 01777), 0);
    const std::string own = top + "/.Trash-" + std::to_string(::getuid());
    const std::string theirs = top + "/theirs";
    ASSERT_TRUE(other.Run([&] {
        return ::mkdir(theirs.c_str(), 0777) == 0 && ::chmod(theirs.c_str(), 0777) == 0
            && ::symlink(theirs.c_str(), own.c_str()) == 0;
    }));
    WriteContents(file, "keep");
    EXPECT_EQ(MoveToTrash(file), TrashResult::NoTrash) << "a link of another user's";
    ASSERT_EQ(::unlink(own.c_str()), 0);
    ASSERT_TRUE(other.Run([&] {
        return ::mkdir(own.c_str(), 0777) == 0 && ::mkdir((own + "/files").c_str(), 0777) == 0
            && ::mkdir((own + "/info").c_str(), 0777) == 0;
    }));
    EXPECT_EQ(MoveToTrash(file), TrashResult::NoTrash) << "a folder of another user's";
    EXPECT_EQ(ReadContents(file), "keep");
    EXPECT_TRUE(fs::is_empty(theirs));
    EXPECT_TRUE(fs::is_empty(own + "/files"));

    // The other user's own file, in a folder of theirs at the top of a disk that root owns: no
    // trash directory can be made for them there.
    fs::remove_all(own);
    ASSERT_EQ(::chmod(top.c_str(), 0755), 0);
    ASSERT_EQ(::chown(theirs.c_str(), other.Uid(), other.Gid()), 0);
    const std::string their = theirs + "/their.jpg";
    EXPECT_TRUE(other.Run([&] {
        std::ofstream out(their);
        out << "theirs";
        out.close();
        if (!out)
            return false;
        ::setenv("XDG_DATA_HOME", "/nonexistent/data", 1);
        return TrashDirectoryFor(their).empty() && MoveToTrash(their) == TrashResult::NoTrash;
    }));
    EXPECT_EQ(ReadContents(their), "theirs");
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
