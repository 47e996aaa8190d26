// The drive table: built-in letters, drives.ini, mounted media, free-space figures.
#include "platform/DosFs.h"
#include "platform/DriveTable.h"
#include "platform/Profile.h"
#include "support/TempKorvaHome.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using platform::DriveMapping;

namespace {

std::string Describe(const std::vector<DriveMapping>& table)
{
    std::string text;
    for (const DriveMapping& d : table)
        text += std::string(1, d.letter) + "=" + std::to_string(d.type) + "," + d.nativeRoot + ";";
    return text;
}

const std::vector<DriveMapping> kBuiltIns = {
    { 'C', 3, "/k/drive_c" },
    { 'H', 3, "/home/u" },
    { 'Z', 3, "/" },
};

TEST(DosDriveTable, FileOverridesAddsAndRemovesLetters)
{
    struct Case {
        const char* text;
        const char* table;
    } cases[] = {
        { "", "C=3,/k/drive_c;H=3,/home/u;Z=3,/;" },
        { "[Drives]\nD=2,/media/stick\n", "C=3,/k/drive_c;D=2,/media/stick;H=3,/home/u;Z=3,/;" },
        { "[Drives]\nc=4,/srv/c/\nZ=\n", "C=4,/srv/c;H=3,/home/u;" },
        { "[Drives]\nDefaults=0\nE=3,/e\n", "E=3,/e;" },
        { "[Drives]\nE=3,/e\ndefaults = 0\n",
            "E=3,/e;" }, // the position of Defaults does not matter
        { "[drives]\r\nD = 3 , /with spaces/x \r\n",
            "C=3,/k/drive_c;D=3,/with spaces/x;H=3,/home/u;Z=3,/;" },
        { "[Drives]\nD=3,relative/folder\n",
            "C=3,/k/drive_c;D=3,/k/relative/folder;H=3,/home/u;Z=3,/;" },
        { "[Drives]\nD=3,/a,b\n",
            "C=3,/k/drive_c;D=3,/a,b;H=3,/home/u;Z=3,/;" }, // a comma in a path
        // Lines that do not parse are left out; an unparsable letter line still drops the letter.
        { "[Drives]\nD=9,/x\nE=/y\nFF=3,/z\n=3,/w\n; C=3,/comment\n# H=\njunk\n[Other]\nZ=\n",
            "C=3,/k/drive_c;H=3,/home/u;Z=3,/;" },
        { "[Drives]\nH=3\n", "C=3,/k/drive_c;Z=3,/;" },
        { "[Other]\nD=3,/d\n", "C=3,/k/drive_c;H=3,/home/u;Z=3,/;" },
        { "[Drives]\nD=3,/first\nD=2,/second\n", // the first of two equal keys wins
            "C=3,/k/drive_c;D=3,/first;H=3,/home/u;Z=3,/;" },
        { "\xFF\xFE[Drives]\nD=3,/d\n", "C=3,/k/drive_c;H=3,/home/u;Z=3,/;" },
        // A UTF-8 byte-order mark, as some editors save the file, hides no section.
        { "\xEF\xBB\xBF[Drives]\nD=3,/d\n", "C=3,/k/drive_c;D=3,/d;H=3,/home/u;Z=3,/;" },
    };
    TempKorvaHome home;
    const std::string file = home.Root() + "/table.ini";
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        EXPECT_EQ(Describe(platform::ApplyDriveTableFile(file, kBuiltIns, "/k")), c.table)
            << c.text;
        platform::ForgetProfileCache();
    }
    EXPECT_EQ(Describe(platform::ApplyDriveTableFile(home.Root() + "/absent.ini", kBuiltIns, "/k")),
        "C=3,/k/drive_c;H=3,/home/u;Z=3,/;");
}

TEST(DosDriveTable, MountsDecodeEscapes)
{
    std::vector<platform::MountEntry> mounts
        = platform::ParseMounts("/dev/sr0 /media/u/My\\040Disc iso9660 ro,nosuid 0 0\n"
                                "proc /proc proc rw 0 0\n"
                                "short line\n");
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_EQ(mounts[0].device, "/dev/sr0");
    EXPECT_EQ(mounts[0].mountPoint, "/media/u/My Disc");
    EXPECT_EQ(mounts[0].type, "iso9660");
    EXPECT_EQ(mounts[1].mountPoint, "/proc");
}

