#include "platform/DropFiles.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace platform;

namespace {

std::vector<std::uint8_t> BlockBytes(MemoryHandle handle)
{
    std::uint8_t* bytes = LockBlock(handle);
    std::vector<std::uint8_t> copy(bytes, bytes + BlockSize(handle));
    UnlockBlock(handle);
    return copy;
}

// A block with exactly these bytes, as a foreign or broken sender might make it.
MemoryHandle RawBlock(const std::vector<std::uint8_t>& bytes)
{
    MemoryHandle handle = AllocateBlock(bytes.size());
    std::uint8_t* at = LockBlock(handle);
    if (!bytes.empty())
        std::memcpy(at, bytes.data(), bytes.size());
    UnlockBlock(handle);
    return handle;
}

// "ソ" is 0x83 0x5C in cp932: its trail byte is a backslash, and it must travel untouched.
const std::string kSoName = "\x83\x5C.BMP";

TEST(DropFiles, ThreeNamesMakeTheOldLayoutWithTheDragTextSize)
{
    const std::string folder = "C:\\PIC";
    const std::vector<std::string> names = { "A.BMP", "LONGNAME.TXT", kSoName };
    const std::string dragText = folder + " A.BMP LONGNAME.TXT " + kSoName;

    MemoryHandle drop = BuildDropBlock(folder, names, { -5, 300, true });
    ASSERT_NE(drop, 0);
    const std::size_t formula
        = dragText.size() - folder.size() + (folder.size() + 1) * names.size() + 9;
    EXPECT_EQ(BlockSize(drop), formula);

    std::vector<std::uint8_t> expected = {
        0x08, 0x00, // offset of the first path
        0xFB, 0xFF, // x = -5
        0x2C, 0x01, // y = 300
        0x01, 0x00, // outside the client area
    };
    for (const std::string& name : names) {
        for (char c : folder + "\\" + name)
            expected.push_back(static_cast<std::uint8_t>(c));
        expected.push_back(0);
    }
    expected.push_back(0); // the list's end
    EXPECT_EQ(BlockBytes(drop), expected);

    DropPoint point = QueryDropPoint(drop);
    EXPECT_EQ(point.x, -5);
    EXPECT_EQ(point.y, 300);
    EXPECT_TRUE(point.outsideClient);
    EXPECT_EQ(DropFilePaths(drop),
        (std::vector<std::string> {
            "C:\\PIC\\A.BMP", "C:\\PIC\\LONGNAME.TXT", "C:\\PIC\\" + kSoName }));
    ReleaseDrop(drop);
}

TEST(DropFiles, QueryCopiesIntoTheGivenBufferAsTheOldQueryDid)
{
    const std::string path = "C:\\PIC\\A.BMP"; // 12 bytes
    MemoryHandle drop = BuildDropBlock(std::vector<std::string> { "C:\\X", path }, {});
    ASSERT_NE(drop, 0);
    EXPECT_EQ(QueryDropFile(drop, kDropFileCount, nullptr, 0), 2u);
    EXPECT_EQ(QueryDropFile(drop, 1, nullptr, 0), 12u);
    EXPECT_EQ(QueryDropFile(drop, 2, nullptr, 0), 0u); // past the last path

    struct Case {
        unsigned size;
        unsigned copied;
        std::string text;
    } cases[] = {
        { 100, 12, path }, // the receivers' buffer of 100
        { 13, 12, path }, // exactly fits with its zero byte
        { 12, 11, "C:\\PIC\\A.BM" }, // one short: cut, still terminated
        { 1, 0, "" },
    };
    for (const Case& c : cases) {
        char buffer[128];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(QueryDropFile(drop, 1, buffer, c.size), c.copied) << "size " << c.size;
        EXPECT_EQ(std::string(buffer), c.text) << "size " << c.size;
        EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer of " << c.size;
    }
    char untouched = '#';
    EXPECT_EQ(QueryDropFile(drop, 1, &untouched, 0), 0u);
    EXPECT_EQ(untouched, '#');
    ReleaseDrop(drop);
}

TEST(DropFiles, MalformedBlocksNeverReadPastTheirEnd)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::vector<std::string> paths;
    };
    std::vector<std::uint8_t> good = { 8, 0, 0, 0, 0, 0, 0, 0 };
    auto with = [](std::vector<std::uint8_t> head, std::string_view tail) {
        for (char c : tail)
            head.push_back(static_cast<std::uint8_t>(c));
        return head;
    };
    Case cases[] = {
        { "empty block", {}, {} },
        { "shorter than its header", { 8, 0, 0 }, {} },
        { "header only", good, {} },
        { "offset past the end", with({ 200, 0, 0, 0, 0, 0, 0, 0 }, std::string("A:\\X\0\0", 6)),
            {} },
        { "offset into the header", with({ 2, 0, 0, 0, 0, 0, 0, 0 }, std::string("A\0\0", 3)), {} },
        { "last path without its zero", with(good, std::string("C:\\A\0C:\\B", 9)), { "C:\\A" } },
        { "no final zero", with(good, std::string("C:\\A\0C:\\B\0", 10)), { "C:\\A", "C:\\B" } },
        { "offset past the header",
            with({ 10, 0, 0, 0, 0, 0, 0, 0, 'x', 'y' }, std::string("C:\\A\0\0", 6)), { "C:\\A" } },
    };
    for (const Case& c : cases) {
        MemoryHandle drop = RawBlock(c.bytes);
        ASSERT_NE(drop, 0) << c.what;
        EXPECT_EQ(DropFileCount(drop), c.paths.size()) << c.what;
        EXPECT_EQ(DropFilePaths(drop), c.paths) << c.what;
        char buffer[100];
        for (unsigned i = 0; i <= c.paths.size(); ++i) {
            unsigned expected = i < c.paths.size() ? c.paths[i].size() : 0;
            EXPECT_EQ(QueryDropFile(drop, i, buffer, sizeof buffer), expected)
                << c.what << " " << i;
            EXPECT_EQ(QueryDropFile(drop, i, nullptr, 0), expected) << c.what << " " << i;
        }
        ReleaseDrop(drop);
    }
}

