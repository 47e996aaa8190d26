#include "platform/ReplaceFile.h"

#include "support/FileSizeLimit.h"
#include "support/OtherUser.h"
#include "support/SmallTmpfs.h"

#include <QTemporaryDir>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::size_t EntriesIn(const std::string& folder)
{
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class ReplaceFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString();
    std::string file = folder + "/TAVREN.BMS";
};

TEST_F(ReplaceFileTest, NewAndExistingFilesGetTheContentWithNothingLeftBeside)
{
    EXPECT_EQ(ReplaceFile(file, "first"), ReplaceResult::Replaced);
    EXPECT_EQ(Read(file), "first");
    ::chmod(file.c_str(), 0640);
    EXPECT_EQ(ReplaceFile(file, std::string("second\0with a zero", 18)), ReplaceResult::Replaced);
    EXPECT_EQ(Read(file), std::string("second\0with a zero", 18));
    struct stat st { };
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "permission bits carry over";
    EXPECT_EQ(EntriesIn(folder), 1u);
}

TEST_F(ReplaceFileTest, ALinkStaysALinkAndItsTargetChanges)
{
    Write(file, "old");
    std::string link = folder + "/LINK.BMS";
    fs::create_symlink(file, link);
    EXPECT_EQ(ReplaceFile(link, "new"), ReplaceResult::Replaced);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(file), "new");
}

