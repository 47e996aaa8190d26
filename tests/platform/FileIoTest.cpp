// The copy engine's file services: the temporary file that replaces a destination only when
// complete, the disk-full distinction, the kernel copy, file identity and links.
#include "platform/FileIo.h"

#include "support/FileContents.h"
#include "support/SmallTmpfs.h"

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string FolderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

std::string NameOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

// Opens the file at `path` through its folder.
bool OpenSource(SourceFile& in, FolderHandle& folder, const std::string& path)
{
    return folder.Open(FolderOf(path))
        && in.Open(folder, NameOf(path), folder.StatusOf(NameOf(path)).identity);
}

// Copies `source` into a replacement of `destination` with the kernel's copy, or with Write
// when `kernel` is false, and commits it with the source's time. Returns how it ended.
WriteStatus CopyThrough(
    const std::string& source, const std::string& destination, bool kernel, Placement placement)
{
    SourceFile in;
    FolderHandle from;
    FolderHandle to;
    if (!OpenSource(in, from, source) || !to.Open(FolderOf(destination)))
        return WriteStatus::Failed;
    ReplacementFile out;
    if (out.Create(to, NameOf(destination), 0644, placement) != CreateStatus::Created)
        return WriteStatus::Failed;
    for (;;) {
        std::size_t moved = 0;
        WriteStatus status = WriteStatus::Written;
        bool unsupported = false;
        if (kernel)
            status = out.CopyChunk(in, 4096, moved, unsupported);
        // Between file systems the kernel may decline; the program's buffer copies instead.
        if (!kernel || unsupported) {
            char buffer[4096];
            long got = in.Read(buffer, sizeof buffer);
            if (got < 0)
                return WriteStatus::Failed;
            moved = static_cast<std::size_t>(got);
            status = out.Write(buffer, moved);
            kernel = false;
        }
        if (status != WriteStatus::Written)
            return status;
        if (moved == 0)
            break;
    }
    return out.Commit(GetNativeStatus(source).modified);
}

class FileIoTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString();
    std::string source = folder + "/source.bin";
    std::string destination = folder + "/Photo 1.jpg";
    FolderHandle handle;

    void SetUp() override
    {
        ASSERT_TRUE(handle.Open(folder));
        WriteContents(source, std::string(10000, 'x') + "end");
        SetNativeModified(source, { 1'000'000'000, 123'456'789 });
    }
};

TEST_F(FileIoTest, ACommittedCopyHasTheContentAndTimeAndNothingBesideIt)
{
    for (bool kernel : { true, false }) {
        fs::remove(destination);
        EXPECT_EQ(
            CopyThrough(source, destination, kernel, Placement::NewFile), WriteStatus::Written);
        EXPECT_EQ(ReadContents(destination), ReadContents(source));
        EXPECT_EQ(GetNativeStatus(destination).modified, (FileTime { 1'000'000'000, 123'456'789 }))
            << "kernel " << kernel;
        EXPECT_EQ(Names(folder), (std::vector<std::string> { "Photo 1.jpg", "source.bin" }));
    }
}

TEST_F(FileIoTest, ANewFileNeverTakesTheNameOfOneThatAppearedAndReplaceDoes)
{
    WriteContents(destination, "old");
    EXPECT_EQ(CopyThrough(source, destination, true, Placement::NewFile), WriteStatus::Failed);
    EXPECT_EQ(ReadContents(destination), "old");
    EXPECT_EQ(Names(folder).size(), 2u) << "the temporary file is removed";
    EXPECT_EQ(CopyThrough(source, destination, true, Placement::Replace), WriteStatus::Written);
    EXPECT_EQ(ReadContents(destination), ReadContents(source));
}

TEST_F(FileIoTest, AnAbandonedReplacementLeavesTheOldDestinationAndNoTemporaryFile)
{
    WriteContents(destination, "old");
    {
        ReplacementFile out;
        ASSERT_EQ(
            out.Create(handle, "Photo 1.jpg", 0644, Placement::Replace), CreateStatus::Created);
        EXPECT_EQ(out.TemporaryPath().rfind(".~", 0), 0u) << out.TemporaryPath();
        EXPECT_EQ(out.Write("half", 4), WriteStatus::Written);
    }
    EXPECT_EQ(ReadContents(destination), "old");
    EXPECT_EQ(Names(folder), (std::vector<std::string> { "Photo 1.jpg", "source.bin" }));
}

TEST_F(FileIoTest, ANewFileIsWrittenWithoutAName)
{
    {
        ReplacementFile out;
        ASSERT_EQ(
            out.Create(handle, "Photo 1.jpg", 0644, Placement::NewFile), CreateStatus::Created);
        EXPECT_EQ(out.Write("half", 4), WriteStatus::Written);
        EXPECT_EQ(Names(folder), (std::vector<std::string> { "source.bin" }))
            << "nothing shows while it is written";
    }
    EXPECT_EQ(Names(folder), (std::vector<std::string> { "source.bin" })) << "nor after";
}

TEST_F(FileIoTest, InjectedWriteFaultsHitBothWritePathsAfterTheirBytes)
{
    struct Case {
        WriteStatus failure;
        bool kernel;
    };
    for (Case c : { Case { WriteStatus::DiskFull, true }, Case { WriteStatus::DiskFull, false },
             Case { WriteStatus::Failed, true }, Case { WriteStatus::Failed, false } }) {
        WriteContents(destination, "old");
        {
            ScopedWriteFault fault(c.failure, 5000);
            EXPECT_EQ(CopyThrough(source, destination, c.kernel, Placement::Replace), c.failure)
                << "kernel " << c.kernel;
        }
        EXPECT_EQ(ReadContents(destination), "old");
        EXPECT_EQ(Names(folder).size(), 2u);
    }
    EXPECT_EQ(CopyThrough(source, destination, true, Placement::Replace), WriteStatus::Written)
        << "the fault ends with its scope";
}

TEST_F(FileIoTest, AnInjectedShortReadEndsTheSourceEarlyOnBothReadPaths)
{
    for (bool kernel : { true, false }) {
        fs::remove(destination);
        {
            ScopedStepFault shortRead(FaultStep::Read, 5000);
            EXPECT_EQ(
                CopyThrough(source, destination, kernel, Placement::NewFile), WriteStatus::Written)
                << "the services see only an end; the engine compares it with the size";
        }
        EXPECT_EQ(ReadContents(destination), std::string(5000, 'x')) << "kernel " << kernel;
    }
}

TEST_F(FileIoTest, AFolderIsMadeForItsOwnerOnlyAndAnEntryIsNeverOpenedThroughALink)
{
    FolderHandle made;
    ASSERT_EQ(made.MakeIn(handle, "New"), MakeStatus::Made);
    EXPECT_EQ(GetNativeStatus(folder + "/New").mode & 0777, 0700u);
    EXPECT_EQ(made.MakeIn(handle, "New"), MakeStatus::Exists);
    ASSERT_EQ(::symlink("New", (folder + "/Link").c_str()), 0);
    FolderHandle through;
    EXPECT_FALSE(through.OpenIn(handle, "Link"));
    EXPECT_EQ(handle.StatusOf("Link").kind, NativeKind::Link);
    EXPECT_EQ(handle.StatusOf("Link", Links::Follow).kind, NativeKind::Folder);
    EXPECT_EQ(handle.StatusOf("missing").kind, NativeKind::Missing);
    ASSERT_TRUE(through.OpenIn(handle, "New"));
    EXPECT_TRUE(through.LiesIn(handle.Status().identity));
    EXPECT_TRUE(through.LiesIn(through.Status().identity));
    EXPECT_FALSE(handle.LiesIn(through.Status().identity));
    std::vector<std::string> names;
    ASSERT_TRUE(handle.ListNames(names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "Link", "New", "source.bin" }));
}

TEST_F(FileIoTest, AFullFileSystemReportsDiskFullOnEveryWritePath)
{
    // The source lies on the small disk itself, so that the kernel's copy stays within one file
    // system, and fills more than half of it.
    SmallTmpfs disk(folder, 2 << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << SmallTmpfs::SkipReason();
    const std::string big = disk.Folder() + "/big.bin";
    WriteContents(big, std::string(1200 << 10, 'y'));
    for (bool kernel : { true, false }) {
        EXPECT_EQ(CopyThrough(big, disk.Folder() + "/copy.bin", kernel, Placement::NewFile),
            WriteStatus::DiskFull)
            << "kernel " << kernel;
        EXPECT_EQ(Names(disk.Folder()), (std::vector<std::string> { "big.bin" }))
            << "no half file stays";
    }
}

TEST_F(FileIoTest, IdentityTellsTheSameFileUnderEverySpelling)
{
    const std::string hard = folder + "/hard.bin";
    const std::string soft = folder + "/soft.bin";
    ASSERT_EQ(::link(source.c_str(), hard.c_str()), 0);
    ASSERT_EQ(::symlink("source.bin", soft.c_str()), 0);
    WriteContents(destination, "other");
    EXPECT_TRUE(IsSameFile(source, hard));
    EXPECT_TRUE(IsSameFile(source, soft));
    EXPECT_TRUE(IsSameFile(source, folder + "/./source.bin"));
    EXPECT_FALSE(IsSameFile(source, destination));
    EXPECT_FALSE(IsSameFile(source, folder + "/missing"));
    EXPECT_EQ(GetNativeStatus(soft, Links::DoNotFollow).kind, NativeKind::Link);
    EXPECT_EQ(GetNativeStatus(soft).kind, NativeKind::File);
    EXPECT_EQ(GetNativeStatus(soft).size, 10003u);
    EXPECT_EQ(GetNativeStatus(folder).kind, NativeKind::Folder);
    EXPECT_EQ(ResolvedPath(soft), ResolvedPath(source));
}

TEST_F(FileIoTest, LinksAreCopiedAsLinksAndFoldersAreNoSources)
{
    const std::string link = folder + "/link";
    const std::string copy = folder + "/copy";
    ASSERT_EQ(::symlink("../somewhere/else", link.c_str()), 0);
    EXPECT_EQ(CopyLink(handle, "link", handle, "copy", Placement::NewFile), WriteStatus::Written);
    EXPECT_EQ(fs::read_symlink(copy), "../somewhere/else");
    EXPECT_NE(CopyLink(handle, "link", handle, "copy", Placement::NewFile), WriteStatus::Written);
    ASSERT_EQ(::unlink(link.c_str()), 0);
    ASSERT_EQ(::symlink("new target", link.c_str()), 0);
    EXPECT_EQ(CopyLink(handle, "link", handle, "copy", Placement::Replace), WriteStatus::Written);
    EXPECT_EQ(fs::read_symlink(copy), "new target");
    EXPECT_NE(
        CopyLink(handle, "source.bin", handle, "copy", Placement::Replace), WriteStatus::Written)
        << "no link";
    EXPECT_EQ(Names(folder), (std::vector<std::string> { "copy", "link", "source.bin" }));

    SourceFile in;
    FolderHandle parent;
    ASSERT_TRUE(parent.Open(FolderOf(folder)));
    EXPECT_FALSE(in.Open(parent, NameOf(folder), parent.StatusOf(NameOf(folder)).identity))
        << "a folder is not read as a file";
    EXPECT_FALSE(in.Open(handle, "link", handle.StatusOf("link").identity))
        << "nor a link, through which it would read another file";
    EXPECT_FALSE(in.Open(handle, "source.bin", handle.StatusOf("link").identity))
        << "nor another file than the one looked at";
    EXPECT_EQ(DeleteNativeEntry(folder), -1);
    EXPECT_EQ(RemoveNativeFolder(link), -1) << "never through a link";
    EXPECT_EQ(DeleteNativeEntry(link), 0);
}

} // namespace
