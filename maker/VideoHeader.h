#pragma once

// The main video header of an AVI file, read from its RIFF structure by our own code: the RIFF
// chunk of form type "AVI ", inside it the list "hdrl", inside that the chunk "avih", of which at
// most the first 56 bytes are read. Only the total frame count is used.

#include <cstdint>
#include <string>

// The published main AVI header, each field 32 bits little-endian, in file order.
struct VideoHeader {
    std::uint32_t microSecPerFrame = 0;
    std::uint32_t maxBytesPerSec = 0;
    std::uint32_t paddingGranularity = 0;
    std::uint32_t flags = 0;
    std::uint32_t totalFrames = 0; // byte 16
    std::uint32_t initialFrames = 0;
    std::uint32_t streams = 0;
    std::uint32_t suggestedBufferSize = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t reserved[4] = {};
};

// The most bytes of "avih" that are read.
inline constexpr std::uint32_t kVideoHeaderBytes = 56;

enum class VideoHeaderRead {
    Read, // the header was read (min(chunk size, 56) bytes; the rest stays 0)
    NoRiff, // the file does not start with a RIFF chunk: another container
    Broken, // a RIFF file without a readable "AVI " / "hdrl" / "avih" (or no such file)
};

// Clears `header`, then reads it from the file at the native path. Every chunk is looked for
// inside its parent, whose end is taken no further than the end of the file, so a size that lies
// never makes the reader leave the file: a chunk that claims to run past its parent (the list
// or "avih" itself, or one before it) makes the header Broken, and the record stays cleared.
// Only the RIFF chunk may claim more than the file holds, as a file cut off while it was
// written does.
VideoHeaderRead ReadVideoHeader(const std::string& nativePath, VideoHeader& header);
