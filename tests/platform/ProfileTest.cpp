#include "platform/Profile.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString();
        path = folder + "/KORVA.INI";
    }

    void Put(const std::string& bytes) { Put(path, bytes); }

    static void Put(const std::string& file, const std::string& bytes)
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    std::string Bytes() const { return BytesOf(path); }

    static std::string BytesOf(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(folder.c_str())) {
            while (dirent* e = ::readdir(d)) {
                std::string name = e->d_name;
                if (name != "." && name != "..")
                    names.push_back(name);
            }
            ::closedir(d);
        }
        return names;
    }

    QTemporaryDir dir;
    std::string folder;
    std::string path;
};

struct ReadCase {
    const char* what;
    std::string file;
    std::string section;
    std::string key;
    std::string expected; // "<default>" when the default must come back
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.what;
}

const std::string kDefault = "<default>";

// "ソ" is 0x83 0x5C and "表" 0x95 0x5C (trail byte "\"); "ゾ" is 0x83 0x5D (trail byte "]");
// "ア" is 0x83 0x41 and "チ" 0x83 0x61, which differ only as "A" and "a" differ in the trail byte.
const std::string kSo = "\x83\x5C";
const std::string kHyo = "\x95\x5C";
const std::string kZo = "\x83\x5D";
const std::string kA = "\x83\x41";
const std::string kChi = "\x83\x61";

class ProfileRead : public ProfileFile, public ::testing::WithParamInterface<ReadCase> { };

TEST_P(ProfileRead, ReadsAsTheOldReaderDid)
{
    const ReadCase& c = GetParam();
    Put(c.file);
    EXPECT_EQ(ReadProfileString(path, c.section, c.key, kDefault), c.expected) << c.what;
}

const std::string kLongValue(100000, 'x');

INSTANTIATE_TEST_SUITE_P(OddFiles, ProfileRead,
    ::testing::Values(ReadCase { "plain", "[Sec]\r\nKey=Value\r\n", "Sec", "Key", "Value" },
        ReadCase { "sections and keys ignore case", "[Color]\r\nBackGround=1\r\n", "COLOR",
            "background", "1" },
        ReadCase { "blanks around = and the value go, inner blanks stay",
            "[S]\r\n  Key \t=  a  b \t\r\n", "S", "Key", "a  b" },
        ReadCase { "blanks around a header's brackets", "  [S]  \r\nK=v\r\n", "S", "K", "v" },
        ReadCase { "empty value is a value", "[S]\r\nK=\r\n", "S", "K", "" },
        ReadCase { "a line without = is no key", "[S]\r\nK\r\n", "S", "K", kDefault },
        ReadCase { "a line without = does not hide the key after it", "[S]\r\nK\r\nK=2\r\n", "S",
            "K", "2" },
        ReadCase { "first of duplicate keys wins", "[S]\r\nK=1\r\nk=2\r\n", "S", "K", "1" },
        ReadCase { "first of duplicate sections wins", "[S]\r\nK=1\r\n[s]\r\nK=2\r\nL=3\r\n", "S",
            "L", kDefault },
        ReadCase { "lines before any section belong to none", "K=1\r\n[S]\r\n", "", "K", kDefault },
        ReadCase { "the empty section is []", "K=1\r\n[]\r\nK=2\r\n", "", "K", "2" },
        ReadCase { "[Sec without ] is no header", "[A]\r\n[Sec\r\nK=v\r\n", "A", "K", "v" },
        ReadCase {
            "[Sec without ] names no section", "[A]\r\n[Sec\r\nK=v\r\n", "Sec", "K", kDefault },
        ReadCase { "text after ] is ignored", "[S] ; note\r\nK=v\r\n", "S", "K", "v" },
        ReadCase { "a comment is no key", "[S]\r\n;K=v\r\n", "S", ";K", kDefault },
        ReadCase { "= in the value stays", "[S]\r\nK=a=b\r\n", "S", "K", "a=b" },
        ReadCase { "matching quotes are dropped", "[S]\r\nK=\" a b \"\r\n", "S", "K", " a b " },
        ReadCase { "single quotes too", "[S]\r\nK='x'\r\n", "S", "K", "x" },
        ReadCase { "an unmatched quote stays", "[S]\r\nK=\"x\r\n", "S", "K", "\"x" },
        ReadCase { "very long value", "[S]\r\nK=" + kLongValue + "\r\n", "S", "K", kLongValue },
        ReadCase { "cp932 value ending in a 0x5C trail byte",
            "[S]\r\nK=C:\\" + kSo + kHyo + "\r\nL=1\r\n", "S", "K", "C:\\" + kSo + kHyo },
        ReadCase {
            "cp932 section name with a ] trail byte", "[" + kZo + "]\r\nK=v\r\n", kZo, "K", "v" },
        ReadCase {
            "trail bytes are not case-folded", "[S]\r\n" + kA + "=1\r\n", "S", kChi, kDefault },
        ReadCase { "LF-only file", "[S]\nK=v\nL=w\n", "S", "L", "w" },
        ReadCase { "missing final newline", "[S]\r\nK=v", "S", "K", "v" },
        ReadCase { "DOS end-of-file mark", "[S]\r\nK=v\r\n\x1A", "S", "K", "v" },
        ReadCase { "empty file", "", "S", "K", kDefault },
        ReadCase { "a key of another section", "[A]\r\nK=1\r\n[B]\r\n", "B", "K", kDefault },
        ReadCase { "a UTF-8 byte-order mark before the first section",
            "\xEF\xBB\xBF[Drives]\r\nD=3,/srv\r\n", "Drives", "D", "3,/srv" },
        ReadCase { "a byte-order mark is no part of a key either", "\xEF\xBB\xBFK=1\r\n[]\r\n", "",
            "K", kDefault }),
    [](const ::testing::TestParamInfo<ReadCase>& info) {
        return "Case" + std::to_string(info.index);
    });

