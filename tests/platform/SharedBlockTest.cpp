#include "platform/SharedBlock.h"

#include "support/ThrowAwayUser.h"

#include <QCoreApplication>
#include <QProcess>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

// Started with KORVA_TEST_TAKE_BLOCK set, this program is the receiving side: it takes the block
// of that handle, writes its bytes to standard output, frees it and ends before any test runs.
// Exit 0 when it got the block, 3 when the block was refused.
const int kReceiver = [] {
    const char* number = std::getenv("KORVA_TEST_TAKE_BLOCK");
    if (!number)
        return 0;
    MemoryHandle local = TakeSharedBlock(static_cast<MemoryHandle>(std::atoi(number)));
    if (local == 0)
        std::_Exit(3);
    std::fwrite(LockBlock(local), 1, BlockSize(local), stdout);
    std::fflush(stdout);
    UnlockBlock(local);
    std::_Exit(FreeBlock(local) == 0 && LiveBlockCount() == 0 ? 0 : 4);
}();

struct Received {
    int exitCode = -1;
    QByteArray bytes;
};

// Runs this test program again as the receiving side for `handle`.
Received ReceiveInAnotherProcess(MemoryHandle handle)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KORVA_TEST_TAKE_BLOCK", QString::number(handle));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    Received received;
    if (!child.waitForFinished(30000))
        return received;
    received.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -2;
    received.bytes = child.readAllStandardOutput();
    return received;
}

