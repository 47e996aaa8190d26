// The copy engine on real files in a temporary drive: one file, folder trees, the questions and
// errors it hands to its control, and the faults it must survive without losing anything.
#include "fileops/CopyEngine.h"

#include "fileops/ScriptedCopyLoopControl.h"
#include "model/FitPath.h"
#include "support/AliasOf.h"
#include "support/FileContents.h"
#include "support/SmallTmpfs.h"
#include "support/TempKorvaHome.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Error = ScriptedCopyLoopControl::Error;
using StatusLine = ScriptedCopyLoopControl::StatusLine;

namespace {

std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return bytes;
}

class CopyEngineTest : public ::testing::Test {
protected:
    TempKorvaHome home;
    std::string d = home.AddDrive('D');
    ScriptedCopyLoopControl control;
    CopyEngine engine { control, DragSourceKind::FileList };

    std::string File(const std::string& path, const std::string& content,
        platform::DosDateTime modified = { 2003, 5, 6, 7, 8, 10 })
    {
        return home.AddFile(path, FixtureFile().Content(content).Modified(modified));
    }
};

TEST(PercentOf, CountsWholePercentOfSizesUpToTheLargest)
{
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(PercentOf(0, 0), 0);
    EXPECT_EQ(PercentOf(10000, 20000), 50);
    EXPECT_EQ(PercentOf(19999, 20000), 99);
    EXPECT_EQ(PercentOf(20000, 20000), 100);
    EXPECT_EQ(PercentOf(kMax / 2, kMax), 49);
    EXPECT_EQ(PercentOf(kMax, kMax), 100);
    EXPECT_EQ(PercentOf(5'000'000'000, 10'000'000'000), 50);
}

TEST_F(CopyEngineTest, AFileArrivesWithItsLongNameContentAndTime)
{
    const std::string source = File("D:/PHOTO/photo 1.jpg", Pattern(20000));
    home.AddFolder("D:/BACKUP");
    EXPECT_EQ(
        engine.CopyEntry("D:\\PHOTO\\" + AliasOf("photo 1.jpg"), "D:\\BACKUP"), CopyResult::Copied);
    const std::string copy = home.Native("D:/BACKUP/photo 1.jpg");
    EXPECT_EQ(ReadContents(copy), ReadContents(source));
    EXPECT_EQ(platform::GetNativeStatus(copy).modified, platform::GetNativeStatus(source).modified);
    EXPECT_EQ(TreeOf(home.Native("D:/BACKUP")), (std::vector<std::string> { "photo 1.jpg" }));
    EXPECT_EQ(control.Progress().back(), 0) << "the bar is cleared at the end";
    EXPECT_NE(std::find(control.Progress().begin(), control.Progress().end(), 100),
        control.Progress().end());
    EXPECT_EQ(control.StatusLines(),
        (std::vector<StatusLine> { { 1, FitPath("D:\\PHOTO\\photo 1.jpg", 40) }, { 2, "   --->" },
            { 3, FitPath("D:\\BACKUP\\photo 1.jpg", 40) }, { 1, "" }, { 2, "" } }));
    EXPECT_EQ(engine.Copied().size(), 1u);
    EXPECT_TRUE(control.Errors().empty());
}

// What a copy that was killed left: its temporary file, under a process that no longer runs.
TEST_F(CopyEngineTest, TemporaryFilesOfAKilledCopyAreNeitherListedNorCopiedAndGoWhenABatchComes)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string leftover = ".~korva" + std::to_string(child) + "_0";
    File("D:/ALBUM/a.jpg", "a");
    File("D:/ALBUM/" + leftover, "half a copy");
    File("D:/DEST/" + leftover, "half a copy");

    std::vector<std::string> listed;
    for (const platform::DosDirEntry& entry : platform::FindFiles("D:\\ALBUM\\*.*", 0x16))
        listed.push_back(entry.longName);
    EXPECT_EQ(listed, (std::vector<std::string> { ".", "..", "a.jpg" }));

    EXPECT_EQ(engine.CopyEntry("D:\\ALBUM", "D:\\DEST"), CopyResult::Copied);
    EXPECT_EQ(TreeOf(home.Native("D:/DEST")), (std::vector<std::string> { "ALBUM", "ALBUM/a.jpg" }))
        << "the copy took nothing of it along, and the batch removed the one where it wrote";
    EXPECT_TRUE(fs::exists(home.Native("D:/ALBUM/" + leftover))) << "a source is only read";

    // A folder removed for good goes whole, its leftover too.
    EXPECT_EQ(engine.RemoveEntry("D:\\ALBUM"), 0);
    EXPECT_FALSE(fs::exists(home.Native("D:/ALBUM")));
}

