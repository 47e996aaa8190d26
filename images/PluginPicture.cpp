#include "images/PluginPicture.h"

PluginPicture::PluginPicture(platform::MemoryHandle info, platform::MemoryHandle pixels)
    : blocks_ { info, pixels }
{
}

PluginPicture::OwnedBlocks::~OwnedBlocks()
{
    platform::FreeBlock(info);
    platform::FreeBlock(pixels);
}

bool PluginPicture::Wrap()
{
    return dib_.FromHandles(blocks_.pixels, blocks_.info);
}
