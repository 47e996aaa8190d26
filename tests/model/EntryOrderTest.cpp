#include "model/EntryOrder.h"

#include "model/FileEntry.h"
#include "support/EntryFixture.h"

#include <gtest/gtest.h>
#include <random>

namespace {

std::string Line(std::uint8_t attributes, const std::string& name, std::uint64_t size = 0,
    int year = 2003, int month = 7, int day = 9, int hour = 14, int minute = 5)
{
    return MakeEntry(EntryRecord(attributes, name, size, year, month, day, hour, minute));
}

std::string File(const std::string& name, std::uint64_t size = 0, int year = 2003, int month = 7,
    int day = 9, int hour = 14)
{
    return Line(0x20, name, size, year, month, day, hour);
}

std::string Folder(const std::string& name, int year = 2003, int month = 7, int day = 9)
{
    return Line(0x10, name, 0, year, month, day);
}

int Sign(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

TEST(EntryOrder, PairsCompareAsTheirColumnsSay)
{
    struct Case {
        const char* what;
        std::string a;
        std::string b;
        int mode;
        EntryPass pass;
        int expected; // sign of CompareEntries(a, b)
    } cases[] = {
        // SortMode 0: extension first, then name; no extension sorts first.
        { "extension before name", File("B.BMP"), File("A.JPG"), 0, EntryPass::Files, -1 },
        { "same extension: name", File("A.BMP"), File("B.BMP"), 0, EntryPass::Files, -1 },
        { "no extension first", File("README"), File("A.BAT"), 0, EntryPass::Files, -1 },
        { "size ignored by extension order", File("A.BMP", 9), File("A.BMP", 1), 0,
            EntryPass::Files, 0 },
        // SortMode 1: name then extension, the padding blank sorting first.
        { "name order", File("B.AAA"), File("A.ZZZ"), 1, EntryPass::Files, 1 },
        { "shorter name first", File("AB.ZZZ"), File("ABC.AAA"), 1, EntryPass::Files, -1 },
        { "parent entry by bytes", Folder(".."), Folder("A"), 1, EntryPass::Folders, -1 },
        { "'-' sorts before '..'", Folder("-X"), Folder(".."), 1, EntryPass::Folders, -1 },
        // SortMode 2: folders by extension and name, files by size as numbers.
        { "folders by extension", Folder("B.A"), Folder("A.B"), 2, EntryPass::Folders, -1 },
        { "files by size", File("A", 10), File("B", 9), 2, EntryPass::Files, 1 },
        { "eight digits below a unit", File("A", 99999999), File("B", 100000000), 2,
            EntryPass::Files, -1 },
        { "K below M", File("A", 9999999ull << 10), File("B", 10000000ull << 10), 2,
            EntryPass::Files, -1 },
        { "2^40 below 2^63", File("A", 1ull << 40), File("B", 1ull << 63), 2, EntryPass::Files,
            -1 },
        // SortMode 3: the date with the century its two-digit year stands for, time ignored.
        { "1996 before 2003", File("A", 0, 2003), File("B", 0, 1996), 3, EntryPass::Files, 1 },
        { "1999 before 2027", File("A", 0, 1999), File("B", 0, 2027), 3, EntryPass::Files, -1 },
        { "1970 before 2069", File("A", 0, 2069), File("B", 0, 1970), 3, EntryPass::Files, 1 },
        { "month", File("A", 0, 1996, 2), File("B", 0, 1996, 11), 3, EntryPass::Files, -1 },
        { "same day, other hour", File("A", 0, 1996, 2, 3, 1), File("B", 0, 1996, 2, 3, 23), 3,
            EntryPass::Files, 0 },
        { "folders by date too", Folder("A", 1999), Folder("B", 2001), 3, EntryPass::Folders, -1 },
        // Letters compare as lower case: "_" (0x5F) falls between "Z" and "a".
        { "case folded", File("abc.bmp"), File("ABC.BMP"), 1, EntryPass::Files, 0 },
        { "'_' after letters", File("_X"), File("AX"), 1, EntryPass::Files, -1 },
        // Double-byte bytes compare by value, after every ASCII letter.
        { "double-byte after z", File("\x89\xE6\x91\x9C"), File("ZZ"), 1, EntryPass::Files, 1 },
        // Out-of-range modes order like 0.
        { "mode 7 as 0", File("B.BMP"), File("A.JPG"), 7, EntryPass::Files, -1 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(CompareEntries(c.a, c.b, c.mode, c.pass)), c.expected) << c.what;
        EXPECT_EQ(Sign(CompareEntries(c.b, c.a, c.mode, c.pass)), -c.expected) << c.what;
    }
}

// Katakana whose second byte lies in 0x41-0x5A: "サ" 83 54, "シ" 83 56, "セ" 83 5A; "タ" 83 5E
// and "ソ" 83 5C have second bytes outside the letters. Folding those second bytes as letters
// would put サ, シ and セ after タ.
const std::string kSa = "\x83\x54";
const std::string kShi = "\x83\x56";
const std::string kSe = "\x83\x5A";
const std::string kSo = "\x83\x5C";
const std::string kTa = "\x83\x5E";

TEST(EntryOrder, SecondBytesOfDoubleByteCharactersCompareByValue)
{
    struct Case {
        const char* what;
        std::string a;
        std::string b;
        int mode;
        EntryPass pass;
        int expected;
    } cases[] = {
        { "サ before タ by name", File(kSa + ".TXT"), File(kTa + ".TXT"), 1, EntryPass::Files, -1 },
        { "セ before ソ by name", File(kSe + ".TXT"), File(kSo + ".TXT"), 1, EntryPass::Files, -1 },
        { "サ before タ by extension then name", File(kSa + ".TXT"), File(kTa + ".TXT"), 0,
            EntryPass::Files, -1 },
        { "サ before タ as folders", Folder(kSa), Folder(kTa), 0, EntryPass::Folders, -1 },
        { "サ before タ as folders by size order", Folder(kSa), Folder(kTa), 2, EntryPass::Folders,
            -1 },
        { "in the extension", File("A." + kSa), File("A." + kTa), 0, EntryPass::Files, -1 },
        { "after an ASCII letter", File("X" + kShi), File("x" + kTa), 1, EntryPass::Files, -1 },
        { "a letter after a double-byte character still folds", File(kSa + "A"), File(kSa + "a"), 1,
            EntryPass::Files, 0 },
        { "half-width katakana are single bytes", File("\xBB\x41"), File("\xBB\x61"), 1,
            EntryPass::Files, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(CompareEntries(c.a, c.b, c.mode, c.pass)), c.expected) << c.what;
        EXPECT_EQ(Sign(CompareEntries(c.b, c.a, c.mode, c.pass)), -c.expected) << c.what;
        // The packed sort keys must say the same.
        std::vector<std::uint32_t> order = SortedOrder({ c.b, c.a }, c.mode, c.pass);
        if (c.expected < 0) {
            EXPECT_EQ(order, (std::vector<std::uint32_t> { 1, 0 })) << c.what;
        }
    }
    // A range that starts in the middle of a line knows which of its bytes are second bytes.
    EXPECT_LT(CompareColumns("A" + kSa, "A" + kTa, 2, 1), 0);
    EXPECT_EQ(CompareColumns("\x83\x83\x41", "\x83\x83\x61", 2, 1), 0)
        << "after the whole character 83 83, A is a letter again";
}

TEST(EntryOrder, ColumnsStopAtAZeroByte)
{
    using namespace std::string_literals;
    EXPECT_EQ(CompareColumns("AB\0X"s, "ab\0Y"s, 0, 4), 0);
    EXPECT_LT(CompareColumns("AB\0X"s, "ABCX"s, 0, 4), 0);
    EXPECT_LT(CompareColumns("AB", "ABC", 0, 4), 0); // past the end reads as zero
    EXPECT_EQ(CompareColumns("", "", 0, 43), 0);
}

// The sorted order must agree with the pairwise comparison for every mode and pass, also for
// lines that end early or hold zero bytes, where the packed sort keys could go wrong.
TEST(EntryOrder, SortedOrderAgreesWithCompareEntries)
{
    std::mt19937 random(20260);
    const char* names[]
        = { "A", "B.BMP", "..", "README", "_X", "ab.bmp", "AB.BMP", "ZZZ", "Z.Z", "-X", "\x83\x5C",
              "\x83\x54", "\x83\x5E\x41", "\x83\x5E\x61", "PHOTO", "A.B", "ABCDEFGH.TXT" };
    std::vector<std::string> lines;
    std::vector<std::uint64_t> sizes;
    for (int i = 0; i < 400; ++i) {
        std::uint64_t size
            = random() % 3 == 0 ? (std::uint64_t(random()) << (random() % 40)) : random() % 1000;
        std::string line = random() % 2
            ? File(
                names[random() % std::size(names)], size, 1990 + random() % 20, 1 + random() % 12)
            : Folder(names[random() % std::size(names)], 1990 + random() % 20);
        if (i % 50 == 0)
            line.resize(random() % 43); // a damaged, short line
        if (i % 70 == 0 && line.size() > 10)
            line[8] = '\0';
        lines.push_back(line);
        sizes.push_back(EntrySize(line));
    }
    for (int mode = 0; mode < 4; ++mode) {
        for (EntryPass pass : { EntryPass::Folders, EntryPass::Files }) {
            for (const std::vector<std::uint64_t>* given : { &sizes, (decltype(&sizes))nullptr }) {
                std::vector<std::uint32_t> order = SortedOrder(lines, mode, pass, given);
                ASSERT_EQ(order.size(), lines.size());
                std::vector<bool> seen(lines.size());
                for (std::uint32_t index : order) {
                    ASSERT_LT(index, lines.size());
                    EXPECT_FALSE(seen[index]);
                    seen[index] = true;
                }
                for (std::size_t i = 1; i < order.size(); ++i) {
                    EXPECT_LE(CompareEntries(lines[order[i - 1]], lines[order[i]], mode, pass), 0)
                        << "mode " << mode << " at " << i << ": \"" << lines[order[i - 1]]
                        << "\" then \"" << lines[order[i]] << '"';
                }
            }
        }
    }
}

} // namespace