TEST_F(CopyEngineTest, AnEmptyFileMakesAnEmptyCopyAndAMissingSourceNothing)
{
    File("D:/A/EMPTY.TXT", "");
    home.AddFolder("D:/B");
    EXPECT_EQ(engine.CopyOneFile("D:\\A\\EMPTY.TXT", "D:\\B\\EMPTY.TXT"), CopyResult::Copied);
    EXPECT_TRUE(fs::exists(home.Native("D:/B/EMPTY.TXT")));
    EXPECT_EQ(fs::file_size(home.Native("D:/B/EMPTY.TXT")), 0u);
    EXPECT_EQ(std::count(control.Progress().begin(), control.Progress().end(), 100), 0);
    EXPECT_EQ(engine.CopyOneFile("D:\\A\\GONE.TXT", "D:\\B\\GONE.TXT"), CopyResult::Skipped);
    EXPECT_EQ(engine.CopyEntry("D:\\A\\GONE.TXT", "D:\\B"), CopyResult::Failed)
        << "a dropped path that no longer exists fails the entry";
    EXPECT_TRUE(control.Errors().empty());
}

TEST_F(CopyEngineTest, AnExistingDestinationIsReplacedOnlyWhenTheAnswerSaysSo)
{
    File("D:/A/X.TXT", "new");
    const std::string old = File("D:/B/X.TXT", "old");
    ScriptedCopyLoopControl declining({ ConflictAnswer::Skip });
    CopyEngine asking(declining, DragSourceKind::FileList);
    EXPECT_EQ(asking.CopyEntry("D:\\A\\X.TXT", "D:\\B"), CopyResult::Skipped);
    EXPECT_EQ(ReadContents(old), "old");
    EXPECT_TRUE(asking.Copied().empty()) << "a declined file is no copied source";
    EXPECT_EQ(declining.Conflicts(), (std::vector<std::string> { "D:\\B\\X.TXT" }));

    ScriptedCopyLoopControl replacing({ ConflictAnswer::Replace });
    CopyEngine replace(replacing, DragSourceKind::FileList);
    EXPECT_EQ(replace.CopyEntry("D:\\A\\X.TXT", "D:\\B"), CopyResult::Copied);
    EXPECT_EQ(ReadContents(old), "new");

    File("D:/A/X.TXT", "newer");
    EXPECT_EQ(engine.CopyOneFile("D:\\A\\X.TXT", "D:\\B\\X.TXT", OverwriteQuestion::Never),
        CopyResult::Copied);
    EXPECT_EQ(ReadContents(old), "newer");
    EXPECT_TRUE(control.Conflicts().empty());
}

TEST_F(CopyEngineTest, TheSameFileUnderAnotherSpellingIsNeverCopiedOntoItself)
{
    const std::string source = File("D:/A/photo 1.jpg", "precious");
    ASSERT_EQ(::link(source.c_str(), home.Native("D:/A/HARD.JPG").c_str()), 0);
    home.AddLink("D:/A/SOFT.JPG", "photo 1.jpg");
    const std::string alias = "D:\\A\\" + AliasOf("photo 1.jpg");
    for (const std::string& other : { alias, std::string("D:\\A\\HARD.JPG"),
             std::string("D:\\A\\SOFT.JPG"), std::string("d:\\a\\photo 1.JPG") }) {
        ScriptedCopyLoopControl replacing({ ConflictAnswer::Replace });
        CopyEngine copying(replacing, DragSourceKind::FileList);
        EXPECT_EQ(copying.CopyOneFile(alias, other), CopyResult::Failed) << other;
        EXPECT_EQ(replacing.Conflicts().size(), 1u) << "asked first, as the old engine did";
        EXPECT_TRUE(replacing.Errors().empty()) << "without a message";
        EXPECT_EQ(ReadContents(source), "precious") << other;
    }
}