TEST_F(ProfileFile, MissingFileReadsDefaults)
{
    EXPECT_FALSE(ProfileExists(path));
    EXPECT_EQ(ReadProfileString(path, "S", "K", "dflt"), "dflt");
    EXPECT_EQ(ReadProfileNumber(path, "S", "K", 3), 3);
    EXPECT_FALSE(ProfileHasKey(path, "S", "K"));
    Put("");
    EXPECT_TRUE(ProfileExists(path));
    EXPECT_FALSE(ProfileExists(folder)); // a folder is no settings file
}

TEST_F(ProfileFile, NumbersReadAsLeadingDigitsIn16Bits)
{
    struct {
        const char* value;
        int expected;
    } cases[] = {
        { "-16", -16 },
        { "400", 400 },
        { "+5", 5 },
        { "12abc", 12 },
        { "abc", 0 },
        { "", 0 }, // present but empty: 0, not the default
        { "-", 0 },
        { "0x10", 0 },
        { "007", 7 },
        { "32767", 32767 },
        { "32768", -32768 },
        { "65535", -1 },
        { "65536", 0 },
        { "\"42\"", 42 },
        { "1 2", 1 },
    };
    std::string file = "[N]\r\n";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        file += "K" + std::to_string(i) + "=" + cases[i].value + "\r\n";
    Put(file);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ReadProfileNumber(path, "n", "k" + std::to_string(i), 99), cases[i].expected)
            << "value \"" << cases[i].value << "\"";
    EXPECT_EQ(ReadProfileNumber(path, "N", "Missing", 3), 3);
    EXPECT_EQ(ReadProfileNumber(path, "N", "Missing", -7), -7);
}

TEST_F(ProfileFile, BuildsAFileAsTheOldWriterDid)
{
    ASSERT_TRUE(WriteProfileString(path, "App1", "key1", "string1"));
    ASSERT_TRUE(WriteProfileString(path, "App1", "key2", "string2"));
    ASSERT_TRUE(WriteProfileNumber(path, "App2", "key3", -16));
    ASSERT_TRUE(WriteProfileString(path, "", "key4", "a b"));
    EXPECT_EQ(Bytes(),
        "[App1]\r\nkey1=string1\r\nkey2=string2\r\n[App2]\r\nkey3=-16\r\n[]\r\nkey4=a b\r\n");
    EXPECT_EQ(ReadProfileNumber(path, "app2", "KEY3", 0), -16);
    EXPECT_EQ(ReadProfileString(path, "", "key4", ""), "a b");

    ASSERT_TRUE(DeleteProfileKey(path, "App1", "KEY1"));
    EXPECT_EQ(Bytes(), "[App1]\r\nkey2=string2\r\n[App2]\r\nkey3=-16\r\n[]\r\nkey4=a b\r\n");
    ASSERT_TRUE(DeleteProfileSection(path, "app2"));
    EXPECT_EQ(Bytes(), "[App1]\r\nkey2=string2\r\n[]\r\nkey4=a b\r\n");
    ASSERT_TRUE(DeleteProfileKey(path, "App1", "key2"));
    EXPECT_EQ(Bytes(), "[App1]\r\n[]\r\nkey4=a b\r\n");
}

