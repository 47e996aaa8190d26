#include "model/DirectoryModel.h"

#include "model/EntryOrder.h"
#include "model/FileEntry.h"
#include "model/FileKind.h"
#include "platform/DosFs.h"
#include "platform/Text.h"
#include "support/AliasOf.h"
#include "support/TempKorvaHome.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::DosDateTime;

DosDateTime Day(int year, int month = 6, int day = 15, int hour = 12, int minute = 30)
{
    return { year, month, day, hour, minute, 0 };
}

FixtureFile Sized(std::uint64_t size, std::optional<DosDateTime> modified = std::nullopt)
{
    FixtureFile file;
    file.size = size;
    file.modified = modified;
    return file;
}

// The names of a list, each as name followed by extension.
std::vector<std::string> Names(const FileListData& list)
{
    std::vector<std::string> names;
    for (const std::string& line : list.Items()) {
        names.push_back(ParseEntry(line).FileName());
    }
    return names;
}

// Records the hand-over points the sample store is given.
class RecordingHooks : public FileListHooks {
public:
    void SelectDiscFolder(FileListData& list, std::string_view drive) override
    {
        discDrives.emplace_back(drive);
        itemsAtSelect = list.Count();
    }
    int LoadStore(FileListData& list, std::string_view folder) override
    {
        storeFolders.emplace_back(folder);
        itemsAtLoad = list.Count();
        return -1; // no store: the list must stay as it is
    }

    std::vector<std::string> discDrives;
    std::vector<std::string> storeFolders;
    int itemsAtSelect = -1;
    int itemsAtLoad = -1;
};

class DirectoryModel : public ::testing::Test {
protected:
    void SetUp() override { home.AddDrive('D'); }

    TempKorvaHome home;
    FileListData list;
};

TEST_F(DirectoryModel, ReadsFoldersFirstThenFilesAsLines)
{
    home.AddFolder("D:/WORK/PHOTO", Day(1996, 1, 2, 3, 4));
    home.AddFile("D:/WORK/KORVA.BMP", Sized(1234, Day(2003, 7, 9, 14, 5)));
    home.AddFile("D:/WORK/README", Sized(7, Day(2003, 7, 9, 14, 5)));
    home.AddFolder("D:/WORK", Day(2001));

    list.caret = 5;
    ASSERT_EQ(OpenFolder(list, "D:\\WORK"), 0);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(ParseEntry(list.Text(0)).kind, EntryKind::Parent);
    EXPECT_EQ(list.Text(1), "D____:PHOTO                  96-01-02 03:04");
    // SortMode 0: no extension first.
    EXPECT_EQ(list.Text(2), "____A:README               7 03-07-09 14:05");
    EXPECT_EQ(list.Text(3), "____A:KORVA    .BMP     1234 03-07-09 14:05");
    EXPECT_EQ(list.caret, 0);
    EXPECT_EQ(list.folder, "D:\\WORK");
    EXPECT_EQ(list.mask, "*.*");
    EXPECT_FALSE(list.readOnlyMedia);
    for (const std::string& line : list.Items())
        EXPECT_EQ(line.size(), kEntryLength) << line;
}