TEST_F(CopyEngineTest, AFolderTreeCopiesWithLongNamesTimesHiddenEntriesAndLinks)
{
    File("D:/SRC/Album One/photo 1.jpg", "one", { 1999, 12, 31, 23, 59, 58 });
    File("D:/SRC/Album One/.hidden/inner.txt", "hidden folder");
    File("D:/SRC/.profile", "hidden file");
    File("D:/SRC/README.TXT", "readme");
    home.AddFolder("D:/ELSEWHERE/BIG");
    File("D:/ELSEWHERE/BIG/LARGE.BIN", "not to be copied twice");
    home.AddLink("D:/SRC/BIGLINK", "../ELSEWHERE/BIG");
    home.AddLink("D:/SRC/DANGLING", "nowhere");
    home.AddFolder("D:/DEST");

    EXPECT_EQ(engine.CopyEntry("D:\\SRC", "D:\\DEST"), CopyResult::Copied);
    EXPECT_TRUE(control.Errors().empty());
    const std::string copy = home.Native("D:/DEST/SRC");
    EXPECT_EQ(TreeOf(copy),
        (std::vector<std::string> { ".profile", "Album One", "Album One/.hidden",
            "Album One/.hidden/inner.txt", "Album One/photo 1.jpg", "BIGLINK", "DANGLING",
            "README.TXT" }));
    EXPECT_TRUE(fs::is_symlink(copy + "/BIGLINK")) << "recreated, never descended";
    EXPECT_EQ(fs::read_symlink(copy + "/BIGLINK"), "../ELSEWHERE/BIG");
    EXPECT_TRUE(fs::is_symlink(copy + "/DANGLING"));
    EXPECT_EQ(ReadContents(copy + "/Album One/photo 1.jpg"), "one");
    EXPECT_EQ(platform::GetNativeStatus(copy + "/Album One/photo 1.jpg").modified,
        platform::GetNativeStatus(home.Native("D:/SRC/Album One/photo 1.jpg")).modified);
    // Every file, link and folder is a copied source, each folder after its contents.
    EXPECT_EQ(engine.Copied().size(), 9u);
    EXPECT_EQ(engine.Copied().back().native, home.Native("D:/SRC"));
}

// A file whose stored attribute bits are all clear is an ordinary file: a folder copy takes it
// along and a removal removes it, never leaving it behind unseen.
TEST_F(CopyEngineTest, AFileWithNoAttributeBitsIsCopiedAndRemovedWithItsFolder)
{
    File("D:/SRC/BARE.TXT", "bare");
    File("D:/SRC/PLAIN.TXT", "plain");
    home.AddFolder("D:/DEST");
    if (platform::SetFileAttributes("D:\\SRC\\BARE.TXT", 0) != 0)
        GTEST_SKIP() << "attribute bits cannot be stored on this file system";
    EXPECT_EQ(engine.CopyEntry("D:\\SRC", "D:\\DEST"), CopyResult::Copied);
    EXPECT_EQ(ReadContents(home.Native("D:/DEST/SRC/BARE.TXT")), "bare");
    EXPECT_EQ(engine.RemoveEntry("D:\\SRC"), 0);
    EXPECT_FALSE(fs::exists(home.Native("D:/SRC")));
}

TEST_F(CopyEngineTest, AFolderIsNeverCopiedIntoItselfOrOverAFolderThatExists)
{
    File("D:/PHOTO/OLD/A.JPG", "a");
    File("D:/A/X.TXT", "x");
    home.AddFolder("D:/AB");
    home.AddLink("D:/INTOA", "A");
    EXPECT_EQ(engine.CopyEntry("D:\\PHOTO", "D:\\PHOTO\\OLD"), CopyResult::Failed);
    EXPECT_EQ(engine.CopyEntry("D:\\A", "D:\\INTOA"), CopyResult::Failed)
        << "below itself through a link";
    EXPECT_EQ(engine.CopyEntry("D:\\A", "D:\\AB"), CopyResult::Copied) << "a sibling is fine";
    EXPECT_EQ(engine.CopyEntry("d:\\a", "D:\\AB"), CopyResult::Failed);
    EXPECT_EQ(control.Errors(),
        (std::vector<Error> { { CopyError::FolderIntoItself, "D:\\PHOTO", "D:\\PHOTO\\OLD\\PHOTO" },
            { CopyError::FolderIntoItself, "D:\\A", "D:\\INTOA\\A" },
            { CopyError::FolderExists, "D:\\AB\\A", "" } }));
    EXPECT_EQ(TreeOf(home.Native("D:/PHOTO")), (std::vector<std::string> { "OLD", "OLD/A.JPG" }));
    EXPECT_EQ(engine.WalkDir("D:\\A", "D:\\A", WalkOperation::Copy), -1);
    EXPECT_EQ(engine.WalkDir("D:\\A", "D:\\A\\SUB", WalkOperation::Copy), -1);
}