bool NameExists(const std::string& name)
{
    int fd = ::shm_open(name.c_str(), O_RDONLY, 0);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// A handle that no block of this process uses and no shared object carries.
MemoryHandle UnusedHandle()
{
    MemoryHandle handle = AllocateBlock(1);
    FreeBlock(handle);
    while (NameExists(SharedBlockName(handle)))
        ++handle;
    return handle;
}

// Makes a shared object by hand, as a forger or a careless program would, holding `bytes`, under
// the name of a handle that no block uses. Other test programs of this user run at the same time
// and take names too, so the name is claimed by the exclusive create itself, not by a look first.
MemoryHandle MakeObject(const std::string& bytes, mode_t mode)
{
    for (MemoryHandle handle = UnusedHandle(); handle != 0; ++handle) {
        int fd = ::shm_open(SharedBlockName(handle).c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
        if (fd < 0)
            continue;
        EXPECT_EQ(::fchmod(fd, mode), 0);
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
        return handle;
    }
    ADD_FAILURE() << "no free shared-object name";
    return 0;
}

std::string Header(std::uint64_t size, const char* magic = kSharedBlockMagic)
{
    SharedBlockHeader header {};
    std::memcpy(header.magic, magic, sizeof header.magic);
    header.size = size;
    return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

TEST(SharedBlock, AnotherProcessTakesTheBlockAndFreesIt)
{
    const std::string list = "C:\\MOVIE A.AVI B.AVI";
    MemoryHandle handle = AllocateSharedBlock(list.size() + 1);
    ASSERT_NE(handle, 0);
    EXPECT_TRUE(IsSharedBlock(handle));
    EXPECT_EQ(BlockSize(handle), list.size() + 1);
    std::uint8_t* bytes = LockBlock(handle);
    ASSERT_NE(bytes, nullptr);
    for (std::size_t i = 0; i <= list.size(); ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
    std::memcpy(bytes, list.c_str(), list.size());
    UnlockBlock(handle);

    // Only its owner may read or write the object.
    const std::string name = SharedBlockName(handle);
    EXPECT_EQ(name, "/korva-" + std::to_string(::getuid()) + "-" + std::to_string(handle));
    int fd = ::shm_open(name.c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    struct stat st { };
    ASSERT_EQ(::fstat(fd, &st), 0);
    ::close(fd);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, ::getuid());

    Received received = ReceiveInAnotherProcess(handle);
    EXPECT_EQ(received.exitCode, 0);
    EXPECT_EQ(received.bytes, QByteArray(list.c_str(), static_cast<int>(list.size() + 1)));
    EXPECT_FALSE(NameExists(name)) << "the receiver removes the shared object";

    // The maker's own free still works after the receiver removed the object.
    EXPECT_EQ(FreeBlock(handle), 0);
    EXPECT_FALSE(IsSharedBlock(handle));
}

TEST(SharedBlock, FreeingBeforeTheReceiverCameRemovesTheObject)
{
    MemoryHandle handle = AllocateSharedBlock(16);
    ASSERT_NE(handle, 0);
    const std::string name = SharedBlockName(handle);
    ASSERT_TRUE(NameExists(name));
    EXPECT_FALSE(ResizeBlock(handle, 32)) << "a shareable block keeps its size";
    EXPECT_EQ(FreeBlock(handle), 0);
    EXPECT_FALSE(NameExists(name));
    EXPECT_EQ(TakeSharedBlock(handle), 0);
}

TEST(SharedBlock, ATakenNameIsPassedOverNotOpened)
{
    // The next handle the table gives is the one after the last; somebody holds its name.
    // (Other test programs of this user may run at the same time and use names too.)
    const std::string squatter = Header(4) + "EVIL";
    MemoryHandle squatted = 0;
    for (int tries = 0; tries < 100 && squatted == 0; ++tries) {
        MemoryHandle probe = AllocateBlock(1);
        FreeBlock(probe);
        auto next = static_cast<MemoryHandle>(probe + 1);
        int fd = ::shm_open(SharedBlockName(next).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            continue;
        ASSERT_EQ(::write(fd, squatter.data(), squatter.size()), ssize_t(squatter.size()));
        ::close(fd);
        squatted = next;
    }
    ASSERT_NE(squatted, 0);

    MemoryHandle handle = AllocateSharedBlock(4);
    ASSERT_NE(handle, 0);
    EXPECT_NE(handle, squatted);
    std::memcpy(LockBlock(handle), "GOOD", 4);
    UnlockBlock(handle);
    Received received = ReceiveInAnotherProcess(handle);
    EXPECT_EQ(received.bytes, "GOOD");
    FreeBlock(handle);

    // The squatter's object is untouched.
    int fd = ::shm_open(SharedBlockName(squatted).c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    char back[64] = {};
    EXPECT_EQ(::read(fd, back, sizeof back), static_cast<ssize_t>(squatter.size()));
    ::close(fd);
    EXPECT_EQ(std::string(back, squatter.size()), squatter);
    ::shm_unlink(SharedBlockName(squatted).c_str());
}

TEST(SharedBlock, ForgedAndForeignObjectsAreRefusedAndLeftAlone)
{
    struct {
        const char* what;
        std::string bytes;
        mode_t mode;
    } cases[] = {
        { "others may write it", Header(3) + "abc", 0622 },
        { "others may read it", Header(3) + "abc", 0604 },
        { "the size it claims is larger than it is", Header(100) + "abc", 0600 },
        { "the size it claims is smaller than it is", Header(1) + "abc", 0600 },
        { "not a block of ours", Header(3, "NOTKORVA") + "abc", 0600 },
        { "shorter than a header", "abc", 0600 },
        { "empty", "", 0600 },
    };
    for (const auto& c : cases) {
        MemoryHandle handle = MakeObject(c.bytes, c.mode);
        ASSERT_NE(handle, 0) << c.what;
        std::size_t live = LiveBlockCount();
        EXPECT_EQ(TakeSharedBlock(handle), 0) << c.what;
        EXPECT_EQ(LiveBlockCount(), live) << c.what;
        EXPECT_TRUE(NameExists(SharedBlockName(handle))) << c.what << ": must be left alone";
        ::shm_unlink(SharedBlockName(handle).c_str());
    }

    EXPECT_EQ(TakeSharedBlock(0), 0);
    // The last handle is far past what any test program allocates, so nobody makes its name.
    ASSERT_FALSE(NameExists(SharedBlockName(0xFFFF)));
    EXPECT_EQ(TakeSharedBlock(0xFFFF), 0) << "a handle that names nothing";
    EXPECT_EQ(AllocateSharedBlock(kMaxSharedBlockSize + 1), 0);
}

TEST(SharedBlock, ABlockOfAnotherUserIsRefused)
{
    MemoryHandle handle = MakeObject(Header(3) + "abc", 0600);
    ASSERT_NE(handle, 0);
    const std::string name = SharedBlockName(handle);
    int fd = ::shm_open(name.c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    // Somebody else: nobody, unless the test itself runs as nobody.
    const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
    bool given = ::fchown(fd, other, other) == 0;
    ::close(fd);
    if (!given) {
        ::shm_unlink(name.c_str());
        GTEST_SKIP() << "only root can give an object to another user";
    }
    EXPECT_EQ(TakeSharedBlock(handle), 0);
    EXPECT_EQ(ReceiveInAnotherProcess(handle).exitCode, 3);
    EXPECT_TRUE(NameExists(name));
    ::shm_unlink(name.c_str());
}

TEST(SharedBlock, AnEmptyBlockTravelsToo)
{
    MemoryHandle handle = AllocateSharedBlock(0);
    ASSERT_NE(handle, 0);
    EXPECT_NE(LockBlock(handle), nullptr);
    UnlockBlock(handle);
    Received received = ReceiveInAnotherProcess(handle);
    EXPECT_EQ(received.exitCode, 0);
    EXPECT_TRUE(received.bytes.isEmpty());
    FreeBlock(handle);
}

// The native path of a shared-memory name, where anybody may make a pipe of that name.
std::string NativeOf(const std::string& name)
{
    return "/dev/shm" + name;
}

// Runs `work` on a thread; false when it has not finished within ten seconds. A thread caught
// opening the pipe `pipe` is let go by opening its other end, so that the test never hangs.
bool FinishesWithoutWaiting(const std::function<void()>& work, const std::string& pipe)
{
    std::future<void> done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return true;
    int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    done.wait();
    if (writer >= 0)
        ::close(writer);
    return false;
}

// The shared-memory names of the `count` handles that a counting allocator would give next.
std::vector<std::string> NamesAhead(int count)
{
    MemoryHandle last = AllocateBlock(1);
    FreeBlock(last);
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back(SharedBlockName(static_cast<MemoryHandle>(last + i)));
    return names;
}

TEST(SharedBlock, APipeUnderAFreedNameNeitherHoldsUpNorIsTaken)
{
    MemoryHandle handle = AllocateSharedBlock(4);
    ASSERT_NE(handle, 0);
    ASSERT_EQ(ReceiveInAnotherProcess(handle).exitCode, 0);
    // The receiver removed the name; a pipe stands there now.
    const std::string pipe = NativeOf(SharedBlockName(handle));
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    EXPECT_TRUE(FinishesWithoutWaiting([&] { EXPECT_EQ(FreeBlock(handle), 0); }, pipe))
        << "freeing never opens the name again";
    EXPECT_TRUE(FinishesWithoutWaiting([&] { EXPECT_EQ(TakeSharedBlock(handle), 0); }, pipe));
    struct stat st { };
    EXPECT_TRUE(::lstat(pipe.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << "left alone";
    ::unlink(pipe.c_str());
}

TEST(SharedBlock, NamesTakenAheadDoNotStopTheNextBlock)
{
    // Objects under the names of the next 64 handles: a program that counted its handles would
    // find every name it tries taken.
    std::vector<std::string> planted;
    for (const std::string& name : NamesAhead(64)) {
        int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            ::close(fd);
            planted.push_back(name);
        }
    }
    MemoryHandle handle = AllocateSharedBlock(4);
    EXPECT_NE(handle, 0);
    FreeBlock(handle);
    for (const std::string& name : planted)
        ::shm_unlink(name.c_str());
}

TEST(SharedBlock, AnotherUserCannotJamTheBlocks)
{
    // Where others may not make files in /dev/shm (a machine may mount it 0755), nobody can
    // jam the names, and the attack cannot be played.
    struct stat shm { };
    if (::stat("/dev/shm", &shm) != 0 || !(shm.st_mode & S_IWOTH))
        GTEST_SKIP() << "other users cannot make names in /dev/shm here";
    ThrowAwayUser other;
    if (!other.Made())
        GTEST_SKIP() << ThrowAwayUser::SkipReason();
    MemoryHandle handle = AllocateSharedBlock(4);
    ASSERT_NE(handle, 0);
    ASSERT_EQ(ReceiveInAnotherProcess(handle).exitCode, 0);

    // The other user puts pipes under the freed name and under the names that come next.
    std::vector<std::string> pipes = { NativeOf(SharedBlockName(handle)) };
    for (const std::string& name : NamesAhead(64))
        pipes.push_back(NativeOf(name));
    ASSERT_TRUE(other.Run([&] {
        for (const std::string& pipe : pipes)
            if (::mkfifo(pipe.c_str(), 0666) != 0 && errno != EEXIST)
                return false;
        return true;
    }));

    EXPECT_TRUE(FinishesWithoutWaiting([&] { EXPECT_EQ(FreeBlock(handle), 0); }, pipes[0]));
    EXPECT_TRUE(FinishesWithoutWaiting([&] { EXPECT_EQ(TakeSharedBlock(handle), 0); }, pipes[0]));
    MemoryHandle next = AllocateSharedBlock(4);
    EXPECT_NE(next, 0) << "the names taken ahead do not stop a new block";
    FreeBlock(next);
    for (const std::string& pipe : pipes) {
        struct stat st { };
        if (::lstat(pipe.c_str(), &st) == 0 && st.st_uid == other.Uid())
            ::unlink(pipe.c_str());
    }
}

} // namespace