// Beside each line the list keeps the kind of its file by the native name, in every order; a
// line set without one (a loaded file list) is classified by its own 8.3 extension.
TEST_F(DirectoryModel, EachLineKeepsTheKindOfItsNativeName)
{
    const std::vector<std::pair<std::string, int>> files = {
        { "clip.webm", kKindAvi },
        { "film.mpeg", kKindAvi },
        { "photo.webp", kKindPicture },
        { "x.bmpx", kKindOther },
        { "CAT.BMP", kKindBitmap },
    };
    for (std::size_t n = 0; n < files.size(); ++n)
        home.AddFile("D:/WORK/" + files[n].first, Sized(10 * (files.size() - n)));
    home.AddFolder("D:/WORK/PICS.BMP");
    for (int sortMode = 0; sortMode < 4; ++sortMode) {
        list.sortMode = sortMode;
        ASSERT_EQ(OpenFolder(list, "D:\\WORK"), 0);
        ASSERT_EQ(list.Count(), 7);
        const std::vector<std::string> names = Names(list);
        for (const auto& [name, kind] : files) {
            const auto at = std::find(names.begin(), names.end(), AliasOf(name));
            ASSERT_NE(at, names.end()) << name;
            EXPECT_EQ(list.Kind(static_cast<int>(at - names.begin())), kind)
                << name << " in order " << sortMode;
        }
    }
    EXPECT_EQ(list.Kind(7), kKindOther);

    // Lines inserted, deleted and replaced one by one leave the other lines their kinds.
    const std::string webm = list.Text(6).data();
    ASSERT_EQ(ParseEntry(webm).FileName(), AliasOf("clip.webm"));
    list.Erase(0);
    list.Insert(0, "....");
    list.Replace(1, list.Text(1).data());
    EXPECT_EQ(list.Kind(6), kKindAvi);
    list.Replace(6, webm, kKindAvi);
    EXPECT_EQ(list.Kind(6), kKindAvi);
    list.Replace(6, webm);
    EXPECT_EQ(list.Kind(6), kKindPicture);

    EntrySource loaded;
    loaded.name = AliasOf("clip.webm");
    list.SetItems({ MakeEntry(loaded) });
    EXPECT_EQ(list.Kind(0), kKindPicture);
}

TEST_F(DirectoryModel, OpenFolderMakesTheFolderCurrent)
{
    home.AddFolder("D:/WORK/SUB");
    ASSERT_EQ(OpenFolder(list, "D:\\WORK\\SUB"), 0);
    std::string current;
    EXPECT_EQ(platform::GetCurrentDrive(), 4);
    ASSERT_EQ(platform::GetCurrentFolder(0, current), 0);
    EXPECT_EQ(current, "D:\\WORK\\SUB");

    ASSERT_EQ(OpenFolder(list, "d:"), 0); // a root is the bare drive
    ASSERT_EQ(platform::GetCurrentFolder(4, current), 0);
    EXPECT_EQ(current, "D:\\");
}

TEST_F(DirectoryModel, ARootListsNoParentEntry)
{
    home.AddFolder("D:/WORK");
    home.AddFile("D:/A.TXT", Sized(1));
    ASSERT_EQ(OpenFolder(list, "D:"), 0);
    EXPECT_EQ(Names(list), (std::vector<std::string> { "WORK", "A.TXT" }));
}

TEST_F(DirectoryModel, WhichEntriesAreListed)
{
    home.AddFolder("D:/WORK/.cache"); // hidden folder: passed over like a system one
    home.AddFolder("D:/WORK/SHOWN");
    home.AddFile("D:/WORK/.profile", Sized(3)); // hidden file: listed, with its "H"
    home.AddFile("D:/WORK/PLAIN.TXT", Sized(3));
    std::string bare = home.AddFile("D:/WORK/BARE.TXT", Sized(3));
    if (platform::SetFileAttributes("D:\\WORK\\BARE.TXT", 0) != 0)
        GTEST_SKIP() << "attribute bits cannot be stored on this file system";
    ASSERT_EQ(platform::GetFileAttributes("D:\\WORK\\BARE.TXT"), 0);

    // A file whose stored bits are all clear (as Samba stores them when a Windows client
    // clears the archive bit) is an ordinary file and listed like one.
    ASSERT_EQ(OpenFolder(list, "D:\\WORK"), 0);
    std::vector<std::string> names = Names(list);
    ASSERT_EQ(names.size(), 5u) << testing::PrintToString(names);
    EXPECT_EQ(names[0], "..");
    EXPECT_EQ(names[1], "SHOWN");
    EXPECT_EQ(std::count(names.begin(), names.end(), "BARE.TXT"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "PLAIN.TXT"), 1);
}

