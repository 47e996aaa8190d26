// The copy engine where copies go wrong quietly: links onto their own targets, entries that cannot
// be read, FIFOs, sockets and devices, short reads and late failures, destinations that another
// user changes or that lie inside the source; and what a copy must keep beside the content
// (modes whatever the umask, extended attributes, ACLs, holes, hard links).
#include "fileops/CopyEngine.h"

#include "fileops/ScriptedCopyLoopControl.h"
#include "support/FileContents.h"
#include "support/OtherUser.h"
#include "support/SmallTmpfs.h"
#include "support/TempKorvaHome.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class CopyEngineHazardsTest : public ::testing::Test {
protected:
    TempKorvaHome home;
    std::string d = home.AddDrive('D');
    ScriptedCopyLoopControl control;
    CopyEngine engine { control, DragSourceKind::FileList };

    std::string File(const std::string& path, const std::string& content)
    {
        return home.AddFile(path, FixtureFile().Content(content));
    }

    static std::string Attribute(const std::string& path, const char* name)
    {
        char value[256];
        const ssize_t size = ::lgetxattr(path.c_str(), name, value, sizeof value);
        return size < 0 ? std::string("(none)")
                        : std::string(value, static_cast<std::size_t>(size));
    }

    static unsigned ModeOf(const std::string& path)
    {
        struct stat st { };
        ::lstat(path.c_str(), &st);
        return st.st_mode & 07777;
    }
};

TEST_F(CopyEngineHazardsTest, ALinkIsNeverCopiedOntoTheFileItPointsTo)
{
    const std::string file = File("D:/P/F.TXT", "precious");
    home.AddLink("D:/Q/F.TXT", "../P/F.TXT");
    struct Case {
        const char* folder;
        const char* why;
    };
    for (Case c :
        { Case { "D:\\P", "onto the file it points to" }, Case { "D:\\Q", "onto itself" } }) {
        ScriptedCopyLoopControl replacing({ ConflictAnswer::Replace });
        CopyEngine copying(replacing, DragSourceKind::FileList);
        EXPECT_EQ(copying.CopyEntry("D:\\Q\\F.TXT", c.folder), CopyResult::Failed) << c.why;
        EXPECT_EQ(replacing.Conflicts().size(), 1u) << "asked first, as for a file";
        EXPECT_FALSE(fs::is_symlink(file)) << c.why;
        EXPECT_EQ(ReadContents(file), "precious") << c.why;
        EXPECT_EQ(fs::read_symlink(home.Native("D:/Q/F.TXT")), "../P/F.TXT");
    }
    // A link onto another file is copied as ever.
    File("D:/R/F.TXT", "other");
    ScriptedCopyLoopControl replacing({ ConflictAnswer::Replace });
    CopyEngine copying(replacing, DragSourceKind::FileList);
    EXPECT_EQ(copying.CopyEntry("D:\\Q\\F.TXT", "D:\\R"), CopyResult::Copied);
    EXPECT_EQ(fs::read_symlink(home.Native("D:/R/F.TXT")), "../P/F.TXT");
}