TEST(DropFiles, UnknownHandlesAndUnfitPathsGiveNothing)
{
    char buffer[16] = "unchanged";
    EXPECT_EQ(DropFileCount(0), 0u);
    EXPECT_EQ(QueryDropFile(0, 0, buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "unchanged");
    EXPECT_EQ(QueryDropPoint(0).x, 0);
    EXPECT_TRUE(DropFilePath(0, 0).empty());

    std::size_t live = LiveBlockCount();
    EXPECT_EQ(BuildDropBlock(std::vector<std::string> { std::string("C:\\A\0B", 6) }, {}), 0)
        << "a zero byte inside a path would split it into two";
    EXPECT_EQ(LiveBlockCount(), live);

    MemoryHandle drop = BuildDropBlock(std::vector<std::string> { "C:\\A" }, {});
    EXPECT_EQ(LiveBlockCount(), live + 1);
    ReleaseDrop(drop);
    EXPECT_EQ(LiveBlockCount(), live);
    ReleaseDrop(drop); // a second release does nothing
    ReleaseDrop(0);
    EXPECT_EQ(LiveBlockCount(), live);
}

TEST(DropFiles, LongPathsComeBackWhole)
{
    // Longer than the receivers' buffer of 100: DropFilePath gives it whole, the buffer query
    // cuts it to 99 bytes.
    std::string path = "C:\\" + std::string(150, 'N');
    MemoryHandle drop = BuildDropBlock(std::vector<std::string> { path }, {});
    EXPECT_EQ(DropFilePath(drop, 0), path);
    char buffer[100];
    EXPECT_EQ(QueryDropFile(drop, 0, buffer, sizeof buffer), 99u);
    EXPECT_EQ(std::string(buffer), path.substr(0, 99));
    ReleaseDrop(drop);
}

} // namespace