TEST_F(DirectoryModel, SortModesOrderEachGroup)
{
    home.AddFolder("D:/WORK/ZED.A", Day(1999));
    home.AddFolder("D:/WORK/ALPHA.B", Day(2005));
    home.AddFolder("D:/WORK/-DASH", Day(1990));
    home.AddFile("D:/WORK/OLD.JPG", Sized(99999999, Day(1996, 1, 1)));
    home.AddFile("D:/WORK/NEW.BMP", Sized(100000000, Day(2003, 1, 1)));
    home.AddFile("D:/WORK/HUGE.AVI", Sized(1ull << 40, Day(2010, 5, 5)));
    home.AddFile("D:/WORK/TINY", Sized(0, Day(1999, 12, 31)));
    struct Case {
        int mode;
        std::vector<std::string> names;
    } cases[] = {
        { 0, { "-DASH", "..", "ZED.A", "ALPHA.B", "TINY", "HUGE.AVI", "NEW.BMP", "OLD.JPG" } },
        { 1, { "-DASH", "..", "ALPHA.B", "ZED.A", "HUGE.AVI", "NEW.BMP", "OLD.JPG", "TINY" } },
        { 2, { "-DASH", "..", "ZED.A", "ALPHA.B", "TINY", "OLD.JPG", "NEW.BMP", "HUGE.AVI" } },
        // By the full date, although the lines show two-digit years ("05" after "90").
        { 3, { "-DASH", "ZED.A", "ALPHA.B", "OLD.JPG", "TINY", "NEW.BMP", "HUGE.AVI" } },
    };
    for (const Case& c : cases) {
        list.sortMode = c.mode;
        ASSERT_EQ(OpenFolder(list, "D:\\WORK"), 0);
        std::vector<std::string> names = Names(list);
        if (c.mode == 3) {
            // The parent entry carries the date of the folder above, which the fixture does not
            // set; take it out and check the rest.
            auto parent = std::find(names.begin(), names.end(), "..");
            ASSERT_NE(parent, names.end());
            names.erase(parent);
        }
        EXPECT_EQ(names, c.names) << "SortMode " << c.mode;
    }
}

TEST_F(DirectoryModel, MasksSelectFilesButNeverFolders)
{
    home.AddFolder("D:/WORK/SUB");
    home.AddFolder("D:/WORK/SUB.BMP");
    home.AddFile("D:/WORK/A.BMP");
    home.AddFile("D:/WORK/AB.JPG");
    home.AddFile("D:/WORK/ABC");
    home.AddFile("D:/WORK/SUB/INNER.BMP");
    // "ソ" and "表" end in the byte 5C, which is "\" on its own.
    home.AddFile("D:/WORK/ソ1.TXT");
    home.AddFile("D:/WORK/表.BMP");
    const std::string so = platform::Cp932FromUtf8("ソ");
    const std::string hyo = platform::Cp932FromUtf8("表");
    struct Case {
        std::string mask;
        std::vector<std::string> files;
    } cases[] = {
        { "*.*", { "ABC", "A.BMP", hyo + ".BMP", "AB.JPG", so + "1.TXT" } },
        { "*.BMP", { "A.BMP", hyo + ".BMP" } },
        { "*.bmp", { "A.BMP", hyo + ".BMP" } },
        { so + "*.*", { so + "1.TXT" } },
        { hyo + ".BMP", { hyo + ".BMP" } },
        { "A?.*", { "A.BMP", "AB.JPG" } },
        { "*", { "ABC" } },
        { "NONE.*", {} },
        // A mask must not reach into another folder.
        { "SUB\\*.BMP", {} },
        { "..\\WORK\\*.*", {} },
        { "C:*.*", {} },
    };
    for (const Case& c : cases) {
        ASSERT_EQ(OpenFolder(list, "D:\\WORK", c.mask), 0) << c.mask;
        std::vector<std::string> names = Names(list);
        ASSERT_GE(names.size(), 3u) << c.mask;
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
            (std::vector<std::string> { "..", "SUB", "SUB.BMP" }))
            << c.mask;
        EXPECT_EQ(std::vector<std::string>(names.begin() + 3, names.end()), c.files) << c.mask;
        EXPECT_EQ(list.mask, c.mask);
    }
}

