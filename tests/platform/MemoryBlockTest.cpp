#include "platform/MemoryBlock.h"

#include <gtest/gtest.h>
#include <limits>

using namespace platform;

namespace {

TEST(MemoryBlock, NewBlocksAreZeroFilledAndKeepTheirBytesWhenResized)
{
    MemoryHandle handle = AllocateBlock(64);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(BlockSize(handle), 64u);
    std::uint8_t* bytes = LockBlock(handle);
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
    bytes[0] = 0xAB;
    bytes[63] = 0xCD;
    EXPECT_FALSE(UnlockBlock(handle));

    ASSERT_TRUE(ResizeBlock(handle, 4096));
    bytes = LockBlock(handle);
    EXPECT_EQ(bytes[0], 0xAB);
    EXPECT_EQ(bytes[63], 0xCD);
    EXPECT_EQ(bytes[64], 0);
    EXPECT_EQ(bytes[4095], 0);
    UnlockBlock(handle);
    EXPECT_EQ(FreeBlock(handle), 0);
}

TEST(MemoryBlock, LockCountsNest)
{
    MemoryHandle handle = AllocateBlock(1);
    LockBlock(handle);
    LockBlock(handle);
    EXPECT_TRUE(UnlockBlock(handle));
    EXPECT_FALSE(UnlockBlock(handle));
    EXPECT_FALSE(UnlockBlock(handle)); // more unlocks than locks do no harm
    FreeBlock(handle);
}

TEST(MemoryBlock, StaleAndUnknownHandlesNameNothing)
{
    MemoryHandle handle = AllocateBlock(8);
    std::size_t live = LiveBlockCount();
    ASSERT_EQ(FreeBlock(handle), 0);
    EXPECT_EQ(LiveBlockCount(), live - 1);
    EXPECT_EQ(LockBlock(handle), nullptr);
    EXPECT_EQ(BlockSize(handle), 0u);
    EXPECT_EQ(FreeBlock(handle), handle);
    EXPECT_FALSE(ResizeBlock(handle, 16));
    EXPECT_EQ(LockBlock(0), nullptr);

    // A freed handle is not handed out again at once.
    MemoryHandle next = AllocateBlock(8);
    EXPECT_NE(next, handle);
    FreeBlock(next);
}

TEST(MemoryBlock, ImpossibleSizesAreRefusedNotFatal)
{
    EXPECT_EQ(AllocateBlock(std::numeric_limits<std::size_t>::max() / 2), 0);
    MemoryHandle handle = AllocateBlock(16);
    EXPECT_FALSE(ResizeBlock(handle, std::numeric_limits<std::size_t>::max() / 2));
    EXPECT_EQ(BlockSize(handle), 16u);
    FreeBlock(handle);
}

TEST(MemoryBlock, EmptyBlockStillHasAnAddress)
{
    MemoryHandle handle = AllocateBlock(0);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(BlockSize(handle), 0u);
    EXPECT_NE(LockBlock(handle), nullptr);
    FreeBlock(handle);
}

} // namespace
