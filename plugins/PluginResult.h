#pragma once

// What every shipped plug-in shares: the entry points (PluginEntry.cpp, and PluginReducedEntry.cpp
// for a plug-in with a reduced decode), the answers of GETPLUGININFO, and the two blocks of a
// decoded picture (information header with colour table; pixel rows, bottom row first) allocated
// through the host's memory functions. A plug-in includes images/PluginInterface.h and this, and
// defines kPluginTexts and DecodePicture.

#include "images/PluginInterface.h"

#include <cstdint>
#include <vector>

// The texts a plug-in answers to info numbers 0 to 3.
struct PluginTexts {
    const char* name; // info 1: "KORVA JPEG decoder (libjpeg-turbo)"
    const char* pattern; // info 2: "*.jpg"
    const char* kind; // info 3: "JPEG"
};

// GETPLUGININFO for a plug-in with these texts.
std::int16_t AnswerPluginInfo(
    const PluginTexts& texts, std::int16_t infoNumber, char* buffer, std::int16_t bufferLength);

// The whole file at `fileName`; false when it cannot be read or is larger than `largest` bytes.
bool ReadWholeFile(const char* fileName, long largest, std::vector<std::uint8_t>& bytes);

// The most memory a library may use for one decode beside the blocks a plug-in hands back
// (libjpeg's coefficients of a progressive picture, libwebp's pixels of a lossless one); a
// picture that needs more is refused as kPluginNoMemory, too large for a sample.
inline constexpr std::uint64_t kLibraryMemory = std::uint64_t { 512 } << 20;

// Whether a picture of this size may be handed back (sides and pixels within the interface's
// bounds); a plug-in asks before it allocates.
bool PictureSizeAllowed(std::int64_t width, std::int64_t height);

// The channel value of a pixel with `alpha` laid over a white background.
inline std::uint8_t OverWhite(std::uint32_t value, std::uint32_t alpha)
{
    return static_cast<std::uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

// The blocks of one decoded picture, 8-bit with a colour table or 24-bit. Rows are addressed top
// row first and stored bottom row first.
class PluginResult {
public:
    PluginResult() = default;
    // Frees whatever was not handed to the host.
    ~PluginResult();
    PluginResult(const PluginResult&) = delete;
    PluginResult& operator=(const PluginResult&) = delete;

    // Allocates both blocks for a width x height picture of `bitCount` bits (8 or 24) with
    // `colours` colour-table entries; false when the size is not allowed or memory is short.
    bool Allocate(std::int32_t width, std::int32_t height, int bitCount, int colours = 0);

    // The pixel row `y` counted from the top; 3 bytes a pixel (blue, green, red) at 24 bits.
    std::uint8_t* Row(std::int32_t y) const;
    // Colour-table entry `index` as blue, green, red.
    void SetColour(int index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

    // Turns and mirrors the picture as its orientation (plugins/Orientation.h) says it is seen,
    // into new blocks; false, with the blocks as they were, when memory is short.
    bool Orient(int orientation);

    // Unlocks the blocks and hands them to the host; the result is kPluginSuccess.
    std::int16_t HandOver(platform::MemoryHandle* info, platform::MemoryHandle* pixels);

private:
    platform::MemoryHandle info_ = 0;
    platform::MemoryHandle pixels_ = 0;
    std::uint8_t* header_ = nullptr;
    std::uint8_t* bits_ = nullptr;
    std::uint32_t stride_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    int bitCount_ = 0;
    int colours_ = 0;
    int tableEntries_ = 0;
};

// Defined by each plug-in: its texts, and its decoder, which fills `result` and returns
// kPluginSuccess or the failure. With both minimums above 0 a plug-in that has a reduced decode
// may decode at a size no smaller than them; the others ignore them.
extern const PluginTexts kPluginTexts;
std::int16_t DecodePicture(
    const char* fileName, int minimumWidth, int minimumHeight, PluginResult& result);

// What GETPICTURE and GETPICTUREREDUCED do: decodes through DecodePicture (memory running out on
// the way is a failure, not a crash) and hands a picture over to the host.
std::int16_t AnswerPicture(const char* fileName, int minimumWidth, int minimumHeight,
    platform::MemoryHandle* info, platform::MemoryHandle* pixels);
