// The reduced-size entry point, exported by the plug-ins whose DecodePicture can decode smaller.
#include "plugins/PluginResult.h"

#include <algorithm>

extern "C" {

std::int16_t GETPICTUREREDUCED(const char* fileName, std::int32_t, std::int16_t,
    std::int16_t minimumWidth, std::int16_t minimumHeight, platform::MemoryHandle* info,
    platform::MemoryHandle* pixels, PluginProgress, std::int32_t)
{
    return AnswerPicture(
        fileName, std::max<int>(minimumWidth, 1), std::max<int>(minimumHeight, 1), info, pixels);
}

} // extern "C"
