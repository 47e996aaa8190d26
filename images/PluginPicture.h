#pragma once

// PluginPicture: a picture a decoder plug-in returned: the CDib made by FromHandles over the
// plug-in's two blocks, which this object owns and frees after the CDib has let go of them.

#include "images/CDib.h"
#include "platform/MemoryBlock.h"

class PluginPicture {
public:
    // Takes the two blocks; Wrap() must succeed before the picture is used.
    PluginPicture(platform::MemoryHandle info, platform::MemoryHandle pixels);
    ~PluginPicture() = default;
    PluginPicture(const PluginPicture&) = delete;
    PluginPicture& operator=(const PluginPicture&) = delete;

    // Wraps the blocks in the CDib (CDib::FromHandles); false when they do not hold a picture.
    bool Wrap();

    // The decoded picture: its size, depth and pixels, ready for CDib::DitherTo8Bit.
    const CDib& Dib() const { return dib_; }
    std::int32_t Width() const { return dib_.Width(); }
    std::int32_t Height() const { return dib_.Height(); }

private:
    // Declared before the CDib, so that the blocks are freed after it has unlocked them.
    struct OwnedBlocks {
        platform::MemoryHandle info = 0;
        platform::MemoryHandle pixels = 0;
        ~OwnedBlocks();
    };
    OwnedBlocks blocks_;
    CDib dib_;
};