TEST(DosDriveTable, MediaTakeTheNextFreeLetters)
{
    std::vector<DriveMapping> table = kBuiltIns;
    table.push_back({ 'D', 3, "/d" });
    std::vector<platform::MountEntry> mounts = {
        { "/dev/vda", "/", "ext4" },
        { "/dev/sr0", "/media/cd", "iso9660" },
        { "/dev/sdb1", "/media/stick/", "vfat" },
        { "/dev/sdc1", "/data", "ext4" }, // a fixed disk: not a drive of its own
        { "server:/export", "/net/export", "nfs4" },
        { "//host/share", "/mnt/share", "cifs" },
        { "u@host:", "/mnt/ssh", "fuse.sshfs" },
        { "/dev/sr1", "/media/dvd", "udf" },
        { "/dev/sr0", "/media/cd", "iso9660" }, // mounted twice
        { "proc", "/proc", "proc" },
    };
    platform::AddMediaDrives(
        table, mounts, [](const std::string& device) { return device == "/dev/sdb1"; });
    EXPECT_EQ(Describe(table),
        "C=3,/k/drive_c;D=3,/d;E=4,/media/cd;F=2,/media/stick;G=4,/net/export;"
        "H=3,/home/u;I=4,/mnt/share;J=4,/mnt/ssh;K=4,/media/dvd;Z=3,/;");
}

TEST(DosDriveTable, MediaStopAtTheLastLetter)
{
    std::vector<DriveMapping> table = kBuiltIns;
    std::vector<platform::MountEntry> mounts;
    for (int i = 0; i < 40; ++i)
        mounts.push_back({ "host:/x", "/net/" + std::to_string(i), "nfs" });
    platform::AddMediaDrives(table, mounts, nullptr);
    EXPECT_EQ(table.size(), 3u + 21u); // D..Y without H
    EXPECT_EQ(table.back().letter, 'Z');
}

// The built-in table follows the environment; TempKorvaHome is not used here because it writes
// a table of its own.
class DosDriveTableEnvironment : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : { "KORVA_HOME", "HOME", "XDG_DATA_HOME" }) {
            const char* value = std::getenv(name);
            saved_.push_back({ name, value ? std::optional<std::string>(value) : std::nullopt });
        }
        char pattern[] = "/tmp/korva-drives-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        root_ = pattern;
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        platform::ReloadDriveTable();
        std::system(("rm -rf '" + root_ + "'").c_str());
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::string root_;
};

TEST_F(DosDriveTableEnvironment, KorvaHomeFallsBackToTheDataFolders)
{
    ::setenv("KORVA_HOME", (root_ + "/kh/").c_str(), 1);
    EXPECT_EQ(platform::KorvaHomeFolder(), root_ + "/kh");
    ::unsetenv("KORVA_HOME");
    ::setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    EXPECT_EQ(platform::KorvaHomeFolder(), root_ + "/data/korva");
    ::setenv("XDG_DATA_HOME", "", 1);
    ::setenv("HOME", (root_ + "/home").c_str(), 1);
    EXPECT_EQ(platform::KorvaHomeFolder(), root_ + "/home/.local/share/korva");
}

TEST_F(DosDriveTableEnvironment, BuiltInDrivesAndTheWindowsFolderAreMade)
{
    ::setenv("KORVA_HOME", (root_ + "/kh").c_str(), 1);
    ::setenv("HOME", (root_ + "/home").c_str(), 1);
    ::mkdir((root_ + "/home").c_str(), 0777);
    platform::ReloadDriveTable();
    std::optional<DriveMapping> c = platform::FindDrive('c');
    ASSERT_TRUE(c);
    EXPECT_EQ(c->nativeRoot, root_ + "/kh/drive_c");
    EXPECT_EQ(c->type, platform::kDriveFixed);
    struct stat st;
    EXPECT_EQ(::stat((root_ + "/kh/drive_c/WINDOWS").c_str(), &st), 0);
    EXPECT_EQ(platform::FindDrive('H')->nativeRoot, root_ + "/home");
    EXPECT_EQ(platform::FindDrive('Z')->nativeRoot, "/");
    EXPECT_EQ(
        platform::GetFileAttributes("C:\\WINDOWS"), static_cast<int>(platform::kDosDirectory));

    std::ofstream(root_ + "/kh/drives.ini") << "[Drives]\nZ=\nD=3," << root_ << "/home\n";
    platform::ReloadDriveTable();
    EXPECT_FALSE(platform::FindDrive('Z'));
    EXPECT_EQ(platform::GetDosDriveType(4), platform::kDriveFixed);
    EXPECT_EQ(platform::GetDosDriveType(26), platform::kDriveUnknown);
}

