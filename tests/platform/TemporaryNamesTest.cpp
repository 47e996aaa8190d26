// The copy engine's temporary names: which names are ours, and which of those a later batch
// removes (only this user's files and links of processes that no longer run).
#include "platform/TemporaryNames.h"

#include "platform/FileIo.h"
#include "support/FileContents.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The process id of a child that has ended and been reaped: no process runs under it.
pid_t EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(TemporaryNames, OursAreKnownByTheirWholeForm)
{
    const std::string own = TemporaryName(kTemporaryFileStem, 7);
    EXPECT_EQ(own, ".~korva" + std::to_string(::getpid()) + "_7");
    EXPECT_TRUE(IsTemporaryName(own));
    const struct {
        const char* name;
        bool ours;
    } cases[] = {
        { ".~korva123_0", true },
        { ".~korvalink123_45", true },
        { ".~korva123_", false },
        { ".~korva_1", false },
        { ".~korva12x_3", false },
        { ".~korva123_4.jpg", false },
        { ".~korvalink_9", false },
        { "~korva123_4", false },
        { ".~KORVA123_4", false },
        { "photo.jpg", false },
        { ".~korva99999999999999999999_1", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTemporaryName(c.name), c.ours) << c.name;
}

TEST(TemporaryNames, OnlyTheLeftoversOfEndedProcessesAreRemoved)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string ended = std::to_string(EndedProcess());
    const std::string running = std::to_string(::getppid());
    struct Case {
        std::string name;
        bool removed;
    };
    std::vector<Case> cases = {
        { ".~korva" + ended + "_0", true },
        { ".~korvalink" + ended + "_1", true },
        { TemporaryName(kTemporaryFileStem, 3), false }, // this process's, in use
        { ".~korva" + running + "_2", false },
        { ".~korva" + ended + "_5.jpg", false }, // only looks like one
        { "photo.jpg", false },
    };
    for (const Case& c : cases)
        WriteContents(folder + "/" + c.name, "x");
    fs::remove(folder + "/.~korvalink" + ended + "_1");
    fs::create_symlink("nowhere", folder + "/.~korvalink" + ended + "_1");
    // A folder under such a name is nobody's temporary file.
    fs::create_directory(folder + "/.~korva" + ended + "_9");
    cases.push_back({ ".~korva" + ended + "_9", false });
    if (::geteuid() == 0) {
        const std::string theirs = folder + "/.~korva" + ended + "_8";
        WriteContents(theirs, "x");
        ASSERT_EQ(::chown(theirs.c_str(), 4242, 4242), 0);
        cases.push_back({ ".~korva" + ended + "_8", false }); // another user's
    }

    FolderHandle handle;
    ASSERT_TRUE(handle.Open(folder));
    EXPECT_EQ(RemoveStaleTemporaries(handle), 2);
    for (const Case& c : cases)
        EXPECT_EQ(
            fs::symlink_status(folder + "/" + c.name).type() == fs::file_type::not_found, c.removed)
            << c.name;
}

} // namespace
