#include "maker/VideoHeader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A chunk's data: from `start`, `size` bytes (the size as stated, which may lie).
struct Chunk {
    std::uint64_t start = 0;
    std::uint64_t size = 0;
};

std::uint32_t LittleEndian32(const unsigned char* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
        | std::uint32_t(bytes[3]) << 24;
}

bool ReadAt(std::FILE* file, std::uint64_t offset, void* buffer, std::size_t size)
{
    return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0
        && std::fread(buffer, 1, size, file) == size;
}

enum class Fit { InsideParent, MayPassEnd };

// Looks inside [from, end) for the chunk `id` (with `listType` for a "LIST" or "RIFF": the four
// bytes that open its data, which the result then starts behind). Chunks are padded to an even
// size. Nothing when it is not there, when a chunk before it runs past `end`, or when it claims
// to run past `end` itself (unless it may: the RIFF chunk of a file cut off while it was
// written).
std::optional<Chunk> Descend(std::FILE* file, std::uint64_t from, std::uint64_t end,
    std::string_view id, std::string_view listType = {}, Fit fit = Fit::InsideParent)
{
    std::uint64_t at = from;
    while (at + 8 <= end) {
        unsigned char head[12] = {};
        if (!ReadAt(file, at, head, 8))
            return std::nullopt;
        const std::uint64_t size = LittleEndian32(head + 4);
        const std::uint64_t data = at + 8;
        const bool sameId = std::memcmp(head, id.data(), 4) == 0;
        if (sameId && fit == Fit::InsideParent && data + size > end)
            return std::nullopt;
        if (sameId && listType.empty())
            return Chunk { data, size };
        if (sameId && data + 4 <= end && size >= 4 && ReadAt(file, data, head + 8, 4)
            && std::memcmp(head + 8, listType.data(), 4) == 0)
            return Chunk { data + 4, size - 4 };
        const std::uint64_t next = data + size + (size & 1);
        if (next > end)
            return std::nullopt;
        at = next;
    }
    return std::nullopt;
}

std::uint64_t EndOf(const Chunk& chunk, std::uint64_t limit)
{
    return std::min(chunk.start + chunk.size, limit);
}

} // namespace

VideoHeaderRead ReadVideoHeader(const std::string& nativePath, VideoHeader& header)
{
    header = VideoHeader {};
    File file(std::fopen(nativePath.c_str(), "rb"));
    if (!file)
        return VideoHeaderRead::Broken;
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        return VideoHeaderRead::Broken;
    const long length = std::ftell(file.get());
    if (length < 0)
        return VideoHeaderRead::Broken;
    const auto fileEnd = static_cast<std::uint64_t>(length);

    char magic[4] = {};
    if (!ReadAt(file.get(), 0, magic, 4) || std::memcmp(magic, "RIFF", 4) != 0)
        return VideoHeaderRead::NoRiff;
    // The RIFF chunk is the whole file as far as it goes; a size past the end (a file cut off
    // while it was written) is taken no further.
    const std::optional<Chunk> riff
        = Descend(file.get(), 0, fileEnd, "RIFF", "AVI ", Fit::MayPassEnd);
    if (!riff)
        return VideoHeaderRead::Broken;
    const std::optional<Chunk> list
        = Descend(file.get(), riff->start, EndOf(*riff, fileEnd), "LIST", "hdrl");
    if (!list)
        return VideoHeaderRead::Broken;
    const std::uint64_t listEnd = EndOf(*list, EndOf(*riff, fileEnd));
    const std::optional<Chunk> avih = Descend(file.get(), list->start, listEnd, "avih");
    if (!avih)
        return VideoHeaderRead::Broken;

    const auto count
        = static_cast<std::size_t>(std::min<std::uint64_t>(avih->size, kVideoHeaderBytes));
    unsigned char bytes[kVideoHeaderBytes] = {};
    if (!ReadAt(file.get(), avih->start, bytes, count))
        return VideoHeaderRead::Broken;
    std::uint32_t fields[kVideoHeaderBytes / 4] = {};
    for (std::size_t i = 0; i < kVideoHeaderBytes / 4; ++i)
        fields[i] = LittleEndian32(bytes + 4 * i);
    static_assert(sizeof(VideoHeader) == sizeof fields);
    std::memcpy(&header, fields, sizeof header);
    return VideoHeaderRead::Read;
}