// A link that another user put where the file goes (in a folder that others may write) is not
// followed: the write is refused and the file it names keeps its content, alone or with others.
TEST_F(ReplaceFileTest, AnotherUsersLinkIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a link to another user";
    Write(file, "mine");
    const std::string index = folder + "/TAVREN.TXT";
    fs::create_symlink(file, index);
    ASSERT_EQ(::lchown(index.c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_EQ(ReplaceFile(index, "planted"), ReplaceResult::CannotCreate);
    EXPECT_EQ(ReplaceFiles({ { folder + "/NEW.BMS", "strip" }, { index, "planted" } }),
        ReplaceResult::CannotCreate);
    EXPECT_EQ(Read(file), "mine");
    EXPECT_TRUE(fs::is_symlink(index));
    EXPECT_EQ(EntriesIn(folder), 2u);
}

TEST_F(ReplaceFileTest, WhatCannotBeCreatedOrWrittenLeavesTheOldFile)
{
    Write(file, "old");
    fs::create_directory(folder + "/SUB");
    EXPECT_EQ(ReplaceFile(folder + "/MISSING/X.BMP", "x"), ReplaceResult::CannotCreate);
    EXPECT_EQ(ReplaceFile(folder + "/SUB", "x"), ReplaceResult::CannotCreate);
    EXPECT_TRUE(fs::is_directory(folder + "/SUB"));
    EXPECT_EQ(ReplaceFile("", "x"), ReplaceResult::CannotCreate);
    const std::string pipe = folder + "/PIPE";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(ReplaceFile(pipe, "x"), ReplaceResult::CannotCreate);
    EXPECT_TRUE(fs::is_fifo(pipe)) << "a pipe is never renamed away";
    fs::remove(pipe);

    ReplaceResult result;
    {
        ScopedFileSizeLimit full(1024);
        result = ReplaceFile(file, std::string(8192, 'n'));
    }
    EXPECT_EQ(result, ReplaceResult::WriteFailed);
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(EntriesIn(folder), 2u) << "no temporary file is left behind";
}

// Files replaced together are all replaced, or, when any of them cannot be written, none is.
TEST_F(ReplaceFileTest, FilesReplacedTogetherAreAllReplacedOrNoneIs)
{
    const std::string index = folder + "/TAVREN.TXT";
    EXPECT_EQ(ReplaceFiles({ { file, "strip 1" }, { index, "index 1" } }), ReplaceResult::Replaced);
    EXPECT_EQ(Read(file), "strip 1");
    EXPECT_EQ(Read(index), "index 1");

    fs::create_directory(folder + "/SUB");
    EXPECT_EQ(ReplaceFiles({ { file, "strip 2" }, { folder + "/SUB", "x" } }),
        ReplaceResult::CannotCreate);
    ReplaceResult result;
    {
        ScopedFileSizeLimit full(1024);
        result = ReplaceFiles({ { file, "strip 3" }, { index, std::string(8192, 'n') } });
    }
    EXPECT_EQ(result, ReplaceResult::WriteFailed);
    EXPECT_EQ(Read(file), "strip 1");
    EXPECT_EQ(Read(index), "index 1");
    EXPECT_EQ(EntriesIn(folder), 3u) << "no temporary file is left behind";
}

// A process killed while it writes the new content (here by the file-size limit's own signal,
// in the middle of the write) leaves the old files and nothing beside them, for one file and for
// files replaced together.
TEST_F(ReplaceFileTest, AProcessKilledWhileItWritesLeavesNothingBeside)
{
    const std::string index = folder + "/TAVREN.TXT";
    Write(file, "old strip");
    Write(index, "old index");
    // A replacement only views its bytes: the contents live beside the cases.
    const std::string longStrip(8192, 's');
    const std::string longIndex(8192, 'i');
    const std::vector<std::vector<Replacement>> cases = {
        { { file, longStrip } },
        { { file, "strip" }, { index, longIndex } },
    };
    for (const std::vector<Replacement>& files : cases) {
        SCOPED_TRACE(files.size());
        const pid_t child = ::fork();
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit small { 1024, 1024 };
            ::setrlimit(RLIMIT_FSIZE, &small);
            ReplaceFiles(files);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
        EXPECT_EQ(Read(file), "old strip");
        EXPECT_EQ(Read(index), "old index");
        EXPECT_EQ(EntriesIn(folder), 2u) << "a temporary file was left behind";
    }
}

// A disk that is really full (no block left for the new content) keeps the old file whole,
// with no temporary file beside it, and says that the content could not be written.
TEST_F(ReplaceFileTest, AFullDiskKeepsTheOldFile)
{
    SmallTmpfs disk(folder, 64 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << SmallTmpfs::SkipReason();
    const std::string settings = disk.Folder() + "/KORVA.INI";
    const std::string old(20 * 1024, 'o');
    Write(settings, old);
    {
        // Fill what is left, a block at a time, until the disk refuses.
        std::ofstream filler(disk.Folder() + "/FILLER", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
            filler.flush();
    }
    EXPECT_EQ(ReplaceFile(settings, std::string(24 * 1024, 'n')), ReplaceResult::WriteFailed);
    EXPECT_EQ(Read(settings), old);
    EXPECT_EQ(EntriesIn(disk.Folder()), 2u) << "no temporary file is left behind";
}

TEST_F(ReplaceFileTest, AReadOnlyFileIsLeftAsItIs)
{
    // The owner lacks write permission: read-only, even for root, although the folder would let
    // a rename replace it.
    Write(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_EQ(ReplaceFile(file, "new"), ReplaceResult::CannotCreate);
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(EntriesIn(folder), 1u);
}

TEST_F(ReplaceFileTest, UserExtendedAttributesCarryOver)
{
    Write(file, "old");
    const std::string dos = "0x24"; // archive and system
    const std::string note(300, 'n'); // longer than a first guess at a buffer
    if (::setxattr(file.c_str(), "user.DOSATTRIB", dos.data(), dos.size(), 0) != 0)
        GTEST_SKIP() << "the temporary folder keeps no user extended attributes";
    ASSERT_EQ(::setxattr(file.c_str(), "user.note", note.data(), note.size(), 0), 0);
    ASSERT_EQ(::setxattr(file.c_str(), "user.empty", "", 0, 0), 0);
    ASSERT_EQ(ReplaceFile(file, "new"), ReplaceResult::Replaced);
    for (const auto& [name, value] :
        { std::pair<const char*, std::string> { "user.DOSATTRIB", dos }, { "user.note", note },
            { "user.empty", "" } }) {
        char back[512];
        ssize_t length = ::getxattr(file.c_str(), name, back, sizeof back);
        ASSERT_GE(length, 0) << name;
        EXPECT_EQ(std::string(back, static_cast<std::size_t>(length)), value) << name;
    }
}

TEST_F(ReplaceFileTest, ADanglingLinkIsWrittenThroughToItsTarget)
{
    // KORVA.INI -> dotfiles/KORVA.INI, a target that does not exist.
    fs::create_directory(folder + "/dotfiles");
    const std::string link = folder + "/KORVA.INI";
    fs::create_symlink("dotfiles/KORVA.INI", link);
    EXPECT_EQ(ReplaceFile(link, "new"), ReplaceResult::Replaced);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(folder + "/dotfiles/KORVA.INI"), "new");
    EXPECT_EQ(EntriesIn(folder), 2u);

    // A link into a missing folder and a loop of links create nothing and keep the links.
    const std::string nowhere = folder + "/NOWHERE.INI";
    fs::create_symlink("missing/NOWHERE.INI", nowhere);
    EXPECT_EQ(ReplaceFile(nowhere, "x"), ReplaceResult::CannotCreate);
    const std::string loop = folder + "/LOOP.INI";
    fs::create_symlink("LOOP.INI", loop);
    EXPECT_EQ(ReplaceFile(loop, "x"), ReplaceResult::CannotCreate);
    EXPECT_TRUE(fs::is_symlink(nowhere) && fs::is_symlink(loop));
    EXPECT_EQ(EntriesIn(folder), 4u);
}

TEST_F(ReplaceFileTest, NamesAsLongAsANameMayBeAreReplaced)
{
    for (std::size_t length : { 248, 249, 250, 254, 255 }) {
        const std::string name = folder + "/" + std::string(length, 'k');
        Write(name, "old");
        EXPECT_EQ(ReplaceFile(name, "new"), ReplaceResult::Replaced) << length;
        EXPECT_EQ(Read(name), "new") << length;
        fs::remove(name);
    }
    EXPECT_EQ(EntriesIn(folder), 0u);
}

} // namespace
