#include "model/FileEntry.h"

#include "platform/Text.h"
#include "support/EntryFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(FileEntry, LinesKeepTheirColumns)
{
    // "画像" is four bytes of cp932.
    const std::string gazou = platform::Cp932FromUtf8("画像");
    struct Case {
        EntrySource source;
        std::string line;
    } cases[] = {
        { EntryRecord(0x20, "KORVA.BMP", 1234), "____A:KORVA    .BMP     1234 03-07-09 14:05" },
        { EntryRecord(0x10, "PHOTO", 4096, 1996, 1, 2, 3, 4),
            "D____:PHOTO                  96-01-02 03:04" },
        { EntryRecord(0x10, "..", 0, 2000, 12, 31, 23, 59),
            "D____:..                     00-12-31 23:59" },
        { EntryRecord(0x21, "README", 7), "___RA:README               7 03-07-09 14:05" },
        { EntryRecord(0x27, "A.B", 0), "_SHRA:A        .B          0 03-07-09 14:05" },
        { EntryRecord(0x20, "ABCDEFGH.TXT", 99999999),
            "____A:ABCDEFGH .TXT 99999999 03-07-09 14:05" },
        { EntryRecord(0x36, "SYS.DIR"), "DSH_A:SYS      .DIR          03-07-09 14:05" },
        { EntryRecord(0x20, gazou + ".JPG", 5, 2107),
            "____A:" + gazou + "     .JPG        5 07-07-09 14:05" },
        // A name past 8.3 is cut, never splitting a double-byte character.
        { EntryRecord(0x20, "ABCDEFG" + gazou + ".JPEG", 1),
            "____A:ABCDEFG  .JPE        1 03-07-09 14:05" },
        // Time parts outside their range cannot shift the columns.
        { EntryRecord(0x20, "X", 1, 1980, 100, -1, 123, 60),
            "____A:X                    1 80-00-99 23:60" },
    };
    for (const Case& c : cases) {
        std::string line = MakeEntry(c.source);
        EXPECT_EQ(line, c.line) << c.source.name;
        EXPECT_EQ(line.size(), kEntryLength) << c.source.name;
    }
}

TEST(FileEntry, LargeSizesKeepEightColumnsWithAUnit)
{
    struct Case {
        std::uint64_t size;
        const char* text;
        std::uint64_t shown; // what EntrySize reads back
    } cases[] = {
        { 0, "       0", 0 }, { 99999999, "99999999", 99999999 },
        { 100000000, "  97657K", 97657ull * 1024 }, // rounded up: never below 99,999,999
        { 9999999ull << 10, "9999999K", 9999999ull << 10 },
        { 10000000ull << 10, "   9766M", 9766ull << 20 }, // 10,000,000 K does not fit seven digits
        { 1ull << 40, "1048576M", 1ull << 40 }, { 1ull << 63, "8388608T", 1ull << 63 },
        { (1ull << 63) + 1, "8388609T", 8388609ull << 40 },
        { ~0ull, "  16384P", ~0ull }, // 16384P would be 2^64
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EntrySizeText(c.size), c.text) << c.size;
        std::string line = MakeEntry(EntryRecord(0x20, "BIG.AVI", c.size));
        ASSERT_EQ(line.size(), kEntryLength) << c.size;
        EXPECT_EQ(line.substr(kEntrySizeColumn, kEntrySizeWidth), c.text);
        EXPECT_EQ(line.substr(kEntryDateColumn), "03-07-09 14:05") << c.size;
        EXPECT_EQ(EntrySize(line), c.shown) << c.size;
    }
    // A folder shows no size.
    EXPECT_EQ(EntrySize(MakeEntry(EntryRecord(0x10, "DIR", 12345))), 0u);
}

TEST(FileEntry, ParseEntryTakesEveryKindApart)
{
    struct Case {
        std::string line;
        EntryKind kind;
        const char* attributes;
        const char* name;
        const char* extension;
    } cases[] = {
        { MakeEntry(EntryRecord(0x21, "KORVA.BMP", 10)), EntryKind::File, "___RA", "KORVA",
            ".BMP" },
        { MakeEntry(EntryRecord(0x20, "README", 10)), EntryKind::File, "____A", "README", "" },
        { MakeEntry(EntryRecord(0x10, "PHOTO.OLD")), EntryKind::Folder, "D____", "PHOTO", ".OLD" },
        { MakeEntry(EntryRecord(0x12, "..")), EntryKind::Parent, "D_H__", "..", "" },
        { MakeEntry(EntryRecord(0x20, "ABCDEFGH.TXT")), EntryKind::File, "____A", "ABCDEFGH",
            ".TXT" },
        // A name that merely begins with two dots is no parent entry.
        { "D____:..X      .           00-01-01 00:00", EntryKind::Folder, "D____", "..X", "." },
        // Short and damaged lines read as blank-filled.
        { "", EntryKind::File, "     ", "", "" },
        { "D____:AB", EntryKind::Folder, "D____", "AB", "" },
        { "____A:NAME     .EX", EntryKind::File, "____A", "NAME", ".EX" },
    };
    for (const Case& c : cases) {
        ParsedEntry entry = ParseEntry(c.line);
        EXPECT_EQ(entry.kind, c.kind) << '"' << c.line << '"';
        EXPECT_EQ(entry.attributes, c.attributes) << '"' << c.line << '"';
        EXPECT_EQ(entry.name, c.name) << '"' << c.line << '"';
        EXPECT_EQ(entry.extension, c.extension) << '"' << c.line << '"';
        EXPECT_EQ(entry.display, c.line.size() > 6 ? c.line.substr(6) : "");
    }
}

} // namespace