TEST_F(CopyEngineHazardsTest, AnEntryThatCannotBeReadFailsTheFolderCopyWithTheReadError)
{
    // Each in a source folder of its own, D:\\LOCSRC and so on.
    struct Case {
        std::string entry;
        bool folder;
        unsigned mode;
    };
    const Case cases[]
        = { { "LOCKED", true, 0000 }, { "NOENTRY", true, 0444 }, { "SECRET.TXT", false, 0000 } };
    for (const Case& c : cases) {
        const std::string source = std::string("D:/") + c.entry.substr(0, 3) + "SRC";
        File(source + "/A.TXT", "a");
        const std::string entry = source + "/" + c.entry;
        const std::string native = c.folder ? home.AddFolder(entry) : File(entry, "secret");
        if (c.folder)
            File(entry + "/INNER.TXT", "inner");
        ::chmod(native.c_str(), c.mode);
    }
    ::chmod(home.AddFolder("D:/DEST").c_str(), 0777);
    for (const Case& c : cases) {
        const std::string source = std::string("D:\\") + c.entry.substr(0, 3) + "SRC";
        ScriptedCopyLoopControl copyingControl;
        CopyEngine copying(copyingControl, DragSourceKind::FileList);
        CopyResult result = CopyResult::Copied;
        {
            AsOtherUser other(home);
            if (!other.Usable())
                GTEST_SKIP() << "the folders above the temporary folder let no other user through";
            result = copying.CopyEntry(source, "D:\\DEST");
        }
        EXPECT_EQ(result, CopyResult::Failed) << c.entry;
        ASSERT_EQ(copyingControl.Errors().size(), 1u) << c.entry;
        EXPECT_EQ(copyingControl.Errors()[0].error, CopyError::ReadError) << c.entry;
        EXPECT_NE(copyingControl.Errors()[0].first.find(c.entry), std::string::npos)
            << "the entry that cannot be read is named: " << copyingControl.Errors()[0].first;
        for (const CopiedSource& copied : copying.Copied())
            EXPECT_NE(copied.native, home.Native(std::string("D:/") + c.entry.substr(0, 3) + "SRC"))
                << "the folder is no copied source";
    }
    for (const Case& c : cases)
        ::chmod(home.Native(std::string("D:/") + c.entry.substr(0, 3) + "SRC/" + c.entry).c_str(),
            0755);
}

TEST_F(CopyEngineHazardsTest, AFifoIsMadeAnewAndSocketsAndDevicesFailWithoutBeingOpened)
{
    File("D:/SRC/A.TXT", "a");
    for (const char* fifo : { "D:/SRC/PIPE", "D:/SRC/.hidden pipe", "D:/LONE" })
        ASSERT_EQ(::mkfifo(home.Native(fifo).c_str(), 0640), 0) << fifo;
    home.AddFolder("D:/DEST");
    EXPECT_EQ(engine.CopyEntry("D:\\SRC", "D:\\DEST"), CopyResult::Copied);
    EXPECT_EQ(engine.CopyEntry("D:\\LONE", "D:\\DEST"), CopyResult::Copied) << "dropped alone";
    for (const char* copy : { "D:/DEST/SRC/PIPE", "D:/DEST/SRC/.hidden pipe", "D:/DEST/LONE" }) {
        EXPECT_TRUE(fs::is_fifo(home.Native(copy))) << copy;
        EXPECT_EQ(ModeOf(home.Native(copy)), 0640u) << copy;
    }
    EXPECT_EQ(ReadContents(home.Native("D:/DEST/SRC/A.TXT")), "a");
    EXPECT_TRUE(control.Errors().empty());

    // A socket cannot be made anew with its meaning, nor can a device by an ordinary user.
    const std::string socketPath = home.AddFolder("D:/SOCKETS") + "/S";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::vector<std::string> refused { "D:\\SOCKETS", "D:\\SOCKETS\\S" };
    if (::geteuid() == 0) {
        ASSERT_EQ(::mknod(home.Native("D:/ZERO").c_str(), S_IFCHR | 0666, ::makedev(1, 5)), 0);
        refused.push_back("D:\\ZERO");
    }
    for (const std::string& entry : refused) {
        ScriptedCopyLoopControl refusing;
        CopyEngine copying(refusing, DragSourceKind::FileList);
        EXPECT_EQ(copying.CopyEntry(entry, "D:\\DEST"), CopyResult::Failed) << entry;
        ASSERT_EQ(refusing.Errors().size(), 1u) << entry;
        EXPECT_EQ(refusing.Errors()[0].error, CopyError::ReadError) << entry;
    }
    ::close(sock);
    EXPECT_FALSE(fs::exists(home.Native("D:/DEST/ZERO")));
    EXPECT_FALSE(fs::exists(home.Native("D:/DEST/SOCKETS/S")));
}