TEST_F(ProfileFile, RewriteKeepsOtherLinesExactly)
{
    Put("; settings\n"
        "stray line before sections\n"
        "[Color]\n"
        "  BackGround = 012632256   \n"
        "odd line without equals\n"
        "Text=1\n"
        "\n"
        "[Sec\n"
        "\n"
        "[Other]\n"
        "X=1");
    ASSERT_TRUE(WriteProfileString(path, "color", "background", "000000255"));
    ASSERT_TRUE(WriteProfileString(path, "Color", "New", "n"));
    ASSERT_TRUE(WriteProfileString(path, "Other", "Y", "2"));
    EXPECT_EQ(Bytes(),
        "; settings\r\n"
        "stray line before sections\r\n"
        "[Color]\r\n"
        "BackGround=000000255\r\n"
        "odd line without equals\r\n"
        "Text=1\r\n"
        "\r\n"
        "[Sec\r\n"
        "New=n\r\n" // "[Sec" is no header: Color's last line that is not blank is "[Sec"
        "\r\n"
        "[Other]\r\n"
        "X=1\r\n"
        "Y=2\r\n");
}

TEST_F(ProfileFile, NewKeyGoesBeforeTheBlankLinesThatEndItsSection)
{
    Put("[A]\r\nK=1\r\n\r\n\r\n[B]\r\nK=2\r\n");
    ASSERT_TRUE(WriteProfileString(path, "A", "L", "3"));
    EXPECT_EQ(Bytes(), "[A]\r\nK=1\r\nL=3\r\n\r\n\r\n[B]\r\nK=2\r\n");
    ASSERT_TRUE(WriteProfileString(path, "Empty", "K", "4"));
    EXPECT_EQ(Bytes(), "[A]\r\nK=1\r\nL=3\r\n\r\n\r\n[B]\r\nK=2\r\n[Empty]\r\nK=4\r\n");
}

TEST_F(ProfileFile, DuplicatesChangeOnlyTheLineThatIsRead)
{
    Put("[S]\r\nK=1\r\nK=2\r\n[S]\r\nK=3\r\n");
    ASSERT_TRUE(WriteProfileString(path, "S", "K", "9"));
    EXPECT_EQ(Bytes(), "[S]\r\nK=9\r\nK=2\r\n[S]\r\nK=3\r\n");
    ASSERT_TRUE(DeleteProfileKey(path, "S", "K"));
    // The second key of the first section now answers.
    EXPECT_EQ(ReadProfileString(path, "S", "K", ""), "2");
}