// The KORVA home that the table makes, and the data folders above it that were missing, are the
// user's alone whatever the umask lets through; a folder that was there keeps its mode.
TEST_F(DosDriveTableEnvironment, TheHomeItMakesIsTheUsersAlone)
{
    ::unsetenv("KORVA_HOME");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", (root_ + "/home").c_str(), 1);
    ::mkdir((root_ + "/home").c_str(), 0755);
    ::chmod((root_ + "/home").c_str(), 0755);
    const mode_t umask = ::umask(022);
    platform::ReloadDriveTable();
    ::umask(umask);
    for (const char* folder : { "/home/.local", "/home/.local/share", "/home/.local/share/korva",
             "/home/.local/share/korva/drive_c" }) {
        struct stat st { };
        ASSERT_EQ(::stat((root_ + folder).c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    struct stat st { };
    ::stat((root_ + "/home").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST(DosDriveTable, DriveWithoutItsRootIsNotReady)
{
    TempKorvaHome home;
    home.MapDrive('E', home.Root() + "/absent", platform::kDriveRemovable);
    EXPECT_EQ(platform::GetDosDriveType(5), platform::kDriveNoRoot);
    platform::DiskFreeSpace space;
    EXPECT_EQ(platform::GetDiskFreeSpace(5, space), -1);
    std::string folder = "E:";
    EXPECT_EQ(platform::GetCurrentFolder(5, folder), -1);
    EXPECT_EQ(folder, "E:"); // the caller keeps the drive text
    EXPECT_EQ(platform::SetCurrentDrive(5), -1);
    EXPECT_TRUE(platform::FindFiles("E:\\*.*", 0x16).empty());
}

TEST(DosFreeSpace, FiguresKeepTheirRatioOnHugeDisks)
{
    struct Case {
        std::uint64_t blocks, available, blockSize;
        std::uint32_t total, free, sectorsPerCluster, bytesPerSector;
    } cases[] = {
        { 1000, 547, 4096, 1000, 547, 8, 512 }, { 0, 0, 4096, 0, 0, 8, 512 },
        { 0x7FFFFFFF, 1, 4096, 0x7FFFFFFF, 1, 8, 512 },
        { 0x80000000ull, 0x40000000ull, 4096, 0x40000000, 0x20000000, 16, 512 },
        // 8 PiB in 1 KiB blocks.
        { 1ull << 43, 1ull << 41, 1024, 1u << 30, 1u << 28, 16384, 512 },
        { 100, 50, 256, 100, 50, 1, 256 },
        { 100, 200, 4096, 100, 100, 8, 512 }, // never more available than there is
    };
    for (const Case& c : cases) {
        platform::DiskFreeSpace s = platform::ScaleFreeSpace(c.blocks, c.available, c.blockSize);
        EXPECT_EQ(s.totalClusters, c.total) << c.blocks;
        EXPECT_EQ(s.availableClusters, c.free) << c.blocks;
        EXPECT_EQ(s.sectorsPerCluster, c.sectorsPerCluster) << c.blocks;
        EXPECT_EQ(s.bytesPerSector, c.bytesPerSector) << c.blocks;
    }
}

TEST(DosFreeSpace, DriveReportsItsFileSystem)
{
    TempKorvaHome home;
    platform::DiskFreeSpace space;
    ASSERT_EQ(platform::GetDiskFreeSpace(3, space), 0);
    EXPECT_GT(space.totalClusters, 0u);
    EXPECT_LE(space.availableClusters, space.totalClusters);
    EXPECT_LT(space.totalClusters, 0x80000000u);
    ASSERT_EQ(platform::GetDiskFreeSpace(0, space), 0); // the current drive
    EXPECT_EQ(platform::GetDiskFreeSpace(4, space), -1); // D: is not mapped
}

} // namespace