TEST_F(CopyEngineTest, WriteFaultsFailTheCopyWithTheirKindAndKeepTheOldDestination)
{
    File("D:/A/BIG.BIN", Pattern(300000));
    const std::string old = File("D:/B/BIG.BIN", "old content");
    struct Case {
        platform::WriteStatus failure;
        CopyError shown;
    };
    for (Case c : { Case { platform::WriteStatus::DiskFull, CopyError::DiskFull },
             Case { platform::WriteStatus::Failed, CopyError::WriteError } }) {
        ScriptedCopyLoopControl replacing({ ConflictAnswer::Replace });
        CopyEngine copying(replacing, DragSourceKind::FileList);
        platform::ScopedWriteFault fault(c.failure, 100000);
        EXPECT_EQ(copying.CopyEntry("D:\\A\\BIG.BIN", "D:\\B"), CopyResult::Failed);
        EXPECT_EQ(replacing.Errors(),
            (std::vector<Error> {
                { c.shown, FitPath("D:\\A\\BIG.BIN", 40), FitPath("D:\\B\\BIG.BIN", 40) } }));
        EXPECT_EQ(ReadContents(old), "old content");
        EXPECT_EQ(TreeOf(home.Native("D:/B")), (std::vector<std::string> { "BIG.BIN" }))
            << "no temporary file stays";
        EXPECT_TRUE(copying.Copied().empty());
    }
}

TEST_F(CopyEngineTest, AFailureAnywhereInAFolderFailsTheWholeEntry)
{
    File("D:/SRC/SUB/DEEP/A.TXT", Pattern(5000));
    File("D:/SRC/SUB/B.TXT", Pattern(5000));
    File("D:/SRC/C.TXT", Pattern(5000));
    home.AddFolder("D:/DEST");
    platform::ScopedWriteFault fault(platform::WriteStatus::Failed, 7000);
    EXPECT_EQ(engine.CopyEntry("D:\\SRC", "D:\\DEST"), CopyResult::Failed);
    ASSERT_EQ(control.Errors().size(), 1u);
    EXPECT_EQ(control.Errors()[0].error, CopyError::WriteError);
    EXPECT_EQ(TreeOf(home.Native("D:/SRC")),
        (std::vector<std::string> { "C.TXT", "SUB", "SUB/B.TXT", "SUB/DEEP", "SUB/DEEP/A.TXT" }));
    for (const CopiedSource& source : engine.Copied())
        EXPECT_NE(source.native, home.Native("D:/SRC")) << "the folder is no copied source";
}

TEST_F(CopyEngineTest, CancelAbandonsTheFileBeingCopied)
{
    File("D:/A/HUGE.BIN", Pattern(40 << 20));
    const std::string old = File("D:/B/HUGE.BIN", "old");
    ScriptedCopyLoopControl cancelling({ ConflictAnswer::Replace });
    cancelling.CancelAtCheck(2);
    CopyEngine copying(cancelling, DragSourceKind::FileList);
    EXPECT_EQ(copying.CopyEntry("D:\\A\\HUGE.BIN", "D:\\B"), CopyResult::Failed);
    EXPECT_TRUE(cancelling.Errors().empty()) << "a cancel shows no message";
    EXPECT_EQ(ReadContents(old), "old");
    EXPECT_EQ(TreeOf(home.Native("D:/B")), (std::vector<std::string> { "HUGE.BIN" }));
}

TEST_F(CopyEngineTest, AReadOnlyDestinationFolderFailsWithTheReadErrorAndLeavesNothing)
{
    File("D:/A/X.TXT", "x");
    File("D:/A/TREE/Y.TXT", "y");
    std::string folder = home.AddFolder("D:/RO");
    std::optional<SmallTmpfs> readOnly;
    if (::geteuid() == 0) {
        readOnly.emplace(folder, 1 << 20, SmallTmpfs::Access::ReadOnly);
        if (!readOnly->Mounted())
            GTEST_SKIP() << SmallTmpfs::SkipReason();
        folder = readOnly->Folder();
    } else {
        ::chmod(folder.c_str(), 0555);
    }
    const std::string dos = ::geteuid() == 0 ? "D:\\RO\\TMPFS" : "D:\\RO";
    EXPECT_EQ(engine.CopyEntry("D:\\A\\X.TXT", dos), CopyResult::Failed);
    EXPECT_EQ(engine.CopyEntry("D:\\A\\TREE", dos), CopyResult::Failed);
    ASSERT_EQ(control.Errors().size(), 2u);
    EXPECT_EQ(control.Errors()[0].error, CopyError::ReadError);
    EXPECT_EQ(control.Errors()[1].error, CopyError::ReadError) << "the folder cannot be made";
    EXPECT_TRUE(TreeOf(folder).empty());
    ::chmod(folder.c_str(), 0755);
}

