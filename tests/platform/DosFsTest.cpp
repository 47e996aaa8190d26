// The DOS file system on real folders made by the TempKorvaHome fixture.
#include "platform/DosFs.h"
#include "platform/ModuleFolders.h"
#include "platform/Text.h"
#include "support/AliasOf.h"
#include "support/TempKorvaHome.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

using platform::DosDirEntry;
using platform::FindFiles;

namespace {

std::string Sjis(const char* utf8)
{
    return platform::Cp932FromUtf8(utf8);
}

bool Exists(const std::string& native)
{
    struct stat st;
    return ::lstat(native.c_str(), &st) == 0;
}

std::string ReadNative(const std::string& native)
{
    std::ifstream in(native, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string WorkingFolder()
{
    char cwd[PATH_MAX];
    return ::getcwd(cwd, sizeof cwd) ? cwd : "";
}

// Names of a search result in order, "." and ".." included.
std::vector<std::string> Names(const std::vector<DosDirEntry>& entries)
{
    std::vector<std::string> names;
    for (const DosDirEntry& e : entries)
        names.push_back(e.name);
    return names;
}

std::vector<std::string> SortedNames(const std::vector<DosDirEntry>& entries)
{
    std::vector<std::string> names = Names(entries);
    std::sort(names.begin(), names.end());
    return names;
}

const DosDirEntry* Find(const std::vector<DosDirEntry>& entries, const std::string& name)
{
    for (const DosDirEntry& e : entries) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

// True when the fixture's file system keeps user extended attributes.
bool HasUserXattrs(const std::string& native)
{
    if (::setxattr(native.c_str(), "user.korva-probe", "1", 1, 0) != 0)
        return false;
    ::removexattr(native.c_str(), "user.korva-probe");
    return true;
}

class DosFs : public ::testing::Test {
protected:
    void SetUp() override { d_ = home_.AddDrive('D'); }
    TempKorvaHome home_;
    std::string d_; // native root of D:
};

// ---------------------------------------------------------------------------------------------
// Resolving

TEST_F(DosFs, FullPathsFoldRelativeFormsAgainstTheCurrentFolders)
{
    home_.AddFolder("D:/WORK/SUB");
    ASSERT_EQ(platform::SetCurrentFolder("D:\\WORK"), 0);
    ASSERT_EQ(platform::SetCurrentDrive(4), 0);
    struct Case {
        const char* path;
        const char* full;
    } cases[] = {
        { "d:\\work\\sub", "D:\\work\\sub" },
        { "D:", "D:\\" }, // a bare drive is its root
        { "D:\\", "D:\\" },
        { "SUB", "D:\\WORK\\SUB" },
        { "SUB\\..\\..\\..\\X", "D:\\X" }, // never above the root
        { ".\\SUB\\.\\", "D:\\WORK\\SUB" },
        { "\\TEMP", "D:\\TEMP" },
        { "C:X", "C:\\X" }, // relative to the current folder of C:, its root
        { "D:/WORK//SUB/", "D:\\WORK\\SUB" },
        { "Q:\\X", "" }, // not mapped
        { "1:\\X", "" },
        { "", "D:\\WORK" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::FullDosPath(c.path), c.full) << c.path;

    // A zero byte inside a path must not cut it short to a shorter, existing path.
    home_.AddFile("D:/WORK/KEEP", FixtureFile().Content("keep"));
    const std::string cut("D:\\WORK\\KEEP\0.TXT", 17);
    EXPECT_EQ(platform::FullDosPath(cut), "");
    EXPECT_FALSE(platform::NativeFromDos(cut)); // a writer would open ".../KEEP"
    EXPECT_EQ(platform::DeleteFile(cut), -1);
    EXPECT_EQ(ReadNative(d_ + "/WORK/KEEP"), "keep");
    std::string nativeCut = d_ + "/WORK/KEEP";
    nativeCut += '\0';
    EXPECT_FALSE(platform::DosFromNative(nativeCut + "x"));
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return text;
}

TEST_F(DosFs, AliasesResolveBothWays)
{
    const std::string bad = "bad\xFF\xFE.bmp";
    const std::string pictures = AliasOf("My Pictures");
    const std::string summer = AliasOf("Summer 2023.jpeg");
    struct Case {
        std::string native; // below D:
        std::string dos;
        std::string longName;
    } cases[] = {
        { "Long File Name.txt", "D:\\" + AliasOf("Long File Name.txt"), "Long File Name.txt" },
        { "photo.bmp", "D:\\PHOTO.BMP", "photo.bmp" },
        { "My Pictures/Summer 2023.jpeg", "D:\\" + pictures + "\\" + summer, "Summer 2023.jpeg" },
        { "My Pictures", "D:\\" + pictures, "My Pictures" }, // made by the line above
        { "日本語のファイル.bmp", "D:\\" + AliasOf("日本語のファイル.bmp"),
            Sjis("日本語のファイル.bmp") },
        { "ｶﾅ.txt", Sjis("D:\\ｶﾅ.TXT"), Sjis("ｶﾅ.txt") },
        { "caf\xC3\xA9.txt", "D:\\" + AliasOf("caf\xC3\xA9.txt"), "caf_.txt" },
        { bad, "D:\\" + AliasOf(bad), "bad__.bmp" },
        { ".profile", "D:\\" + AliasOf(".profile"), ".profile" },
        { "v1.2.3.tar.gz", "D:\\" + AliasOf("v1.2.3.tar.gz"), "v1.2.3.tar.gz" },
    };
    for (const Case& c : cases) {
        if (!Exists(d_ + "/" + c.native))
            home_.AddFile("D:/" + c.native);
    }
    for (const Case& c : cases) {
        const std::string native = d_ + "/" + c.native;
        std::optional<std::string> dos = platform::DosFromNative(native);
        ASSERT_TRUE(dos) << c.native;
        EXPECT_EQ(*dos, c.dos) << c.native << " gave " << platform::Utf8FromCp932(*dos);
        EXPECT_EQ(platform::NativeFromDos(c.dos), native) << c.native;
        EXPECT_EQ(platform::LongNameOf(c.dos), c.longName) << c.native;
    }
    // Components match ASCII case-insensitively, and long names are found too.
    EXPECT_EQ(platform::NativeFromDos(Lower("d:\\" + pictures + "\\" + summer)),
        d_ + "/My Pictures/Summer 2023.jpeg");
    EXPECT_EQ(platform::NativeFromDos("D:\\my pictures\\SUMMER 2023.JPEG"),
        d_ + "/My Pictures/Summer 2023.jpeg");
    EXPECT_EQ(platform::NativeFromDos("D:\\" + pictures + "\\..\\PHOTO.BMP"), d_ + "/photo.bmp");
}

TEST_F(DosFs, NamesThatCollideCaseInsensitivelyStayApart)
{
    home_.AddFile("D:/readme", FixtureFile().Content("lower"));
    home_.AddFile("D:/README", FixtureFile().Content("upper"));
    std::vector<DosDirEntry> found = FindFiles("D:\\*.*", 0);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(found[0].name, found[1].name);
    for (const DosDirEntry& e : found) {
        // The name that is its own upper-case form keeps it; its twin gets another.
        EXPECT_EQ(e.name == "README", e.nativeName == "README") << e.name;
        EXPECT_EQ(ReadNative(*platform::NativeFromDos("D:\\" + e.name)),
            e.nativeName == "readme" ? "lower" : "upper");
    }
    // The exact native spelling still finds its own file.
    EXPECT_EQ(platform::NativeFromDos("D:\\README"), d_ + "/README");
}

TEST_F(DosFs, MissingComponentsAreTakenLiterally)
{
    home_.AddFolder("D:/Long Folder");
    EXPECT_EQ(platform::NativeFromDos("D:\\" + AliasOf("Long Folder") + "\\NEWDIR\\X.TXT"),
        d_ + "/Long Folder/NEWDIR/X.TXT");
    EXPECT_EQ(platform::NativeFromDos(Sjis("D:\\新規")), d_ + "/新規");
    EXPECT_EQ(platform::NativeFromDos("D:"), d_);
    EXPECT_FALSE(platform::NativeFromDos("Q:\\X"));
    EXPECT_FALSE(platform::DosFromNative(d_ + "/absent"));
    EXPECT_FALSE(platform::DosFromNative("/proc")); // no drive holds it in this fixture
    EXPECT_EQ(platform::LongNameOf("D:\\NOSUCH.TXT"), "");
    EXPECT_EQ(platform::LongNameOf("D:\\"), "D:");
}

TEST_F(DosFs, TheDriveWithTheLongestRootWins)
{
    std::string inner = home_.AddFolder("D:/Inner Root");
    home_.AddFile("D:/Inner Root/File Inside.txt");
    home_.MapDrive('E', inner);
    EXPECT_EQ(
        platform::DosFromNative(inner + "/File Inside.txt"), "E:\\" + AliasOf("File Inside.txt"));
    EXPECT_EQ(platform::DosFromNative(inner), "E:\\");
    EXPECT_EQ(platform::DosFromNative(d_ + "/Inner Root/../Inner Root"), "E:\\");
}

TEST_F(DosFs, AliasesStayWhateverTheFolderGainsOrLoses)
{
    const std::vector<std::string> names
        = { "Holiday photo 1.jpeg", "Holiday photo 2.jpeg", "Holiday photo 3.jpeg" };
    std::vector<std::string> aliases;
    for (const std::string& name : names) {
        home_.AddFile("D:/ALIAS/" + name, FixtureFile().Content(name));
        aliases.push_back(*platform::DosFromNative(d_ + "/ALIAS/" + name));
    }
    // Another name that once would have taken a number, then the first photo's removal: the
    // others keep their DOS paths, and each still opens its own file.
    home_.AddFile("D:/ALIAS/HOLIDA~1.JPE");
    ASSERT_EQ(::unlink((d_ + "/ALIAS/" + names[0]).c_str()), 0);
    ASSERT_EQ(::rename((d_ + "/ALIAS/HOLIDA~1.JPE").c_str(), (d_ + "/ALIAS/zzz").c_str()), 0);
    for (std::size_t i = 1; i < names.size(); ++i) {
        EXPECT_EQ(platform::DosFromNative(d_ + "/ALIAS/" + names[i]), aliases[i]) << names[i];
        EXPECT_EQ(ReadNative(*platform::NativeFromDos(aliases[i])), names[i]);
    }
    EXPECT_FALSE(Exists(*platform::NativeFromDos(aliases[0])));
}

TEST_F(DosFs, ChangesRightAfterASearchAreSeen)
{
    home_.AddFile("D:/first.txt");
    EXPECT_EQ(SortedNames(FindFiles("D:\\*.*", 0)), (std::vector<std::string> { "FIRST.TXT" }));
    home_.AddFile("D:/Second Long.txt");
    EXPECT_EQ(SortedNames(FindFiles("D:\\*.*", 0)),
        (std::vector<std::string> { "FIRST.TXT", AliasOf("Second Long.txt") }));
    ASSERT_EQ(::rename((d_ + "/first.txt").c_str(), (d_ + "/third.txt").c_str()), 0);
    EXPECT_EQ(platform::NativeFromDos("D:\\THIRD.TXT"), d_ + "/third.txt");
}

// ---------------------------------------------------------------------------------------------
// Search

TEST_F(DosFs, SearchGivesSizesTimesAndBothNames)
{
    platform::DosDateTime when { 2003, 5, 6, 7, 8, 10 };
    home_.AddFile(
        "D:/WORK/Holiday Photo.bmp", FixtureFile().Content("BM").Size(1234).Modified(when));
    home_.AddFolder("D:/WORK/Sub Folder", platform::DosDateTime { 1996, 12, 31, 23, 59, 58 });
    home_.AddFolder("D:/WORK", platform::DosDateTime { 2001, 2, 3, 4, 5, 6 });
    std::vector<DosDirEntry> found = FindFiles("D:\\WORK\\*.*", platform::kDosDirectory);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].name, ".");
    EXPECT_EQ(found[1].name, "..");
    EXPECT_EQ(found[0].attributes, platform::kDosDirectory);
    EXPECT_EQ(found[0].modified.year, 2001);
    EXPECT_EQ(found[1].attributes, platform::kDosDirectory);
    const DosDirEntry* photo = Find(found, AliasOf("Holiday Photo.bmp"));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->attributes, platform::kDosArchive);
    EXPECT_EQ(photo->size, 1234u);
    EXPECT_EQ(photo->longName, "Holiday Photo.bmp");
    EXPECT_EQ(photo->nativeName, "Holiday Photo.bmp");
    const platform::DosDateTime& m = photo->modified;
    EXPECT_EQ((std::vector<int> { m.year, m.month, m.day, m.hour, m.minute, m.second }),
        (std::vector<int> { 2003, 5, 6, 7, 8, 10 }));
    const DosDirEntry* sub = Find(found, AliasOf("Sub Folder"));
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->attributes, platform::kDosDirectory);
    EXPECT_EQ(sub->size, 0u);
    EXPECT_EQ(sub->modified.year, 1996);
}

TEST_F(DosFs, RootsHaveNoDotEntries)
{
    home_.AddFolder("D:/SUB");
    EXPECT_EQ(
        Names(FindFiles("D:\\*.*", platform::kDosDirectory)), (std::vector<std::string> { "SUB" }));
    EXPECT_EQ(Names(FindFiles("D:\\SUB\\*.*", platform::kDosDirectory)),
        (std::vector<std::string> { ".", ".." }));
    EXPECT_TRUE(FindFiles("D:\\SUB\\*.*", 0).empty()); // the dot entries are folders
    EXPECT_TRUE(FindFiles("D:\\SUB\\*.BMP", platform::kDosDirectory).empty());
}

TEST_F(DosFs, AttributeMasksFollowDos)
{
    home_.AddFile("D:/A.TXT");
    ::chmod(home_.AddFile("D:/RO.TXT").c_str(), 0444);
    home_.AddFile("D:/.hid");
    home_.AddFolder("D:/SUB");
    home_.AddFolder("D:/.git");
    struct Case {
        unsigned mask;
        std::vector<std::string> names;
    } cases[] = {
        { 0x00, { "A.TXT", "RO.TXT" } }, // normal, read-only and archive files always
        { 0x01, { "A.TXT", "RO.TXT" } },
        { 0x20, { "A.TXT", "RO.TXT" } },
        { 0x02, { "A.TXT", AliasOf(".hid"), "RO.TXT" } },
        { 0x10, { "A.TXT", "RO.TXT", "SUB" } },
        { 0x12, { "A.TXT", AliasOf(".git"), AliasOf(".hid"), "RO.TXT", "SUB" } },
        { 0x27, { "A.TXT", AliasOf(".hid"), "RO.TXT" } },
        { 0x37, { "A.TXT", AliasOf(".git"), AliasOf(".hid"), "RO.TXT", "SUB" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SortedNames(FindFiles("D:\\*.*", c.mask)), c.names) << "mask " << c.mask;
    std::vector<DosDirEntry> all = FindFiles("D:\\*.*", 0x37);
    EXPECT_EQ(Find(all, "RO.TXT")->attributes, 0x21u);
    EXPECT_EQ(Find(all, AliasOf(".hid"))->attributes, 0x22u);
    EXPECT_EQ(Find(all, AliasOf(".git"))->attributes, 0x12u);
}

TEST_F(DosFs, PatternsMatchTheShortNames)
{
    home_.AddFile("D:/Holiday Photo.bmp");
    home_.AddFile("D:/clip.avi");
    home_.AddFile("D:/README");
    home_.AddFile("D:/tavren.txt");
    struct Case {
        std::string pattern;
        std::vector<std::string> names;
    } cases[] = {
        { "D:\\*.*", { "CLIP.AVI", AliasOf("Holiday Photo.bmp"), "README", "TAVREN.TXT" } },
        { "D:\\*.BMP", { AliasOf("Holiday Photo.bmp") } },
        { "D:\\*.bmp", { AliasOf("Holiday Photo.bmp") } },
        { "D:\\" + AliasOf("Holiday Photo.bmp").substr(0, 3) + "*.*",
            { AliasOf("Holiday Photo.bmp") } },
        { "D:\\*.", { "README" } },
        { "D:\\TAVREN.TXT", { "TAVREN.TXT" } },
        { "D:\\NOSUCH.*", {} },
        { "D:\\NOFOLDER\\*.*", {} },
        { "D:", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SortedNames(FindFiles(c.pattern, 0x37)), c.names) << c.pattern;
}

TEST_F(DosFs, FolderThatCannotBeReadGivesNothing)
{
    home_.AddFile("D:/Locked/inside.txt");
    home_.AddFile("D:/Open/inside.txt");
    ASSERT_EQ(FindFiles("D:\\LOCKED\\*.*", 0).size(), 1u); // cached before it is locked
    ::chmod((d_ + "/Locked").c_str(), 0);
    // Permissions do not stop root; search as an ordinary user then, through the file-system
    // user id, which also drops the file-system capabilities of this thread.
    // Only the fixture's own folders are opened to others: the folders above it (the temporary
    // folder, /tmp itself) are never changed.
    const bool root = ::geteuid() == 0;
    if (root) {
        for (std::string path = d_; path.size() >= home_.Root().size();
             path = path.substr(0, path.rfind('/')))
            ::chmod(path.c_str(), 0755);
        ::setfsuid(65534);
        DIR* probe = ::opendir((d_ + "/Open").c_str());
        if (!probe) {
            ::setfsuid(0);
            GTEST_SKIP() << "the folders above the temporary folder let no other user through";
        }
        ::closedir(probe);
    }
    std::vector<DosDirEntry> locked = FindFiles("D:\\LOCKED\\*.*", 0x37);
    std::vector<DosDirEntry> open = FindFiles("D:\\OPEN\\*.*", 0x37);
    if (root)
        ::setfsuid(0);
    EXPECT_TRUE(locked.empty());
    EXPECT_EQ(Names(open), (std::vector<std::string> { ".", "..", "INSIDE.TXT" }));
}

TEST_F(DosFs, SizesBeyondFourGigabytes)
{
    const std::uint64_t size = 5ull << 30;
    home_.AddFile("D:/big.bin", FixtureFile().Size(size));
    std::vector<DosDirEntry> found = FindFiles("D:\\BIG.BIN", 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].size, size);
    platform::DosFileStatus status;
    ASSERT_EQ(platform::GetFileStatus("D:\\BIG.BIN", status), 0);
    EXPECT_EQ(status.size, size);
}

TEST_F(DosFs, LargeFoldersAreListedWhole)
{
    for (int i = 0; i < 2500; ++i)
        home_.AddFile("D:/Picture number " + std::to_string(i) + ".bmp");
    std::vector<DosDirEntry> found = FindFiles("D:\\*.BMP", 0);
    ASSERT_EQ(found.size(), 2500u);
    std::vector<std::string> names = SortedNames(found);
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    for (const DosDirEntry& e : found)
        ASSERT_EQ(platform::NativeFromDos("D:\\" + e.name), d_ + "/" + e.nativeName);
}

// A folder this large is looked at on several threads; every entry still gets its own size,
// stored bits and link state, wherever it falls among the threads' shares.
TEST_F(DosFs, ALargeFolderIsLookedAtWholeOnSeveralThreads)
{
    const std::string folder = home_.AddFolder("D:/BIG");
    if (!HasUserXattrs(folder))
        GTEST_SKIP() << "no user extended attributes here";
    constexpr int kCount = 9000;
    for (int i = 0; i < kCount; ++i) {
        const std::string path = folder + "/f" + std::to_string(i) + ".dat";
        if (i % 101 == 0) {
            ASSERT_EQ(::symlink("missing", path.c_str()), 0);
            continue;
        }
        ASSERT_TRUE(std::ofstream(path).good());
        ASSERT_EQ(::truncate(path.c_str(), i % 1000), 0);
        if (i % 97 == 0)
            ASSERT_EQ(::setxattr(path.c_str(), "user.DOSATTRIB", "0x22", 4, 0), 0);
    }
    const std::vector<DosDirEntry> found = FindFiles("D:\\BIG\\*.*", platform::kDosHidden);
    ASSERT_EQ(found.size(), std::size_t(kCount));
    for (const DosDirEntry& e : found) {
        const int i = std::stoi(e.nativeName.substr(1));
        SCOPED_TRACE(e.nativeName);
        EXPECT_EQ(e.isDanglingLink, i % 101 == 0);
        EXPECT_EQ(e.size, i % 101 == 0 ? 0u : std::uint64_t(i % 1000));
        EXPECT_EQ((e.attributes & platform::kDosHidden) != 0, i % 101 != 0 && i % 97 == 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Status and attributes

TEST_F(DosFs, StatusOfFilesFoldersAndRoots)
{
    home_.AddFile("D:/file.txt", FixtureFile().Content("12345"));
    home_.AddFolder("D:/folder");
    ::chmod(home_.AddFile("D:/locked.txt").c_str(), 0400);
    home_.AddFile("D:/.dotfile");
    struct Case {
        std::string path;
        int attributes;
    } cases[] = {
        { "D:\\FILE.TXT", 0x20 },
        { "d:\\file.txt", 0x20 },
        { "D:\\FOLDER", 0x10 },
        { "D:\\LOCKED.TXT", 0x21 },
        { "D:\\" + AliasOf(".dotfile"), 0x22 },
        { "D:", 0x10 },
        { "D:\\", 0x10 },
        { "D:\\NOSUCH", -1 },
        { "Q:\\X", -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::GetFileAttributes(c.path), c.attributes) << c.path;
    platform::DosFileStatus status;
    ASSERT_EQ(platform::GetFileStatus("D:\\FILE.TXT", status), 0);
    EXPECT_EQ(status.size, 5u);
}

TEST_F(DosFs, ReadOnlyIsTheOwnersWriteBit)
{
    std::string native = home_.AddFile("D:/file.txt");
    ASSERT_EQ(platform::SetFileAttributes("D:\\FILE.TXT", 0x21), 0);
    struct stat st;
    ::stat(native.c_str(), &st);
    EXPECT_FALSE(st.st_mode & S_IWUSR);
    EXPECT_EQ(platform::GetFileAttributes("D:\\FILE.TXT"), 0x21);
    ASSERT_EQ(platform::SetFileAttributes("D:\\FILE.TXT", 0x20), 0);
    ::stat(native.c_str(), &st);
    EXPECT_TRUE(st.st_mode & S_IWUSR);
    EXPECT_EQ(platform::GetFileAttributes("D:\\FILE.TXT"), 0x20);
    EXPECT_EQ(platform::SetFileAttributes("D:\\NOSUCH", 0x20), -1);
}

TEST_F(DosFs, BitsLinuxCannotCarryAreStoredBesideTheFile)
{
    std::string native = home_.AddFile("D:/file.txt");
    home_.AddFolder("D:/folder");
    if (!HasUserXattrs(native))
        GTEST_SKIP() << "the test file system refuses user extended attributes";
    struct Case {
        const char* path;
        unsigned set;
        int read;
        bool stored;
    } cases[] = {
        { "D:\\FILE.TXT", 0x22, 0x22, true }, // hidden without a dot
        { "D:\\FILE.TXT", 0x24, 0x24, true }, // system
        { "D:\\FILE.TXT", 0x00, 0x00, true }, // archive cleared
        { "D:\\FILE.TXT", 0x25, 0x25, true }, // read-only with a stored bit
        { "D:\\FILE.TXT", 0x20, 0x20, false }, // back to what the file implies: nothing stored
        { "D:\\FOLDER", 0x16, 0x16, true },
        { "D:\\FOLDER", 0x30, 0x30, true }, // a folder with the archive bit
        { "D:\\FOLDER", 0x11, 0x11, true }, // a read-only folder: stored, still writable
        { "D:\\FOLDER", 0x10, 0x10, false },
    };
    char value[32];
    for (const Case& c : cases) {
        ASSERT_EQ(platform::SetFileAttributes(c.path, c.set), 0) << c.path << " " << c.set;
        EXPECT_EQ(platform::GetFileAttributes(c.path), c.read) << c.path << " " << c.set;
        std::string path = *platform::NativeFromDos(c.path);
        EXPECT_EQ(::getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value) >= 0, c.stored)
            << c.path << " " << c.set;
        struct stat st { };
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ((st.st_mode & S_IWUSR) != 0, S_ISDIR(st.st_mode) || !(c.set & 0x01))
            << c.path << " " << c.set << ": only a file's read-only bit takes the write permission";
    }
    // A search shows the stored bits, and the hidden and system ones ask for their mask bits.
    platform::SetFileAttributes("D:\\FILE.TXT", 0x26);
    EXPECT_TRUE(FindFiles("D:\\*.TXT", 0x02).empty());
    ASSERT_EQ(FindFiles("D:\\*.TXT", 0x06).size(), 1u);
    EXPECT_EQ(FindFiles("D:\\*.TXT", 0x06)[0].attributes, 0x26u);
    // Samba's binary form leads with the same hexadecimal text.
    const char samba[] = "0x21\0\3\0\3\0";
    ASSERT_EQ(::setxattr(native.c_str(), "user.DOSATTRIB", samba, sizeof samba - 1, 0), 0);
    ::chmod(native.c_str(), 0644);
    EXPECT_EQ(platform::GetFileAttributes("D:\\FILE.TXT"), 0x20); // read-only comes from the mode
    std::string longBlob = "0x24";
    longBlob += std::string(300, '\x7');
    ASSERT_EQ(::setxattr(native.c_str(), "user.DOSATTRIB", longBlob.data(), longBlob.size(), 0), 0);
    EXPECT_EQ(platform::GetFileAttributes("D:\\FILE.TXT"), 0x24);
    for (const char* junk : { "junk", "0x", "0x-4", "0xzz" }) {
        ::setxattr(native.c_str(), "user.DOSATTRIB", junk, std::strlen(junk), 0);
        EXPECT_EQ(platform::GetFileAttributes("D:\\FILE.TXT"), 0x20) << junk;
    }
}

TEST_F(DosFs, DotNamesStayHidden)
{
    home_.AddFile("D:/.hidden");
    EXPECT_EQ(platform::SetFileAttributes("D:\\" + AliasOf(".hidden"), 0x20), 0);
    EXPECT_EQ(platform::GetFileAttributes("D:\\" + AliasOf(".hidden")), 0x22);
}

TEST_F(DosFs, ModificationTimeCanBeSet)
{
    home_.AddFile("D:/file.txt");
    ASSERT_EQ(platform::SetFileModified("D:\\FILE.TXT", { 1998, 7, 14, 13, 45, 30 }), 0);
    platform::DosFileStatus status;
    ASSERT_EQ(platform::GetFileStatus("D:\\FILE.TXT", status), 0);
    const platform::DosDateTime& m = status.modified;
    EXPECT_EQ((std::vector<int> { m.year, m.month, m.day, m.hour, m.minute, m.second }),
        (std::vector<int> { 1998, 7, 14, 13, 45, 30 }));
    EXPECT_EQ(platform::SetFileModified("D:\\FILE.TXT", { 1998, 13, 1, 0, 0, 0 }), -1);
    EXPECT_EQ(platform::SetFileModified("D:\\NOSUCH", { 1998, 1, 1, 0, 0, 0 }), -1);
}

// ---------------------------------------------------------------------------------------------
// Current drive and folders

TEST_F(DosFs, CurrentFolderPerDrive)
{
    home_.AddFolder("D:/WORK/Deep Folder");
    EXPECT_EQ(platform::GetCurrentDrive(), 3); // the fixture starts in C:'s root
    std::string folder;
    ASSERT_EQ(platform::GetCurrentFolder(4, folder), 0);
    EXPECT_EQ(folder, "D:\\");

    ASSERT_EQ(platform::SetCurrentFolder("D:\\WORK\\" + AliasOf("Deep Folder")), 0);
    EXPECT_EQ(platform::GetCurrentDrive(), 3);
    EXPECT_EQ(WorkingFolder(), home_.Root() + "/drive_c"); // D: is not the current drive
    ASSERT_EQ(platform::GetCurrentFolder(4, folder), 0);
    EXPECT_EQ(folder, "D:\\WORK\\" + AliasOf("Deep Folder"));

    ASSERT_EQ(platform::SetCurrentFolder("d:\\work\\Deep Folder"), 0); // kept by its aliases
    ASSERT_EQ(platform::GetCurrentFolder(4, folder), 0);
    EXPECT_EQ(folder, "D:\\WORK\\" + AliasOf("Deep Folder"));

    ASSERT_EQ(platform::SetCurrentDrive(4), 0);
    EXPECT_EQ(WorkingFolder(), d_ + "/WORK/Deep Folder");
    ASSERT_EQ(platform::GetCurrentFolder(0, folder), 0);
    EXPECT_EQ(folder, "D:\\WORK\\" + AliasOf("Deep Folder"));
    ASSERT_EQ(platform::SetCurrentFolder("D:"), 0);
    EXPECT_EQ(WorkingFolder(), d_);

    ASSERT_EQ(platform::SetCurrentDrive(3), 0);
    EXPECT_EQ(WorkingFolder(), home_.Root() + "/drive_c");
    EXPECT_EQ(platform::SetCurrentFolder("D:\\NOSUCH"), -1);
    home_.AddFile("D:/file.txt");
    EXPECT_EQ(platform::SetCurrentFolder("D:\\FILE.TXT"), -1);
    EXPECT_EQ(platform::SetCurrentDrive(17), -1);
    EXPECT_EQ(platform::GetCurrentFolder(17, folder), -1);
}

TEST_F(DosFs, VanishedCurrentFolderFallsBackToTheRoot)
{
    home_.AddFolder("D:/GONE");
    ASSERT_EQ(platform::SetCurrentFolder("D:\\GONE"), 0);
    ASSERT_EQ(::rmdir((d_ + "/GONE").c_str()), 0);
    std::string folder;
    ASSERT_EQ(platform::GetCurrentFolder(4, folder), 0);
    EXPECT_EQ(folder, "D:\\");
    // Making the drive current takes the working folder to its root.
    ASSERT_EQ(platform::SetCurrentDrive(4), 0);
    EXPECT_EQ(WorkingFolder(), d_);
}

TEST_F(DosFs, StartFolderComesFromTheWorkingFolder)
{
    std::string deep = home_.AddFolder("D:/Work Area/sub");
    ASSERT_EQ(::chdir(deep.c_str()), 0);
    platform::ReloadDriveTable();
    EXPECT_EQ(platform::GetCurrentDrive(), 4);
    std::string folder;
    ASSERT_EQ(platform::GetCurrentFolder(0, folder), 0);
    EXPECT_EQ(folder, "D:\\" + AliasOf("Work Area") + "\\SUB");
    EXPECT_EQ(platform::FullDosPath("X.TXT"), "D:\\" + AliasOf("Work Area") + "\\SUB\\X.TXT");
}

// ---------------------------------------------------------------------------------------------
// Changing operations

TEST_F(DosFs, FoldersAreMadeAndRemoved)
{
    EXPECT_EQ(platform::MakeFolder("D:\\NEW"), 0);
    EXPECT_TRUE(Exists(d_ + "/NEW"));
    EXPECT_EQ(platform::MakeFolder("D:\\new"), -1); // exists, by its alias
    EXPECT_EQ(platform::MakeFolder("D:\\NOPARENT\\X"), -1);
    EXPECT_EQ(platform::MakeFolder("D:"), -1);
    home_.AddFile("D:/Full Folder/keep.txt", FixtureFile().Content("keep"));
    EXPECT_EQ(platform::RemoveFolder("D:\\" + AliasOf("Full Folder")), -1);
    EXPECT_EQ(ReadNative(d_ + "/Full Folder/keep.txt"), "keep");
    EXPECT_EQ(platform::RemoveFolder("D:\\" + AliasOf("Full Folder") + "\\KEEP.TXT"), -1);
    EXPECT_EQ(platform::RemoveFolder("D:\\NEW"), 0);
    EXPECT_FALSE(Exists(d_ + "/NEW"));
    EXPECT_EQ(platform::RemoveFolder("D:\\NEW"), -1);
}

TEST_F(DosFs, RenameNeverReplacesAnEntry)
{
    home_.AddFile("D:/Long Source Name.txt", FixtureFile().Content("source"));
    home_.AddFile("D:/other.txt", FixtureFile().Content("other"));
    EXPECT_EQ(platform::RenameFile("D:\\" + AliasOf("Long Source Name.txt"), "D:\\OTHER.TXT"), -1);
    EXPECT_EQ(ReadNative(d_ + "/other.txt"), "other");
    EXPECT_EQ(ReadNative(d_ + "/Long Source Name.txt"), "source");
    // Another spelling of the same entry changes nothing.
    EXPECT_EQ(platform::RenameFile("D:\\other.txt", "D:\\OTHER.TXT"), 0);
    EXPECT_TRUE(Exists(d_ + "/other.txt"));

    EXPECT_EQ(platform::RenameFile("D:\\" + AliasOf("Long Source Name.txt"), "D:\\SHORT.TXT"), 0);
    EXPECT_EQ(ReadNative(d_ + "/SHORT.TXT"), "source");
    EXPECT_FALSE(Exists(d_ + "/Long Source Name.txt"));
    EXPECT_EQ(platform::RenameFile("D:\\NOSUCH.TXT", "D:\\X.TXT"), -1);
    home_.AddFolder("D:/DIR");
    EXPECT_EQ(platform::RenameFile("D:\\SHORT.TXT", "D:\\DIR\\MOVED.TXT"), 0);
    EXPECT_EQ(ReadNative(d_ + "/DIR/MOVED.TXT"), "source");
    EXPECT_EQ(platform::RenameFile("D:\\DIR", "D:\\DIR\\INSIDE"), -1);
}

TEST_F(DosFs, RenameToNameTakesTheNameAsTheNativeName)
{
    home_.AddFile("D:/cat.jpg", FixtureFile().Content("cat"));
    home_.AddFile("D:/other.txt", FixtureFile().Content("other"));
    home_.AddFolder("D:/DIR");
    // A rename that changes only the letter case keeps the alias.
    const std::string holiday = "D:\\" + AliasOf("holiday photo.JPEG");
    struct Case {
        std::string from;
        const char* name;
        int result;
        const char* native; // the native name afterwards, of the entry renamed or refused
    };
    const Case cases[] = {
        { "D:\\CAT.JPG", "holiday photo.JPEG", 0, "holiday photo.JPEG" },
        { holiday, "Holiday Photo.jpeg", 0, "Holiday Photo.jpeg" }, // case alone
        { holiday, "Holiday Photo.jpeg", 0, "Holiday Photo.jpeg" }, // unchanged
        { holiday, "OTHER.TXT", -1, "Holiday Photo.jpeg" }, // another's alias
        { holiday, "dir", -1, "Holiday Photo.jpeg" }, // another's name
        { holiday, "..\\x.jpg", -1, "Holiday Photo.jpeg" },
        { holiday, "a/b", -1, "Holiday Photo.jpeg" },
        { holiday, "", -1, "Holiday Photo.jpeg" },
        { holiday, "..", -1, "Holiday Photo.jpeg" },
        { "D:\\NOSUCH.JPG", "x.jpg", -1, "Holiday Photo.jpeg" },
        { "D:\\DIR", "Pictures", 0, "Pictures" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::RenameToName(c.from, c.name), c.result) << c.from << " " << c.name;
        EXPECT_TRUE(Exists(d_ + "/" + c.native)) << c.name;
    }
    EXPECT_EQ(ReadNative(d_ + "/Holiday Photo.jpeg"), "cat");
    EXPECT_EQ(ReadNative(d_ + "/other.txt"), "other");
    // A name in cp932 becomes the UTF-8 native name.
    EXPECT_EQ(platform::RenameToName("D:\\OTHER.TXT", platform::Cp932FromUtf8("写真.txt")), 0);
    EXPECT_EQ(ReadNative(d_ + "/写真.txt"), "other");
}

TEST_F(DosFs, DeleteRefusesFoldersAndReadOnlyFiles)
{
    home_.AddFile("D:/plain.txt");
    ::chmod(home_.AddFile("D:/locked.txt").c_str(), 0444);
    home_.AddFolder("D:/folder");
    EXPECT_EQ(platform::DeleteFile("D:\\PLAIN.TXT"), 0);
    EXPECT_FALSE(Exists(d_ + "/plain.txt"));
    EXPECT_EQ(platform::DeleteFile("D:\\LOCKED.TXT"), -1);
    EXPECT_TRUE(Exists(d_ + "/locked.txt"));
    EXPECT_EQ(platform::DeleteFile("D:\\FOLDER"), -1);
    EXPECT_EQ(platform::DeleteFile("D:\\PLAIN.TXT"), -1);
}

// ---------------------------------------------------------------------------------------------
// Symbolic links

TEST_F(DosFs, LinksAreListedAsTheirTargets)
{
    home_.AddFile("D:/real/data.txt", FixtureFile().Content("data"));
    home_.AddLink("D:/Folder Link", "real");
    home_.AddLink("D:/file link.txt", "real/data.txt");
    home_.AddLink("D:/dangling", "nowhere");
    std::vector<DosDirEntry> found = FindFiles("D:\\*.*", 0x37);
    const DosDirEntry* folder = Find(found, AliasOf("Folder Link"));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->attributes, platform::kDosDirectory);
    EXPECT_TRUE(folder->isLink);
    const DosDirEntry* file = Find(found, AliasOf("file link.txt"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->attributes, platform::kDosArchive);
    EXPECT_EQ(file->size, 4u);
    EXPECT_TRUE(file->isLink);
    const DosDirEntry* dangling = Find(found, "DANGLING");
    ASSERT_TRUE(dangling);
    EXPECT_EQ(dangling->attributes, platform::kDosArchive);
    EXPECT_TRUE(dangling->isDanglingLink);
    // Browsing goes through a link.
    EXPECT_EQ(SortedNames(FindFiles("D:\\" + AliasOf("Folder Link") + "\\*.*", 0)),
        (std::vector<std::string> { "DATA.TXT" }));
    EXPECT_EQ(platform::GetFileAttributes("D:\\" + AliasOf("Folder Link")), 0x10);
}

// A listing carries the exact times of each regular file (what the sample store judges bands by,
// without a status call of its own per file): a file's own; of a link to a file, of each time the
// later of the link's and the target's. A folder, a dangling link and a fifo have none. The
// listing that builds the folder's names and a later one find the same.
TEST_F(DosFs, ListedFilesCarryTheirExactTimes)
{
    const std::string file = home_.AddFile("D:/plain.txt");
    // The target's modification time lies ahead of the link's; the link, made later, has the
    // later change time.
    const std::string target = home_.AddFile("D:/real/data.txt");
    const timespec ahead[2] = { { 0, UTIME_OMIT }, { std::time(nullptr) + 60, 123456789 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, target.c_str(), ahead, 0), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::string link = home_.AddLink("D:/file link.txt", "real/data.txt");
    home_.AddLink("D:/dangling", "nowhere");
    home_.AddFolder("D:/folder");
    ASSERT_EQ(::mkfifo((d_ + "/pipe").c_str(), 0600), 0);
    auto times = [](const std::string& path, bool follow) {
        struct stat st { };
        EXPECT_EQ(follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st), 0) << path;
        return platform::EntryTimes { { st.st_mtim.tv_sec, st.st_mtim.tv_nsec },
            { st.st_ctim.tv_sec, st.st_ctim.tv_nsec } };
    };
    const platform::EntryTimes linkOwn = times(link, false);
    const platform::EntryTimes linkTarget = times(link, true);
    const platform::EntryTimes linked { std::max(linkOwn.modified, linkTarget.modified),
        std::max(linkOwn.changed, linkTarget.changed) };
    ASSERT_EQ(linked.modified, linkTarget.modified);
    ASSERT_EQ(linked.changed, linkOwn.changed);
    for (int listing = 0; listing < 2; ++listing) {
        SCOPED_TRACE(listing);
        const std::vector<DosDirEntry> found = FindFiles("D:\\*.*", 0x37);
        const DosDirEntry* plain = Find(found, "PLAIN.TXT");
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->times, times(file, false));
        const DosDirEntry* viaLink = Find(found, AliasOf("file link.txt"));
        ASSERT_TRUE(viaLink);
        EXPECT_EQ(viaLink->times, linked);
        for (const std::string& none : { std::string("DANGLING"), std::string("FOLDER"),
                 std::string("REAL"), std::string("PIPE") }) {
            const DosDirEntry* entry = Find(found, none);
            ASSERT_TRUE(entry) << none;
            EXPECT_FALSE(entry->times) << none;
        }
    }
}

// A folder read again right after a change keeps its table only while the names and their kinds
// are the same: a file replaced by a folder of its name is listed as the folder.
TEST_F(DosFs, AFileReplacedByAFolderOfItsNameIsListedAsAFolder)
{
    home_.AddFile("D:/tree/entry");
    EXPECT_TRUE(platform::ListSubfolders(d_ + "/tree").empty());
    ASSERT_EQ(::unlink((d_ + "/tree/entry").c_str()), 0);
    ASSERT_EQ(::mkdir((d_ + "/tree/entry").c_str(), 0755), 0);
    const std::vector<platform::ListedSubfolder> subfolders
        = platform::ListSubfolders(d_ + "/tree");
    ASSERT_EQ(subfolders.size(), 1u);
    EXPECT_EQ(subfolders[0].name, "ENTRY");
}

// The names alone name the entries a full search lists, hidden, linked and dangling ones too, and
// leave out what the search leaves out.
TEST_F(DosFs, FolderEntryNamesAreTheNamesOfASearch)
{
    home_.AddFile("D:/list/Second Long.txt");
    home_.AddFile("D:/list/.dotted");
    home_.AddFile("D:/list/.~korva4242_1");
    home_.AddFolder("D:/list/sub");
    home_.AddLink("D:/list/file link.txt", "Second Long.txt");
    home_.AddLink("D:/list/dangling", "nowhere");
    std::vector<std::pair<std::string, std::string>> searched;
    for (const DosDirEntry& entry : FindFiles("D:\\LIST\\*.*", 0x37)) {
        if (entry.name != "." && entry.name != "..")
            searched.emplace_back(entry.name, entry.nativeName);
    }
    std::vector<std::pair<std::string, std::string>> named;
    for (const platform::FolderEntryName& entry : platform::FolderEntryNames(d_ + "/list"))
        named.emplace_back(entry.alias, entry.nativeName);
    std::sort(searched.begin(), searched.end());
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, searched);
    EXPECT_EQ(named.size(), 5u) << "the temporary entry is no entry";
    EXPECT_TRUE(platform::FolderEntryNames(d_ + "/missing").empty());
    EXPECT_TRUE(platform::FolderEntryNames(d_ + "/list/Second Long.txt").empty());
}

TEST_F(DosFs, TreeWalksRemoveAndRecreateLinksNotTheirTargets)
{
    home_.AddFile("D:/real/data.txt", FixtureFile().Content("data"));
    home_.AddLink("D:/Folder Link", "real");
    home_.AddLink("D:/dangling", "nowhere");
    EXPECT_TRUE(platform::IsSymbolicLink("D:\\" + AliasOf("Folder Link")));
    EXPECT_FALSE(platform::IsSymbolicLink("D:\\REAL"));
    EXPECT_FALSE(platform::IsSymbolicLink("D:\\NOSUCH"));
    EXPECT_EQ(platform::RemoveFolder("D:\\" + AliasOf("Folder Link")), -1); // never through a link

    std::string target;
    ASSERT_EQ(platform::ReadSymbolicLink("D:\\" + AliasOf("Folder Link"), target), 0);
    EXPECT_EQ(target, "real");
    EXPECT_EQ(platform::ReadSymbolicLink("D:\\REAL", target), -1);
    ASSERT_EQ(platform::MakeSymbolicLink(target, "D:\\COPY"), 0);
    EXPECT_TRUE(platform::IsSymbolicLink("D:\\COPY"));
    EXPECT_EQ(ReadNative(*platform::NativeFromDos("D:\\COPY\\DATA.TXT")), "data");
    EXPECT_EQ(platform::MakeSymbolicLink(target, "D:\\COPY"), -1);

    EXPECT_EQ(platform::RemoveSymbolicLink("D:\\" + AliasOf("Folder Link")), 0);
    EXPECT_FALSE(Exists(d_ + "/Folder Link"));
    EXPECT_EQ(ReadNative(d_ + "/real/data.txt"), "data");
    EXPECT_EQ(platform::RemoveSymbolicLink("D:\\REAL"), -1);
    EXPECT_EQ(platform::DeleteFile("D:\\COPY"), 0); // a link to a folder goes as a file
    EXPECT_TRUE(Exists(d_ + "/real/data.txt"));
    EXPECT_EQ(platform::DeleteFile("D:\\DANGLING"), 0);
    EXPECT_FALSE(Exists(d_ + "/dangling"));
}

// ---------------------------------------------------------------------------------------------
// Program and Windows folders

TEST_F(DosFs, ProgramFolderFollowsTheEnvironment)
{
    std::string folder = home_.AddFolder("C:/Korva Program");
    ::setenv("KORVA_PROGRAM_DIR", (folder + "/").c_str(), 1);
    EXPECT_EQ(platform::NativeProgramFolder(), folder);
    EXPECT_EQ(platform::ProgramFolder(), "C:\\" + AliasOf("Korva Program"));
    EXPECT_EQ(platform::ModuleFileName().rfind("C:\\" + AliasOf("Korva Program") + "\\", 0), 0u)
        << platform::ModuleFileName();
    ::setenv("KORVA_PROGRAM_DIR", (home_.Root() + "/drive_c").c_str(), 1);
    EXPECT_EQ(platform::ProgramFolder(), "C:"); // a root is the bare drive
    ::setenv("KORVA_PROGRAM_DIR", "/proc", 1);
    EXPECT_EQ(platform::ProgramFolder(), ""); // no drive holds it

    // Without the variable, the folder of the running program.
    ::unsetenv("KORVA_PROGRAM_DIR");
    home_.MapDrive('Z', "/");
    char exe[PATH_MAX] = {};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    std::string exeFolder(exe);
    exeFolder.resize(exeFolder.rfind('/'));
    EXPECT_EQ(platform::NativeProgramFolder(), exeFolder);
    EXPECT_EQ(platform::ModuleFileName(), platform::DosFromNative(exe));
}

TEST_F(DosFs, WindowsFolderIsMadeWhenMissing)
{
    ASSERT_EQ(::rmdir((home_.Root() + "/drive_c/WINDOWS").c_str()), 0);
    EXPECT_EQ(platform::WindowsFolder(), "C:\\WINDOWS");
    EXPECT_EQ(platform::GetFileAttributes("C:\\WINDOWS"), 0x10);
}

TEST_F(DosFs, AWindowsFolderInAnotherCaseIsTheWindowsFolder)
{
    // A user who made drive_c/windows and its korva.ini by hand.
    for (const char* name : { "windows", "Windows" }) {
        const std::string driveC = home_.Root() + "/drive_c";
        ::rmdir((driveC + "/WINDOWS").c_str());
        ASSERT_EQ(::mkdir((driveC + "/" + name).c_str(), 0777), 0);
        std::ofstream(driveC + "/" + name + "/korva.ini") << "[TessmereMode]\r\n";
        platform::ReloadDriveTable();
        EXPECT_EQ(platform::WindowsFolder(), "C:\\WINDOWS") << name;
        EXPECT_EQ(Names(FindFiles("C:\\*.*", 0x10)), std::vector<std::string> { "WINDOWS" })
            << name << ": no second Windows folder";
        EXPECT_EQ(
            platform::NativeFromDos("C:\\WINDOWS\\KORVA.INI"), driveC + "/" + name + "/korva.ini");
        ASSERT_EQ(::unlink((driveC + "/" + name + "/korva.ini").c_str()), 0);
        ASSERT_EQ(::rmdir((driveC + "/" + name).c_str()), 0);
    }
}

} // namespace

// Samples are decoded on worker threads that resolve DOS paths while the user-interface thread
// resolves others: the folder names read on either side, and the cache dropping the folders used
// longest ago, must not trip over each other.
TEST_F(DosFs, PathsResolveOnSeveralThreadsAtOnce)
{
    constexpr int kFolders = 300; // more than the cache keeps, so that it drops folders meanwhile
    for (int i = 0; i < kFolders; ++i)
        home_.AddFile("D:/F" + std::to_string(i) + "/long name " + std::to_string(i) + ".jpg");
    std::atomic<int> wrong = 0;
    auto resolve = [&](int seed) {
        for (int n = 0; n < 600; ++n) {
            const int i = (seed * 7919 + n * 104729) % kFolders;
            const std::string dos = "D:\\F" + std::to_string(i) + "\\"
                + AliasOf("long name " + std::to_string(i) + ".jpg");
            const std::optional<std::string> native = platform::NativeFromDos(dos);
            if (!native
                || native->find("long name " + std::to_string(i) + ".jpg") == std::string::npos)
                ++wrong;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 1; t <= 6; ++t)
        threads.emplace_back(resolve, t);
    resolve(0);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}