TEST_F(CopyEngineHazardsTest, ModesAreKeptWhateverTheUmaskAndFoldersGetThemAfterTheirContents)
{
    File("D:/SRC/PRIVATE/KEY.TXT", "key");
    File("D:/SRC/SHARED/DOC.TXT", "doc");
    File("D:/SRC/FIXED/OLD.TXT", "old");
    File("D:/SRC/OPEN.TXT", "open");
    home.AddFolder("D:/DEST");
    struct Case {
        const char* path; // below D:/SRC
        unsigned mode;
    };
    const Case cases[] = { { "PRIVATE", 0700 }, { "PRIVATE/KEY.TXT", 0600 }, { "SHARED", 02775 },
        { "SHARED/DOC.TXT", 0664 }, { "FIXED/OLD.TXT", 0444 }, { "FIXED", 0555 },
        { "OPEN.TXT", 0666 }, { "", 0751 } };
    for (const Case& c : cases)
        ASSERT_EQ(::chmod(home.Native(std::string("D:/SRC/") + c.path).c_str(), c.mode), 0);
    const mode_t saved = ::umask(077);
    const CopyResult result = engine.CopyEntry("D:\\SRC", "D:\\DEST");
    ::umask(saved);
    EXPECT_EQ(result, CopyResult::Copied);
    for (const Case& c : cases)
        EXPECT_EQ(ModeOf(home.Native(std::string("D:/DEST/SRC/") + c.path)), c.mode) << c.path;
    EXPECT_EQ(ReadContents(home.Native("D:/DEST/SRC/FIXED/OLD.TXT")), "old");
    ::chmod(home.Native("D:/DEST/SRC/FIXED").c_str(), 0755);
    ::chmod(home.Native("D:/SRC/FIXED").c_str(), 0755);
}

TEST_F(CopyEngineHazardsTest, ALinkInTheDestinationIsNeverFollowed)
{
    File("D:/SRC/SUB/A.TXT", "a");
    File("D:/VICTIM/KEEP.TXT", "keep");
    home.AddLink("D:/DEST/SUB", "../VICTIM");
    EXPECT_EQ(engine.WalkDir("D:\\SRC", "D:\\DEST", WalkOperation::Copy), -1);
    EXPECT_EQ(TreeOf(home.Native("D:/VICTIM")), (std::vector<std::string> { "KEEP.TXT" }));
    ASSERT_EQ(control.Errors().size(), 1u);
    EXPECT_EQ(control.Errors()[0].error, CopyError::ReadError);
}

// Whoever may write the destination's folder puts a folder or a link under a name that the copy
// is about to make, while the copy runs.
TEST_F(CopyEngineHazardsTest, AFolderThatAppearedMeanwhileIsNeverMergedInto)
{
    struct Planting : ScriptedCopyLoopControl {
        std::vector<std::string> names;
        bool planted = false;
        bool UserCancelled() override
        {
            if (!planted) {
                planted = true;
                for (const std::string& name : names)
                    ::symlink("../../VICTIM", name.c_str());
            }
            return ScriptedCopyLoopControl::UserCancelled();
        }
    } planting;
    File("D:/SRC/ONE/A.TXT", "a");
    File("D:/SRC/TWO/B.TXT", "b");
    File("D:/VICTIM/KEEP.TXT", "keep");
    home.AddFolder("D:/DEST");
    // Whichever folder the walk takes second is the one planted before it is made.
    planting.names = { home.Native("D:/DEST/SRC/ONE"), home.Native("D:/DEST/SRC/TWO") };
    CopyEngine copying(planting, DragSourceKind::FileList);
    EXPECT_EQ(copying.CopyEntry("D:\\SRC", "D:\\DEST"), CopyResult::Failed);
    EXPECT_EQ(TreeOf(home.Native("D:/VICTIM")), (std::vector<std::string> { "KEEP.TXT" }));
    ASSERT_EQ(planting.Errors().size(), 1u);
    EXPECT_EQ(planting.Errors()[0].error, CopyError::FolderExists);
}

