#pragma once

// The decoder plug-in interface: what a "*.plg" library exports for the host, and what the host
// program exports for its plug-ins. The entry points keep the argument lists of the published
// 16-bit interface for image decoders: 16-bit integers are int16_t, far pointers plain pointers,
// handles the platform's 16-bit memory handles.
//
// A plug-in is a shared library of its own that never links the host's libraries. The two memory
// blocks it returns are allocated through the KorvaGlobal... functions below, which every program
// that loads plug-ins exports from its executable (the images library links its programs with
// their symbols exported). A plug-in includes this header and nothing else of the host.

#include "platform/MemoryBlock.h"

#include <cstdint>

// Results of GETPICTURE and GETPICTUREREDUCED.
inline constexpr std::int16_t kPluginSuccess = 0;
inline constexpr std::int16_t kPluginNotImplemented = -1;
inline constexpr std::int16_t kPluginCancelled = 1; // the progress callback asked to stop
inline constexpr std::int16_t kPluginUnknownFormat = 2;
inline constexpr std::int16_t kPluginBrokenData = 3;
inline constexpr std::int16_t kPluginNoMemory = 4;
inline constexpr std::int16_t kPluginMemoryError = 5;
inline constexpr std::int16_t kPluginReadError = 6;
inline constexpr std::int16_t kPluginInternalError = 8;

// GETPLUGININFO's info numbers: 0 the interface version ("00IN"), 1 the plug-in's name and
// version, 2 the extension pattern of the files it reads ("*.jpg"), 3 the kind of those files.
inline constexpr std::int16_t kPluginInfoVersion = 0;
inline constexpr std::int16_t kPluginInfoName = 1;
inline constexpr std::int16_t kPluginInfoPattern = 2;
inline constexpr std::int16_t kPluginInfoKind = 3;

// The largest picture a plug-in hands back and the host takes: a side of at most 32767 pixels
// and at most 2^28 pixels (a 16384 x 16384 picture), beyond which a sample would cost gigabytes.
inline constexpr std::int32_t kPluginMaxSide = 32767;
inline constexpr std::uint64_t kPluginMaxPixels = std::uint64_t { 1 } << 28;

// The functions of this interface are exported from their libraries whatever visibility the
// library's other symbols have (the plug-ins hide everything else).
#define KORVA_PLUGIN_EXPORT __attribute__((visibility("default")))

extern "C" {

// The progress callback of the published interface (done, total, user data); a non-zero answer
// asks the plug-in to stop. The host always passes null.
typedef std::int16_t (*PluginProgress)(std::int16_t done, std::int16_t total, std::int32_t data);

// --- exported by every plug-in -------------------------------------------------------------

// Writes the text of info number `infoNumber` into `buffer` (at most `bufferLength` bytes, zero
// terminated when there is room) and returns how many characters it wrote, 0 for an unknown
// number.
KORVA_PLUGIN_EXPORT std::int16_t GETPLUGININFO(
    std::int16_t infoNumber, char* buffer, std::int16_t bufferLength);

// Decodes the file at the native path `fileName` from `offset` (the host passes 0, and flag 0:
// the name is a file). On kPluginSuccess `*info` names a block holding a BITMAPINFOHEADER (40
// bytes) followed by its colour table, and `*pixels` a block holding the pixel rows, bottom row
// first (a negative height: top row first), each row padded to 4 bytes. Both are allocated with
// KorvaGlobalAlloc; the caller owns and frees them. Any other result leaves nothing to free.
KORVA_PLUGIN_EXPORT std::int16_t GETPICTURE(const char* fileName, std::int32_t offset,
    std::int16_t flag, platform::MemoryHandle* info, platform::MemoryHandle* pixels,
    PluginProgress progress, std::int32_t userData);

// Optional: as GETPICTURE, but the plug-in may decode at a reduced size that is still at least
// `minimumWidth` x `minimumHeight` (or the full size when that is smaller in either direction);
// a picture is never enlarged. Samples are made from such a decode where a plug-in has one.
KORVA_PLUGIN_EXPORT std::int16_t GETPICTUREREDUCED(const char* fileName, std::int32_t offset,
    std::int16_t flag, std::int16_t minimumWidth, std::int16_t minimumHeight,
    platform::MemoryHandle* info, platform::MemoryHandle* pixels, PluginProgress progress,
    std::int32_t userData);

// Optional: non-zero when GETPICTURE and GETPICTUREREDUCED may run on several threads at once.
// The host calls a plug-in without it, or answering 0, one call at a time, as the published
// interface's single-threaded hosts did: a plug-in from elsewhere may keep state between calls.
KORVA_PLUGIN_EXPORT std::int16_t PLUGINTHREADSAFE();

// --- exported by the host program ----------------------------------------------------------

// A new zero-filled block of `size` bytes; 0 when the memory cannot be had.
KORVA_PLUGIN_EXPORT platform::MemoryHandle KorvaGlobalAlloc(std::uint32_t size);
// The block's first byte (one more lock), or null for a handle that names no block.
KORVA_PLUGIN_EXPORT std::uint8_t* KorvaGlobalLock(platform::MemoryHandle handle);
// One lock fewer; non-zero while the block is still locked.
KORVA_PLUGIN_EXPORT std::int16_t KorvaGlobalUnlock(platform::MemoryHandle handle);
// The block's size in bytes; 0 for a handle that names no block.
KORVA_PLUGIN_EXPORT std::uint32_t KorvaGlobalSize(platform::MemoryHandle handle);
// A new size for the block, its bytes kept and new bytes zero; 0 when the memory cannot be had
// (the block stays as it was), else the handle.
KORVA_PLUGIN_EXPORT platform::MemoryHandle KorvaGlobalReAlloc(
    platform::MemoryHandle handle, std::uint32_t size);
// Frees the block: 0 on success, else the handle.
KORVA_PLUGIN_EXPORT platform::MemoryHandle KorvaGlobalFree(platform::MemoryHandle handle);

} // extern "C"

// The entry points as the host finds them.
using GetPluginInfoProc = decltype(&GETPLUGININFO);
using GetPictureProc = decltype(&GETPICTURE);
using GetPictureReducedProc = decltype(&GETPICTUREREDUCED);
using PluginThreadSafeProc = decltype(&PLUGINTHREADSAFE);
