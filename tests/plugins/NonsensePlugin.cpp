// A test plug-in that answers what the build tells it to (NONSENSE_PATTERN for info number 2,
// NONSENSE_MODE for what GETPICTURE returns), so that the host's rules and checks meet every kind
// of nonsense a plug-in from outside could hand back. Modes:
//   good        a 3 x 2 24-bit picture of red (200, 10, 20), bottom row first
//   topdown     the same picture stored top row first (negative height)
//   shortpixels a 100 x 60 24-bit header with a pixel block of 100 bytes
//   liesize     a 4000 x 3000 header over a pixel block for 10 x 10
//   huge        a 40000 x 2 header with a pixel block that holds it
//   zerowidth   a width of 0;  negative: a width of -5
//   baddepth    7 bits per pixel;  manycolours: 8 bits with 300 colours used
//   shortinfo   an information block of 20 bytes
//   samehandle  one block given as both handles
//   foreign     handles it never allocated; it also tries to free every handle up to 300
//   failleak    allocates two blocks, then reports a broken file
//   failhandles reports a broken file with two valid handles written out
//   overlap     waits up to NONSENSE_OVERLAP_WAIT_MS for a second call to come in while one is
//               inside, and answers a picture as wide as the most calls ever inside at once
// NONSENSE_NO_PICTURE leaves GETPICTURE out; NONSENSE_THREAD_SAFE declares the plug-in
// thread-safe.

#include "images/PluginInterface.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

#ifndef NONSENSE_NO_PICTURE
namespace {

constexpr std::string_view kMode = NONSENSE_MODE;

void Put(std::uint8_t* at, std::uint32_t value, int bytes)
{
    std::memcpy(at, &value, bytes);
}

// An information block of `size` bytes holding a header of width x height at `bitCount` bits.
platform::MemoryHandle Header(std::int32_t width, std::int32_t height, int bitCount,
    std::uint32_t colours = 0, std::uint32_t size = 40 + 1024)
{
    platform::MemoryHandle block = KorvaGlobalAlloc(size);
    std::uint8_t* bytes = KorvaGlobalLock(block);
    if (size >= 40) {
        Put(bytes, 40, 4);
        Put(bytes + 4, static_cast<std::uint32_t>(width), 4);
        Put(bytes + 8, static_cast<std::uint32_t>(height), 4);
        Put(bytes + 12, 1, 2);
        Put(bytes + 14, static_cast<std::uint32_t>(bitCount), 2);
        Put(bytes + 32, colours, 4);
    }
    KorvaGlobalUnlock(block);
    return block;
}

platform::MemoryHandle Pixels(std::uint32_t size)
{
    return KorvaGlobalAlloc(size);
}

// Two rows of three red pixels, each row padded to 12 bytes.
platform::MemoryHandle RedRows()
{
    platform::MemoryHandle block = KorvaGlobalAlloc(24);
    std::uint8_t* bytes = KorvaGlobalLock(block);
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < 3; ++x) {
            bytes[row * 12 + x * 3] = 20;
            bytes[row * 12 + x * 3 + 1] = 10;
            bytes[row * 12 + x * 3 + 2] = 200;
        }
    }
    KorvaGlobalUnlock(block);
    return block;
}

#ifndef NONSENSE_OVERLAP_WAIT_MS
#define NONSENSE_OVERLAP_WAIT_MS 0
#endif

// The calls inside GETPICTURE now, and the most there ever were at once.
std::atomic<int> inside = 0;
std::atomic<int> most = 0;

// Waits up to NONSENSE_OVERLAP_WAIT_MS for two calls to have been inside at once; then the most
// there ever were.
int MostCallsInside()
{
    const auto until
        = std::chrono::steady_clock::now() + std::chrono::milliseconds(NONSENSE_OVERLAP_WAIT_MS);
    const int now = ++inside;
    for (int seen = most.load(); seen < now && !most.compare_exchange_weak(seen, now);) { }
    while (most.load() < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    --inside;
    return most.load();
}

} // namespace
#endif

extern "C" {

#ifdef NONSENSE_THREAD_SAFE
std::int16_t PLUGINTHREADSAFE()
{
    return 1;
}
#endif

std::int16_t GETPLUGININFO(std::int16_t infoNumber, char* buffer, std::int16_t bufferLength)
{
    if (infoNumber != 2 || bufferLength <= 0)
        return 0;
    const std::string_view pattern = NONSENSE_PATTERN;
    const std::size_t length = std::min<std::size_t>(pattern.size(), std::size_t(bufferLength) - 1);
    std::memcpy(buffer, pattern.data(), length);
    buffer[length] = '\0';
    return static_cast<std::int16_t>(length);
}

#ifndef NONSENSE_NO_PICTURE
std::int16_t GETPICTURE(const char*, std::int32_t, std::int16_t, platform::MemoryHandle* info,
    platform::MemoryHandle* pixels, PluginProgress, std::int32_t)
{
    if (kMode == "good") {
        *info = Header(3, 2, 24, 0, 40);
        *pixels = RedRows();
    } else if (kMode == "topdown") {
        *info = Header(3, -2, 24, 0, 40);
        *pixels = RedRows();
    } else if (kMode == "shortpixels") {
        *info = Header(100, 60, 24);
        *pixels = Pixels(100);
    } else if (kMode == "liesize") {
        *info = Header(4000, 3000, 24);
        *pixels = Pixels(32 * 10);
    } else if (kMode == "huge") {
        *info = Header(40000, 2, 24);
        *pixels = Pixels(120000 * 2);
    } else if (kMode == "zerowidth") {
        *info = Header(0, 2, 24);
        *pixels = Pixels(64);
    } else if (kMode == "negative") {
        *info = Header(-5, 2, 24);
        *pixels = Pixels(64);
    } else if (kMode == "baddepth") {
        *info = Header(3, 2, 7);
        *pixels = Pixels(64);
    } else if (kMode == "manycolours") {
        *info = Header(3, 2, 8, 300);
        *pixels = Pixels(64);
    } else if (kMode == "shortinfo") {
        *info = Header(3, 2, 24, 0, 20);
        *pixels = RedRows();
    } else if (kMode == "samehandle") {
        *info = Header(3, 2, 24, 0, 64);
        *pixels = *info;
    } else if (kMode == "foreign") {
        for (platform::MemoryHandle handle = 1; handle <= 300; ++handle)
            KorvaGlobalFree(handle);
        *info = 1;
        *pixels = 2;
    } else if (kMode == "failleak") {
        Header(3, 2, 24);
        RedRows();
        return 3;
    } else if (kMode == "failhandles") {
        *info = Header(3, 2, 24);
        *pixels = RedRows();
        return 3;
    } else if (kMode == "overlap") {
        *info = Header(MostCallsInside(), 2, 24, 0, 40);
        *pixels = RedRows();
    }
    return 0;
}
#endif

} // extern "C"