TEST_F(DirectoryModel, NoEntryIsDroppedPastTwoThousand)
{
    // Made natively, which is quicker for thousands of entries.
    const std::string many = home.AddFolder("D:/MANY");
    for (int i = 0; i < 2100; ++i) {
        std::filesystem::create_directory(many + "/D" + std::to_string(i));
        std::ofstream(many + "/F" + std::to_string(i) + ".TXT") << std::string(i, 'x');
    }
    list.sortMode = 2;
    ASSERT_EQ(OpenFolder(list, "D:\\MANY"), 0);
    ASSERT_EQ(list.Count(), 1 + 2100 + 2100);
    for (int i = 0; i < 2100; ++i) {
        ParsedEntry file = ParseEntry(list.Text(1 + 2100 + i));
        ASSERT_EQ(file.name, "F" + std::to_string(i)) << i; // sizes 0 to 2099 in order
    }
}

TEST_F(DirectoryModel, AFolderThatCannotBeReadGivesAnEmptyList)
{
    home.AddFile("D:/FILE.TXT", Sized(5));
    home.AddFolder("D:/EMPTY");
    home.MapDrive('N', home.Root() + "/missing"); // a drive that is not ready
    const char* folders[] = { "D:\\NOPE", "D:\\FILE.TXT", "N:", "N:\\X", "Q:" };
    for (const char* folder : folders) {
        list.Add("stale line");
        EXPECT_EQ(OpenFolder(list, folder), 0) << folder;
        EXPECT_EQ(list.Count(), 0) << folder;
        EXPECT_EQ(list.folder, folder);
    }
    // A folder without read permission; root reads it all the same, so only others can see
    // the refusal.
    if (geteuid() != 0) {
        const std::string locked = home.AddFolder("D:/LOCKED");
        home.AddFile("D:/LOCKED/IN.TXT", Sized(1));
        chmod(locked.c_str(), 0);
        EXPECT_EQ(OpenFolder(list, "D:\\LOCKED"), 0);
        EXPECT_EQ(list.Count(), 0);
        chmod(locked.c_str(), 0755);
    }
    // An empty folder other than the root holds its parent entry alone.
    ASSERT_EQ(OpenFolder(list, "D:\\EMPTY"), 0);
    EXPECT_EQ(Names(list), (std::vector<std::string> { ".." }));
    // Texts without a drive are refused with an empty list.
    for (const char* folder : { "", "WORK", "\\WORK" }) {
        list.Add("stale line");
        EXPECT_EQ(OpenFolder(list, folder), -1) << folder;
        EXPECT_EQ(list.Count(), 0) << folder;
    }
}

TEST_F(DirectoryModel, RemoteDrivesMarkReadOnlyMediaAndHandOverToTheStore)
{
    home.AddDrive('E', platform::kDriveRemote);
    home.AddFolder("E:/PICS/A");
    home.AddFile("E:/PICS/CAT.JPG", Sized(10));
    home.AddFile("D:/WORK/DOG.JPG", Sized(10));
    RecordingHooks hooks;
    list.hooks = &hooks;

    ASSERT_EQ(OpenFolder(list, "E:\\PICS"), 0);
    EXPECT_TRUE(list.readOnlyMedia);
    EXPECT_EQ(hooks.discDrives, (std::vector<std::string> { "E:" }));
    EXPECT_EQ(hooks.storeFolders, (std::vector<std::string> { "E:\\PICS" }));
    EXPECT_EQ(hooks.itemsAtLoad, 3); // the store sees the lines it attaches samples to
    EXPECT_EQ(list.Count(), 3); // and its failure leaves them

    ASSERT_EQ(OpenFolder(list, "D:\\WORK"), 0);
    EXPECT_FALSE(list.readOnlyMedia);
    EXPECT_EQ(hooks.discDrives.size(), 1u);
    EXPECT_EQ(hooks.storeFolders.back(), "D:\\WORK");

    // ReadFolder alone re-reads with the stored folder, mask and order.
    list.sortMode = 1;
    list.mask = "*.TXT";
    ASSERT_EQ(ReadFolder(list), 0);
    EXPECT_EQ(Names(list), (std::vector<std::string> { ".." }));
    EXPECT_EQ(hooks.storeFolders.size(), 3u);
}