TEST_F(ProfileFile, WritingWhatIsThereAlreadyLeavesTheFileAlone)
{
    Put("[S]\nK=v\n");
    struct stat before { };
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_TRUE(WriteProfileString(path, "S", "K", "v"));
    ASSERT_TRUE(DeleteProfileKey(path, "S", "Missing"));
    ASSERT_TRUE(DeleteProfileKey(path, "Missing", "K"));
    ASSERT_TRUE(DeleteProfileSection(path, "Missing"));
    EXPECT_EQ(Bytes(), "[S]\nK=v\n");
    struct stat after { };
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(ProfileFile, RefusesTextThatWouldBreakTheFile)
{
    Put("[S]\r\nK=v\r\n");
    struct {
        const char* what;
        std::string section, key, value;
    } cases[] = {
        { "line end in the value", "S", "K", "x\r\n[Color]\r\nBackGround=0" },
        { "lone LF in the value", "S", "K", "x\nY=1" },
        { "line end in the section", "S]\r\n[T", "K", "v" },
        { "line end in the key", "S", "K\nL", "v" },
        { "= in the key", "S", "K=L", "v" },
        { "empty key", "S", "", "v" },
        { "blank key", "S", "  ", "v" },
        { "key read as a header", "S", "[T]", "v" },
        { "key read as a comment", "S", ";K", "v" },
        { "blanks around the key", "S", " K", "v" },
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(WriteProfileString(path, c.section, c.key, c.value)) << c.what;
        EXPECT_EQ(Bytes(), "[S]\r\nK=v\r\n") << c.what;
    }
    // One bad entry stops the whole batch.
    EXPECT_FALSE(WriteProfileStrings(path, { { "S", "A", "1" }, { "S", "B", "x\r\ny" } }));
    EXPECT_EQ(Bytes(), "[S]\r\nK=v\r\n");
    ASSERT_TRUE(
        WriteProfileStrings(path, { { "T", "A", "1" }, { "S", "B", "2" }, { "T", "A", "3" } }));
    EXPECT_EQ(Bytes(), "[S]\r\nK=v\r\nB=2\r\n[T]\r\nA=3\r\n");
}

TEST_F(ProfileFile, ARewriteReplacesTheFileWholeAndLeavesNoTemporaryFile)
{
    Put("[S]\r\nK=v\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    struct stat before { };
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_TRUE(WriteProfileString(path, "S", "K", "w"));
    struct stat after { };
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino) << "the new content must arrive by rename";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    // Beside it only the rewrite lock's file stays.
    std::vector<std::string> entries = FolderEntries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string> { ".KORVA.INI.lock", "KORVA.INI" }));
}

TEST_F(ProfileFile, ARewriteKeepsTheByteOrderMark)
{
    Put("\xEF\xBB\xBF[Drives]\r\nD=3,/srv\r\n");
    ASSERT_TRUE(WriteProfileString(path, "Drives", "E", "2,/media"));
    EXPECT_EQ(Bytes(), "\xEF\xBB\xBF[Drives]\r\nD=3,/srv\r\nE=2,/media\r\n");
}

