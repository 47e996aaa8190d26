#include "samples/SampleStrip.h"

#include "images/CDib.h"
#include "platform/Dib.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(SampleStrip, StripsTooLargeForALengthAreRefusedWithTheAllocationMessage)
{
    platform::ScopedModalAnswerer boxes;
    CDib strip;
    EXPECT_FALSE(InitSampleStrip(strip, 100000, 150, 90000)); // 9e9 rows
    EXPECT_FALSE(InitSampleStrip(strip, 30000, 0x7FFF0000, 1)); // rows too wide for a length
    EXPECT_EQ(
        boxes.Texts(), (std::vector<std::string> { CDib::kAllocMessage, CDib::kAllocMessage }));
    EXPECT_EQ(strip.Length(), 0u);
    EXPECT_FALSE(InitSampleStrip(strip, 0, 150, 90));
    EXPECT_FALSE(InitSampleStrip(strip, 3, -1, 90));
}

TEST(SampleStrip, SampleStripHoldsBandsTopDown)
{
    CDib strip;
    ASSERT_TRUE(InitSampleStrip(strip, 3, 6, 2));
    const std::size_t stride = 8;
    EXPECT_EQ(strip.Length(), 1078 + 3 * 2 * stride);
    EXPECT_EQ(strip.Width(), 6);
    EXPECT_EQ(strip.Height(), 6);
    EXPECT_EQ(+strip.FileHeader()->bfOffBits, 1078u);
    EXPECT_EQ(strip.ColourTable()[215].rgbRed, 255);
    for (std::size_t i = 0; i < 6 * stride; ++i)
        ASSERT_EQ(strip.Bits()[i], 0);

    // Three samples, each filled with its own index.
    for (int slot = 0; slot < 3; ++slot) {
        CDib sample;
        ASSERT_TRUE(InitSampleStrip(sample, 1, 6, 2));
        std::fill_n(sample.Bits(), 2 * stride, static_cast<std::uint8_t>(10 + slot));
        ASSERT_TRUE(PlaceSample(strip, slot, 3, sample));
    }
    // Slot 0 is the top band: the last rows in the block. Padding is not copied.
    const int bandOfRow[6] = { 2, 2, 1, 1, 0, 0 };
    for (int row = 0; row < 6; ++row) {
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(strip.Bits()[row * stride + x], 10 + bandOfRow[row]) << row;
        EXPECT_EQ(strip.Bits()[row * stride + 6], 0);
    }
}

TEST(SampleStrip, PlaceSampleRefusesSamplesThatDoNotFitTheBand)
{
    CDib strip;
    ASSERT_TRUE(InitSampleStrip(strip, 3, 6, 2));
    auto sample = [](int width, int height) {
        auto dib = std::make_unique<CDib>();
        EXPECT_TRUE(InitSampleStrip(*dib, 1, width, height));
        std::fill_n(dib->Bits(), platform::DibRowSize(width, 8) * height, std::uint8_t { 99 });
        return dib;
    };
    const auto good = sample(6, 2);
    EXPECT_FALSE(PlaceSample(strip, 3, 3, *good)); // no such band
    EXPECT_FALSE(PlaceSample(strip, -1, 3, *good));
    EXPECT_FALSE(PlaceSample(strip, 0, 4, *good)); // more bands than the strip has
    EXPECT_FALSE(PlaceSample(strip, 0, 3, *sample(7, 2))); // another width
    EXPECT_FALSE(PlaceSample(strip, 0, 3, *sample(6, 3))); // another height
    CDib empty;
    EXPECT_FALSE(PlaceSample(strip, 0, 3, empty));
    for (std::size_t i = 0; i < strip.PixelBytes(); ++i)
        ASSERT_EQ(strip.Bits()[i], 0);
}

} // namespace
