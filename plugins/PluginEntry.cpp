// The entry points every shipped plug-in exports, over its kPluginTexts and DecodePicture.
#include "plugins/PluginResult.h"

#include <new>

std::int16_t AnswerPicture(const char* fileName, int minimumWidth, int minimumHeight,
    platform::MemoryHandle* info, platform::MemoryHandle* pixels)
{
    if (!fileName || !info || !pixels)
        return kPluginInternalError;
    PluginResult result;
    std::int16_t status = kPluginNoMemory;
    try {
        status = DecodePicture(fileName, minimumWidth, minimumHeight, result);
    } catch (const std::bad_alloc&) {
        status = kPluginNoMemory;
    }
    return status == kPluginSuccess ? result.HandOver(info, pixels) : status;
}

extern "C" {

std::int16_t GETPLUGININFO(std::int16_t infoNumber, char* buffer, std::int16_t bufferLength)
{
    return AnswerPluginInfo(kPluginTexts, infoNumber, buffer, bufferLength);
}

std::int16_t GETPICTURE(const char* fileName, std::int32_t, std::int16_t,
    platform::MemoryHandle* info, platform::MemoryHandle* pixels, PluginProgress, std::int32_t)
{
    return AnswerPicture(fileName, 0, 0, info, pixels);
}

// Every shipped plug-in keeps its state in the call: its libraries are used through objects of
// their own per file.
std::int16_t PLUGINTHREADSAFE()
{
    return 1;
}

} // extern "C"