TEST_F(ProfileFile, AReadOnlyFileIsNotRewritten)
{
    // Read-only as the attribute byte says it: the owner lacks write permission. The folder is
    // writable, so a rename could replace the file; root would be let through otherwise.
    Put("[S]\r\nK=v\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(WriteProfileString(path, "S", "K", "w"));
    EXPECT_FALSE(DeleteProfileKey(path, "S", "K"));
    EXPECT_EQ(ReadProfileString(path, "S", "K", ""), "v");
    EXPECT_EQ(Bytes(), "[S]\r\nK=v\r\n");
    struct stat st { };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// Two processes writing keys of one file at the same time: each read-modify-rename holds the
// lock, so every key of both arrives.
TEST_F(ProfileFile, ConcurrentWritersLoseNoKeys)
{
    Put("[Mask]\r\n");
    constexpr int kKeys = 100;
    std::vector<pid_t> writers;
    for (const char* prefix : { "A", "B" }) {
        pid_t child = ::fork();
        if (child == 0) {
            bool all = true;
            for (int i = 0; i < kKeys; ++i)
                all = WriteProfileNumber(path, "Mask", prefix + std::to_string(i), i) && all;
            ::_exit(all ? 0 : 1);
        }
        ASSERT_GT(child, 0);
        writers.push_back(child);
    }
    for (pid_t child : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every write returned true";
    }
    ForgetProfileCache();
    int missing = 0;
    for (const char* prefix : { "A", "B" }) {
        for (int i = 0; i < kKeys; ++i)
            missing += ReadProfileNumber(path, "Mask", prefix + std::to_string(i), -1) == i ? 0 : 1;
    }
    EXPECT_EQ(missing, 0) << "of " << 2 * kKeys << " keys";
}

TEST_F(ProfileFile, ASymbolicLinkStaysALink)
{
    std::string real = folder + "/real.ini";
    Put(real, "[S]\r\nK=v\r\n");
    ASSERT_EQ(::symlink(real.c_str(), path.c_str()), 0);
    ASSERT_TRUE(WriteProfileString(path, "S", "K", "w"));
    struct stat st { };
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(BytesOf(real), "[S]\r\nK=w\r\n");
}

TEST_F(ProfileFile, AFileThatCannotBeWrittenReportsFalseAndKeepsItsContent)
{
    std::string nowhere = folder + "/missing-folder/KORVA.INI";
    EXPECT_FALSE(WriteProfileString(nowhere, "S", "K", "v"));
    EXPECT_FALSE(DeleteProfileKey(folder, "S", "K")) << "a folder in place of the file";
    EXPECT_FALSE(WriteProfileString("/proc/KORVA.INI", "S", "K", "v")) << "a folder nobody writes";

    if (::geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    Put("[S]\r\nK=v\r\n");
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    EXPECT_FALSE(WriteProfileString(path, "S", "K", "w"));
    EXPECT_EQ(ReadProfileString(path, "S", "K", ""), "v");
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(Bytes(), "[S]\r\nK=v\r\n");
    EXPECT_EQ(FolderEntries().size(), 1u);

    // A file that exists but cannot be read is not replaced by one holding only the new key.
    ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
    ForgetProfileCache();
    EXPECT_FALSE(WriteProfileString(path, "S", "L", "x"));
    ::chmod(path.c_str(), 0644);
    EXPECT_EQ(Bytes(), "[S]\r\nK=v\r\n");
}

TEST_F(ProfileFile, ParsedCopyServesReadsUntilTheFileChanges)
{
    // A file last changed an hour ago.
    Put("[S]\r\nK=1\r\n");
    struct stat st { };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    timespec old[2] = { st.st_atim, st.st_mtim };
    old[0].tv_sec -= 3600;
    old[1].tv_sec -= 3600;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    ASSERT_EQ(ReadProfileString(path, "S", "K", ""), "1");

    // Same inode, size and time: the parsed copy answers, the file is not read again.
    Put("[S]\r\nK=2\r\n");
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    EXPECT_EQ(ReadProfileString(path, "S", "K", ""), "1");

    // Another size is seen at once.
    Put("[S]\r\nK=33\r\n");
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    EXPECT_EQ(ReadProfileString(path, "S", "K", ""), "33");

    // So is another file renamed into place, even with the same size and time.
    std::string other = folder + "/other.ini";
    Put(other, "[S]\r\nK=44\r\n");
    ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), old, 0), 0);
    ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
    EXPECT_EQ(ReadProfileString(path, "S", "K", ""), "44");

    // And a file that went away reads as missing.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_EQ(ReadProfileString(path, "S", "K", "gone"), "gone");
}

TEST_F(ProfileFile, AFileRewrittenInPlaceAtOnceIsNotMistakenForTheOldOne)
{
    // File times come from a coarse clock: a file rewritten in place with the same size right
    // after it was read may keep its time to the nanosecond. That is made here by hand.
    Put("[S]\r\nK=1\r\n");
    ASSERT_EQ(ReadProfileString(path, "S", "K", ""), "1");
    struct stat st { };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    Put("[S]\r\nK=2\r\n");
    timespec same[2] = { st.st_atim, st.st_mtim };
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), same, 0), 0);
    EXPECT_EQ(ReadProfileString(path, "S", "K", ""), "2");
}

TEST_F(ProfileFile, WritesAreSeenByTheNextRead)
{
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(WriteProfileNumber(path, "S", "K", i));
        ASSERT_EQ(ReadProfileNumber(path, "S", "K", -1), i);
    }
    EXPECT_EQ(Bytes(), "[S]\r\nK=49\r\n");
}

TEST(ProfileNumber, LeadingNumberWrapsAt32Bits)
{
    EXPECT_EQ(LeadingNumber("012632256"), 12632256);
    EXPECT_EQ(static_cast<std::uint32_t>(LeadingNumber("4294967295")), 4294967295u);
    EXPECT_EQ(LeadingNumber("255 "), 255);
    EXPECT_EQ(LeadingNumber("  -3x"), -3);
    EXPECT_EQ(LeadingNumber("red"), 0);
    EXPECT_EQ(LeadingNumber(""), 0);
}

} // namespace
