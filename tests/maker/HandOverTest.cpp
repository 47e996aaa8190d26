#include "maker/HandOver.h"

#include "platform/SharedBlock.h"
#include "platform/Text.h"

#include <cstring>
#include <gtest/gtest.h>

using platform::MemoryHandle;

namespace {

TEST(HandOver, TheHandleIsASignedDecimalReadBackAs16Bits)
{
    struct Case {
        const char* line;
        std::optional<MemoryHandle> handle;
    } cases[] = {
        { "1234", 1234 },
        { "  \t 77", 77 },
        { "+5", 5 },
        { "-1", 0xFFFF },
        { "-12345", 53191 }, // KORVA prints a handle above 32767 as a negative number
        { "-32768", 32768 },
        { "65537", 1 },
        { "99999999999999999999", 0xFFFF }, // 10^20 - 1 modulo 2^16
        { "12ab", 12 },
        { "12 34", 12 },
        { "0", 0 },
        { "", std::nullopt },
        { "   ", std::nullopt },
        { "-", std::nullopt },
        { "x12", std::nullopt },
        { "- 12", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseHandOverHandle(c.line), c.handle) << '"' << c.line << '"';
}

TEST(HandOver, TheListIsSplitAtEveryBlank)
{
    using List = std::vector<std::string>;
    struct Case {
        const char* text;
        List elements;
    } cases[] = {
        { "C:\\MOVIE A.AVI B.AVI", { "C:\\MOVIE", "A.AVI", "B.AVI" } },
        { "C:\\MOVIE", { "C:\\MOVIE" } },
        { "C:\\V  A.AVI", { "C:\\V", "", "A.AVI" } },
        { "C:\\V A.AVI ", { "C:\\V", "A.AVI", "" } },
        { "", { "" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitWorkList(c.text), c.elements) << '"' << c.text << '"';
}

TEST(HandOver, TheBlockIsTakenCopiedAndFreed)
{
    const std::string list = "D:\\V A.AVI B.AVI";
    const MemoryHandle block = platform::AllocateSharedBlock(list.size() + 1);
    ASSERT_NE(block, 0);
    std::memcpy(platform::LockBlock(block), list.c_str(), list.size() + 1);
    platform::UnlockBlock(block);
    const std::size_t blocksBefore = platform::LiveBlockCount();

    // Printed as KORVA prints it: the 16-bit value signed.
    const std::string line = " " + std::to_string(static_cast<std::int16_t>(block));
    EXPECT_EQ(ReadHandOver(line), (std::vector<std::string> { "D:\\V", "A.AVI", "B.AVI" }));
    // The copy of the block is freed; the shared object is gone, so it cannot be taken twice.
    EXPECT_EQ(platform::LiveBlockCount(), blocksBefore);
    EXPECT_TRUE(ReadHandOver(line).empty());
    platform::FreeBlock(block);

    EXPECT_TRUE(ReadHandOver("").empty());
    EXPECT_TRUE(ReadHandOver("0").empty());
}

TEST(HandOver, OnlyBareNamesAreMade)
{
    const std::string table = platform::Cp932FromUtf8("表.AVI"); // trail byte 0x5C
    ASSERT_EQ(table[1], '\\');
    struct Case {
        std::string name;
        bool bare;
    } cases[] = {
        { "A.AVI", true },
        { "CLIP~1.MP4", true },
        { table, true },
        { "NOEXT", true },
        { "", false },
        { "..", false },
        { "..\\A.AVI", false },
        { "SUB\\A.AVI", false },
        { "\\A.AVI", false },
        { "SUB/A.AVI", false },
        { "C:A.AVI", false },
        { "A..AVI", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsBareName(c.name), c.bare) << '"' << c.name << '"';
}

} // namespace
