#include <gtest/gtest.h>

#include <vector>

#include "platform/Dc.h"
#include "platform/Palette.h"

using platform::Palette;
using platform::PaletteEntry;

TEST(Palette, FromALogicalPaletteBlock)
{
    // version 0x300, 3 entries, then red, green, blue, flags each
    const std::uint8_t block[] = { 0x00, 0x03, 3, 0, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0xEE };
    auto palette = Palette::FromLogPalette(block, sizeof block);
    ASSERT_TRUE(palette);
    ASSERT_EQ(palette->Size(), 3u);
    EXPECT_EQ(palette->Entries()[2], (PaletteEntry { 7, 8, 9, 0 }));
    EXPECT_FALSE(Palette::FromLogPalette(block, 15)) << "shorter than its count";
    EXPECT_FALSE(Palette::FromLogPalette(block, 3));
    EXPECT_FALSE(Palette::FromLogPalette(nullptr, 100));
    const std::uint8_t empty[] = { 0x00, 0x03, 0, 0 };
    EXPECT_FALSE(Palette::FromLogPalette(empty, sizeof empty));
}

TEST(Palette, EntriesAreReadAndSetWithinBounds)
{
    const std::vector<PaletteEntry> entries = { { 1, 1, 1, 0 }, { 2, 2, 2, 0 }, { 3, 3, 3, 0 } };
    Palette palette(entries);
    std::vector<PaletteEntry> out(5);
    EXPECT_EQ(palette.GetEntries(1, out), 2u);
    EXPECT_EQ(out[1], (PaletteEntry { 3, 3, 3, 0 }));
    EXPECT_EQ(palette.GetEntries(3, out), 0u);
    const std::vector<PaletteEntry> replace = { { 9, 9, 9, 0 }, { 8, 8, 8, 0 } };
    EXPECT_EQ(palette.SetEntries(2, replace), 1u);
    EXPECT_EQ(palette.Entries()[2], (PaletteEntry { 9, 9, 9, 0 }));
    EXPECT_EQ(palette.SetEntries(7, replace), 0u);
}

TEST(Palette, NearestEntry)
{
    const std::vector<PaletteEntry> entries = { { 0, 0, 0, 0 }, { 255, 0, 0, 0 }, { 0, 0, 255, 0 },
        { 255, 0, 0, 0 }, { 128, 128, 128, 0 } };
    Palette palette(entries);
    struct Case {
        platform::ColorRef color;
        std::size_t index;
    };
    const Case cases[] = {
        { platform::Rgb(0, 0, 0), 0 },
        { platform::Rgb(250, 10, 0), 1 },
        { platform::Rgb(255, 0, 0), 1 },
        { platform::Rgb(0, 0, 200), 2 },
        { platform::Rgb(100, 140, 128), 4 },
        { platform::Rgb(40, 40, 40), 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(palette.NearestIndex(c.color), c.index) << std::hex << c.color;
}

TEST(Palette, SelectReturnsThePreviousAndRealiseCountsEntries)
{
    const std::vector<PaletteEntry> entries(216);
    Palette cube(entries);
    Palette other(std::vector<PaletteEntry>(3));
    platform::Dc dc;
    EXPECT_EQ(dc.RealizePalette(), 20) << "the static colours";
    EXPECT_EQ(dc.SelectPalette(&cube), nullptr);
    EXPECT_EQ(dc.RealizePalette(), 216);
    EXPECT_EQ(dc.SelectPalette(&other, true), &cube);
    EXPECT_EQ(dc.SelectPalette(nullptr), &other);
    EXPECT_EQ(Palette::Default().Entries()[19], (PaletteEntry { 255, 255, 255, 0 }));
}

TEST(Palette, ContextKeepsTheEntriesOfADestroyedPalette)
{
    platform::Dc dc;
    {
        const std::vector<PaletteEntry> entries = { { 1, 2, 3, 0 }, { 4, 5, 6, 0 } };
        Palette palette(entries);
        dc.SelectPalette(&palette);
    }
    ASSERT_EQ(dc.PaletteEntries().size(), 2u);
    EXPECT_EQ(dc.PaletteEntries()[1], (PaletteEntry { 4, 5, 6, 0 }));
    EXPECT_EQ(dc.RealizePalette(), 2);
}