TEST_F(CopyEngineTest, AFullDiskFailsWithDiskFullAndLeavesNoHalfFile)
{
    File("D:/A/BIG.BIN", Pattern(1 << 20));
    const std::string mountParent = home.AddFolder("D:/SMALL");
    SmallTmpfs disk(mountParent, 64 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << SmallTmpfs::SkipReason();
    EXPECT_EQ(engine.CopyEntry("D:\\A\\BIG.BIN", "D:\\SMALL\\TMPFS"), CopyResult::Failed);
    ASSERT_EQ(control.Errors().size(), 1u);
    EXPECT_EQ(control.Errors()[0].error, CopyError::DiskFull);
    EXPECT_TRUE(TreeOf(disk.Folder()).empty());
    EXPECT_EQ(ReadContents(home.Native("D:/A/BIG.BIN")), Pattern(1 << 20));
}

TEST_F(CopyEngineTest, RemovingATreeKeepsReadOnlyFilesAndNeverFollowsALink)
{
    File("D:/KEEP/K.TXT", "kept");
    File("D:/TREE/SUB/RO.TXT", "read-only");
    File("D:/TREE/SUB/W.TXT", "w");
    File("D:/TREE/Z.TXT", "z");
    File("D:/TREE/OTHER/O.TXT", "o");
    home.AddLink("D:/TREE/TOKEEP", "../KEEP");
    ::chmod(home.Native("D:/TREE/SUB/RO.TXT").c_str(), 0444);
    EXPECT_EQ(engine.RemoveEntry("D:\\TREE"), -1) << "something stayed";
    EXPECT_EQ(TreeOf(home.Native("D:/TREE")), (std::vector<std::string> { "SUB", "SUB/RO.TXT" }));
    EXPECT_EQ(ReadContents(home.Native("D:/KEEP/K.TXT")), "kept");
    ::chmod(home.Native("D:/TREE/SUB/RO.TXT").c_str(), 0644);
    EXPECT_EQ(engine.RemoveEntry("D:\\TREE"), 0);
    EXPECT_FALSE(fs::exists(home.Native("D:/TREE")));
    EXPECT_EQ(engine.RemoveEntry("D:\\TREE"), -1) << "no longer there";

    CopyEngine foreign(control, DragSourceKind::MenuEntry);
    EXPECT_EQ(foreign.RemoveEntry("D:\\KEEP"), 0);
    EXPECT_EQ(foreign.CopyEntry("D:\\KEEP", "D:\\"), CopyResult::Skipped);
    EXPECT_TRUE(fs::exists(home.Native("D:/KEEP/K.TXT"))) << "only a pane's drag acts";
}

TEST_F(CopyEngineTest, DeletingCopiedSourcesTakesOnlyWhatIsStillAsCopied)
{
    File("D:/SRC/A.TXT", "a");
    File("D:/SRC/B.TXT", "b");
    File("D:/SRC/SUB/C.TXT", "c");
    File("D:/ONE.TXT", "one");
    File("D:/RO.TXT", "read-only");
    home.AddFolder("D:/DEST");
    EXPECT_EQ(engine.CopyEntry("D:\\SRC", "D:\\DEST"), CopyResult::Copied);
    EXPECT_EQ(engine.CopyEntry("D:\\ONE.TXT", "D:\\DEST"), CopyResult::Copied);
    EXPECT_EQ(engine.CopyEntry("D:\\RO.TXT", "D:\\DEST"), CopyResult::Copied);
    ::chmod(home.Native("D:/RO.TXT").c_str(), 0444);
    // Changed after it was copied: its new content exists nowhere else.
    std::ofstream(home.Native("D:/SRC/B.TXT"), std::ios::app) << " and more";
    const std::vector<std::string> stayed = engine.DeleteCopiedSources();
    EXPECT_EQ(stayed, (std::vector<std::string> { "D:\\SRC\\B.TXT", "D:\\SRC", "D:\\RO.TXT" }));
    EXPECT_EQ(TreeOf(home.Native("D:/SRC")), (std::vector<std::string> { "B.TXT" }));
    EXPECT_FALSE(fs::exists(home.Native("D:/ONE.TXT")));
    EXPECT_TRUE(fs::exists(home.Native("D:/RO.TXT")));
    EXPECT_EQ(ReadContents(home.Native("D:/DEST/SRC/SUB/C.TXT")), "c");
}

} // namespace