// Another user with write access to a shared, non-sticky folder swaps the folders that KORVA
// makes there for links to a folder of KORVA's user, again and again while the copies run.
TEST_F(CopyEngineHazardsTest, AnotherUserCannotRedirectAFolderCopy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    for (int i = 0; i < 20; ++i)
        File("D:/SRC/SUB/F" + std::to_string(i) + ".TXT", "data");
    File("D:/VICTIM/KEEP.TXT", "keep");
    const std::string shared = home.AddFolder("D:/SHARED");
    ::chmod(home.Root().c_str(), 0755);
    ::chmod(shared.c_str(), 0777);
    const std::string victim = home.Native("D:/VICTIM");
    const std::string made = shared + "/SRC";
    // The swapper allocates nothing after the fork.
    std::string aside = shared + "/aside0000000000";
    const std::size_t digits = aside.size() - 10;
    const pid_t swapper = ::fork();
    if (swapper == 0) {
        if (::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0
            || ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)
            ::_exit(1);
        for (unsigned n = 0;; ++n) {
            for (unsigned k = n, i = 0; i < 10; ++i, k /= 10)
                aside[digits + 9 - i] = static_cast<char>('0' + k % 10);
            if (::rename(made.c_str(), aside.c_str()) == 0)
                ::symlink(victim.c_str(), made.c_str());
        }
    }
    ASSERT_GT(swapper, 0);
    for (int attempt = 0; attempt < 50; ++attempt) {
        ScriptedCopyLoopControl quiet;
        CopyEngine copying(quiet, DragSourceKind::FileList);
        copying.CopyEntry("D:\\SRC", "D:\\SHARED");
        fs::remove_all(made);
    }
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);
    EXPECT_EQ(TreeOf(victim), (std::vector<std::string> { "KEEP.TXT" }))
        << "nothing merged into the victim's folder, no temporary file left there";
}

TEST_F(CopyEngineHazardsTest, AShortReadFailsTheEntryAndKeepsTheOldDestination)
{
    File("D:/A/BIG.BIN", std::string(30000, 'n'));
    const std::string old = File("D:/B/BIG.BIN", "old");
    File("D:/TREE/SUB/BIG.BIN", std::string(30000, 't'));
    home.AddFolder("D:/COPIES");
    ScriptedCopyLoopControl replacing({ ConflictAnswer::Replace });
    CopyEngine copying(replacing, DragSourceKind::FileList);
    {
        platform::ScopedStepFault shortRead(platform::FaultStep::Read, 10000);
        EXPECT_EQ(copying.CopyEntry("D:\\A\\BIG.BIN", "D:\\B"), CopyResult::Failed);
    }
    {
        platform::ScopedStepFault shortRead(platform::FaultStep::Read, 10000);
        EXPECT_EQ(copying.CopyEntry("D:\\TREE", "D:\\COPIES"), CopyResult::Failed);
    }
    ASSERT_EQ(replacing.Errors().size(), 2u);
    EXPECT_EQ(replacing.Errors()[0].error, CopyError::ReadError);
    EXPECT_EQ(replacing.Errors()[1].error, CopyError::ReadError);
    EXPECT_EQ(ReadContents(old), "old");
    EXPECT_FALSE(fs::exists(home.Native("D:/COPIES/TREE/SUB/BIG.BIN")));
    EXPECT_TRUE(copying.Copied().empty()) << "a move deletes nothing";
}

// The file changes its size between the look at it and the copy: its new content exists nowhere
// else, and a copy of the old size would be torn.
TEST_F(CopyEngineHazardsTest, ASourceThatGrowsOrShrinksWhileItIsCopiedFailsItsEntry)
{
    struct Changing : ScriptedCopyLoopControl {
        std::string file;
        std::uintmax_t size = 0;
        bool changed = false;
        bool UserCancelled() override
        {
            if (!changed) {
                changed = true;
                fs::resize_file(file, size);
            }
            return ScriptedCopyLoopControl::UserCancelled();
        }
    };
    for (std::uintmax_t size : { 30001u, 29999u, 10u }) {
        Changing changing;
        changing.file = File("D:/A/GROWS.BIN", std::string(30000, 'g'));
        changing.size = size;
        home.AddFolder("D:/B");
        fs::remove(home.Native("D:/B/GROWS.BIN"));
        CopyEngine copying(changing, DragSourceKind::FileList);
        EXPECT_EQ(copying.CopyEntry("D:\\A\\GROWS.BIN", "D:\\B"), CopyResult::Failed) << size;
        ASSERT_EQ(changing.Errors().size(), 1u) << size;
        EXPECT_EQ(changing.Errors()[0].error, CopyError::ReadError) << size;
        EXPECT_FALSE(fs::exists(home.Native("D:/B/GROWS.BIN"))) << size;
    }
}