TEST_F(DirectoryModel, FolderPassLinesAreTheListedFoldersInSearchOrder)
{
    for (const char* name : { "ZOO", "ALPHA", "MIDDLE", ".hidden" })
        home.AddFolder(std::string("D:/") + name, Day(1999, 3, 4, 5, 6));
    home.AddFile("D:/FILE.TXT");
    home.AddFolder("D:/WORK/SUB");
    std::vector<std::string> lines = FolderPassLines("D:");
    std::sort(lines.begin(), lines.end());
    ASSERT_EQ(lines.size(), 4u) << testing::PrintToString(lines);
    EXPECT_EQ(lines,
        (std::vector<std::string> { "D____:ALPHA                  99-03-04 05:06",
            "D____:MIDDLE                 99-03-04 05:06",
            "D____:WORK                   " + lines[2].substr(kEntryDateColumn),
            "D____:ZOO                    99-03-04 05:06" }));
    // The lines come as ReadFolder lists them, apart from their order.
    std::vector<std::string> sub = FolderPassLines("D:\\WORK");
    ASSERT_EQ(OpenFolder(list, "D:\\WORK"), 0);
    ASSERT_EQ(sub.size(), 2u);
    EXPECT_EQ(std::count(sub.begin(), sub.end(), list.Text(0)), 1);
    EXPECT_EQ(std::count(sub.begin(), sub.end(), list.Text(1)), 1);
    EXPECT_TRUE(FolderPassLines("D:\\NOPE").empty());
    EXPECT_TRUE(FolderPassLines("").empty());
}

// ReadFolder reads the folder once and splits the entries into its two passes; what it lists
// must be what a folder search and a file search of their own would give.
TEST_F(DirectoryModel, OneReadListsWhatTwoSearchesWould)
{
    home.AddFolder("D:/MIX/.git");
    home.AddFolder("D:/MIX/Long Folder Name");
    home.AddFolder("D:/MIX/SUB");
    home.AddFile("D:/MIX/.hidden.bmp");
    home.AddFile("D:/MIX/Mixed Case Picture.jpeg", Sized(5));
    home.AddFile("D:/MIX/plain.bmp", Sized(6));
    home.AddFile("D:/MIX/PLAIN.BMP", Sized(7)); // collides: gets an alias
    home.AddFile("D:/MIX/画像.bmp", Sized(8));
    if (platform::SetFileAttributes("D:\\MIX\\PLAIN.BMP", platform::kDosSystem) != 0)
        GTEST_SKIP() << "attribute bits cannot be stored on this file system";

    for (const char* mask : { "*.*", "*.BMP", "P*.*" }) {
        std::vector<std::string> expected;
        for (const platform::DosDirEntry& entry :
            platform::FindFiles("D:\\MIX\\*.*", platform::kDosDirectory)) {
            if (entry.attributes & platform::kDosDirectory && entry.name != ".")
                expected.push_back(entry.name);
        }
        for (const platform::DosDirEntry& entry :
            platform::FindFiles(std::string("D:\\MIX\\") + mask,
                platform::kDosArchive | platform::kDosSystem | platform::kDosHidden
                    | platform::kDosReadOnly)) {
            if (!(entry.attributes & platform::kDosDirectory) && entry.name != ".")
                expected.push_back(entry.name);
        }
        ASSERT_EQ(OpenFolder(list, "D:\\MIX", mask), 0);
        std::vector<std::string> names = Names(list);
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << mask;
    }
}

} // namespace