TEST_F(CopyEngineHazardsTest, AFailureBeforeTheLinkFailsAndOneAfterItLeavesTheCopyStanding)
{
    File("D:/A/X.TXT", "new");
    const std::string old = File("D:/B/X.TXT", "old");
    {
        ScriptedCopyLoopControl replacing({ ConflictAnswer::Replace });
        CopyEngine copying(replacing, DragSourceKind::FileList);
        platform::ScopedStepFault flush(platform::FaultStep::Flush);
        EXPECT_EQ(copying.CopyEntry("D:\\A\\X.TXT", "D:\\B"), CopyResult::Failed);
        ASSERT_EQ(replacing.Errors().size(), 1u);
        EXPECT_EQ(replacing.Errors()[0].error, CopyError::WriteError);
        EXPECT_EQ(ReadContents(old), "old");
        EXPECT_EQ(TreeOf(home.Native("D:/B")), (std::vector<std::string> { "X.TXT" }));
    }
    {
        ScriptedCopyLoopControl replacing({ ConflictAnswer::Replace });
        CopyEngine copying(replacing, DragSourceKind::FileList);
        platform::ScopedStepFault close(platform::FaultStep::Close);
        EXPECT_EQ(copying.CopyEntry("D:\\A\\X.TXT", "D:\\B"), CopyResult::Failed)
            << "a named temporary file is closed before it replaces the old one";
        EXPECT_EQ(ReadContents(old), "old");
        EXPECT_EQ(copying.CopyEntry("D:\\A\\X.TXT", "D:\\"), CopyResult::Copied)
            << "a new file stands under its name before it is closed";
        EXPECT_EQ(ReadContents(home.Native("D:/X.TXT")), "new");
        EXPECT_EQ(copying.Copied().size(), 1u);
    }
}

TEST_F(CopyEngineHazardsTest, ASparseFileKeepsItsHoles)
{
    constexpr std::uint64_t kSize = 1ull << 30;
    const std::string sparse = home.AddFile("D:/SRC/SPARSE.BIN", FixtureFile().Size(kSize));
    {
        const int fd = ::open(sparse.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
        ASSERT_EQ(::pwrite(fd, "middle", 6, kSize / 2), 6);
        ::close(fd);
    }
    std::optional<SmallTmpfs> small;
    std::string folder = "D:\\DEST";
    std::string native = home.AddFolder("D:/DEST");
    if (::geteuid() == 0) {
        small.emplace(native, 8 << 20);
        if (small->Mounted()) {
            folder = "D:\\DEST\\TMPFS";
            native = small->Folder();
        }
    }
    EXPECT_EQ(engine.CopyEntry("D:\\SRC\\SPARSE.BIN", folder), CopyResult::Copied);
    const std::string copy = native + "/SPARSE.BIN";
    struct stat st { };
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), kSize);
    EXPECT_LT(st.st_blocks * 512, 1 << 20) << "holes stay holes";
    const int fd = ::open(copy.c_str(), O_RDONLY);
    char bytes[8] = {};
    EXPECT_EQ(::pread(fd, bytes, 4, 0), 4);
    EXPECT_EQ(std::string(bytes, 4), "head");
    EXPECT_EQ(::pread(fd, bytes, 8, kSize / 2 - 1), 8);
    EXPECT_EQ(std::string(bytes, 8), std::string("\0middle\0", 8));
    ::close(fd);
}

// The raw form of a POSIX ACL as the kernel keeps it in system.posix_acl_access: the owner rw-,
// user 4242 r--, the group r--, the mask r--, others ---.
std::string AccessAcl()
{
    struct Entry {
        std::uint16_t tag;
        std::uint16_t permissions;
        std::uint32_t id;
    };
    const std::uint32_t version = 2;
    const Entry entries[] = { { 0x01, 6, 0xFFFFFFFF }, { 0x02, 4, 4242 }, { 0x04, 4, 0xFFFFFFFF },
        { 0x10, 4, 0xFFFFFFFF }, { 0x20, 0, 0xFFFFFFFF } };
    std::string acl(reinterpret_cast<const char*>(&version), sizeof version);
    acl.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return acl;
}

TEST_F(CopyEngineHazardsTest, ExtendedAttributesAclsAndHardLinksAreKept)
{
    const std::string file = File("D:/SRC/HIDDEN.TXT", "h");
    const std::string folder = home.Native("D:/SRC");
    // Made before the folder gets its default ACL, which would pass its bits on to them.
    File("D:/SRC/ONE.TXT", "linked");
    home.AddFolder("D:/SRC/SUB");
    ASSERT_EQ(
        ::link(home.Native("D:/SRC/ONE.TXT").c_str(), home.Native("D:/SRC/SUB/TWO.TXT").c_str()),
        0);

    const std::string acl = AccessAcl();
    if (::setxattr(file.c_str(), "user.comment", "kept", 4, 0) != 0
        || ::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes or ACLs";
    ASSERT_EQ(platform::SetFileAttributes("D:\\SRC\\HIDDEN.TXT",
                  platform::kDosHidden | platform::kDosSystem | platform::kDosArchive),
        0);
    ASSERT_EQ(::setxattr(folder.c_str(), "user.comment", "folder", 6, 0), 0);
    ASSERT_EQ(::setxattr(folder.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0), 0);
    home.AddFolder("D:/DEST");

    EXPECT_EQ(engine.CopyEntry("D:\\SRC", "D:\\DEST"), CopyResult::Copied);
    const std::string copy = home.Native("D:/DEST/SRC/HIDDEN.TXT");
    EXPECT_EQ(Attribute(copy, "user.comment"), "kept");
    EXPECT_EQ(Attribute(copy, "user.DOSATTRIB"), Attribute(file, "user.DOSATTRIB"));
    EXPECT_EQ(platform::GetFileAttributes("D:\\DEST\\SRC\\HIDDEN.TXT"),
        static_cast<int>(platform::kDosHidden | platform::kDosSystem | platform::kDosArchive));
    EXPECT_EQ(
        Attribute(copy, "system.posix_acl_access"), Attribute(file, "system.posix_acl_access"));
    EXPECT_EQ(Attribute(home.Native("D:/DEST/SRC"), "user.comment"), "folder");
    EXPECT_EQ(Attribute(home.Native("D:/DEST/SRC"), "system.posix_acl_default"),
        Attribute(folder, "system.posix_acl_default"));
    struct stat one { };
    struct stat two { };
    ASSERT_EQ(::stat(home.Native("D:/DEST/SRC/ONE.TXT").c_str(), &one), 0);
    ASSERT_EQ(::stat(home.Native("D:/DEST/SRC/SUB/TWO.TXT").c_str(), &two), 0);
    EXPECT_EQ(one.st_ino, two.st_ino) << "one file with two names, as in the source";
    EXPECT_NE(one.st_ino, platform::GetNativeStatus(home.Native("D:/SRC/ONE.TXT")).identity.inode);
    EXPECT_EQ(ReadContents(home.Native("D:/DEST/SRC/SUB/TWO.TXT")), "linked");
    EXPECT_EQ(engine.Copied().size(), 5u) << "both names are copied sources";
}

TEST_F(CopyEngineHazardsTest, AFolderIsNeverCopiedIntoABindMountOfItsOwnSubfolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to bind-mount a folder";
    File("D:/SRC/SUB/A.TXT", "a");
    const std::string view = home.AddFolder("D:/VIEW");
    if (::mount(home.Native("D:/SRC/SUB").c_str(), view.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "the bind mount was refused";
    const CopyResult result = engine.CopyEntry("D:\\SRC", "D:\\VIEW");
    const std::size_t entries = TreeOf(home.Native("D:/SRC")).size();
    ::umount2(view.c_str(), MNT_DETACH);
    EXPECT_EQ(result, CopyResult::Failed);
    ASSERT_FALSE(control.Errors().empty());
    EXPECT_EQ(control.Errors().back().error, CopyError::FolderIntoItself);
    EXPECT_LT(entries, 10u) << "no copy within the copy";
}

} // namespace
