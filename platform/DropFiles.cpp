/*
 * Packs dropped file paths and a drop point into one memory block and reads them back. The folder
 * form of BuildDropBlock only joins names and passes them to the other form, which writes the
 * header and then the paths. Readers reach the block through DropView, which holds the lock for as
 * long as it lives, and the path queries share its ForEachPath walk, so they agree on which paths
 * count. Nothing is kept between calls apart from the block itself, which stays allocated until
 * ReleaseDrop.
 */
#include "platform/DropFiles.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// Four 16-bit fields. This is also the lowest offset at which a first path is accepted.
constexpr std::size_t kHeaderSize = 8;

// Writes byte by byte, so the layout is little-endian on every host: 0x0233 is stored as 33 02.
void PutWord(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t GetWord(const std::uint8_t* at)
{
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

// A locked view of a drop block for reading; unlocks when it goes.
class DropView {
public:
    // The size is asked for only after a successful lock. This relies on bytes_ being declared
    // before size_, since members are initialized in declaration order.
    explicit DropView(MemoryHandle drop)
        : handle_(drop)
        , bytes_(LockBlock(drop))
        , size_(bytes_ ? BlockSize(drop) : 0)
    {
    }
    ~DropView()
    {
        if (bytes_)
            UnlockBlock(handle_);
    }
    // A copy would unlock the same block a second time.
    DropView(const DropView&) = delete;
    DropView& operator=(const DropView&) = delete;

    bool HasHeader() const { return bytes_ && size_ >= kHeaderSize; }
    const std::uint8_t* Bytes() const { return bytes_; }

    // Calls `visit(index, path)` for each complete path in order until it returns false. A path
    // counts only when its zero byte lies inside the block; an empty path ends the list.
    template <typename Visit> void ForEachPath(Visit visit) const
    {
        if (!HasHeader())
            return;
        // The start comes from the block itself, not from kHeaderSize. An offset inside the header
        // is refused, and one past the end yields no paths.
        std::size_t at = GetWord(bytes_);
        if (at < kHeaderSize)
            return;
        unsigned index = 0;
        while (at < size_) {
            const auto* start = bytes_ + at;
            // The search is limited to the bytes left in the block, so a missing zero byte ends
            // the walk instead of running on.
            const void* zero = std::memchr(start, 0, size_ - at);
            if (!zero)
                return;
            std::size_t length = static_cast<const std::uint8_t*>(zero) - start;
            if (length == 0)
                return;
            if (!visit(index, std::string_view(reinterpret_cast<const char*>(start), length)))
                return;
            ++index;
            // Steps over the path and its zero byte: a 4-byte path at 8 leads to 13, where another
            // zero byte would end the list.
            at += length + 1;
        }
    }

private:
    MemoryHandle handle_;
    std::uint8_t* bytes_;
    std::size_t size_;
};

} // namespace

std::size_t DropBlockSize(const std::vector<std::string>& paths)
{
    // The extra byte ends the list, so no paths need 9 bytes and one 4-byte path needs 14.
    std::size_t size = kHeaderSize + 1;
    for (const std::string& path : paths)
        size += path.size() + 1;
    return size;
}

MemoryHandle BuildDropBlock(const std::vector<std::string>& paths, DropPoint point)
{
    // Done before allocating, so a refusal leaves no block to free.
    for (const std::string& path : paths) {
        if (path.find('\0') != std::string::npos)
            return 0;
    }
    MemoryHandle drop = AllocateBlock(DropBlockSize(paths));
    std::uint8_t* bytes = LockBlock(drop);
    if (!bytes)
        return 0;
    PutWord(bytes, kHeaderSize);
    // A negative coordinate keeps its bits: -5 is stored as 0xFFFB, and QueryDropPoint casts it
    // back to -5.
    PutWord(bytes + 2, static_cast<std::uint16_t>(point.x));
    PutWord(bytes + 4, static_cast<std::uint16_t>(point.y));
    PutWord(bytes + 6, point.outsideClient ? 1 : 0);
    std::uint8_t* at = bytes + kHeaderSize;
    for (const std::string& path : paths) {
        std::memcpy(at, path.data(), path.size());
        at += path.size() + 1; // the block is zero-filled: the terminators are there already
    }
    UnlockBlock(drop);
    return drop;
}

MemoryHandle BuildDropBlock(
    std::string_view folder, const std::vector<std::string>& names, DropPoint point)
{
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) {
        std::string path(folder);
        path += '\\';
        path += name;
        paths.push_back(std::move(path));
    }
    return BuildDropBlock(paths, point);
}

unsigned QueryDropFile(MemoryHandle drop, unsigned index, char* buffer, unsigned size)
{
    DropView view(drop);
    // Handled before the walk, so this index never names a path here, and `buffer` and `size` are
    // ignored.
    if (index == kDropFileCount) {
        unsigned count = 0;
        view.ForEachPath([&](unsigned, std::string_view) {
            ++count;
            return true;
        });
        return count;
    }
    unsigned result = 0;
    view.ForEachPath([&](unsigned at, std::string_view path) {
        if (at != index)
            return true;
        if (!buffer) {
            result = static_cast<unsigned>(path.size());
        } else if (size > 0) {
            // A longer path is cut to leave room for the zero byte: with `size` 5, an 8-byte path
            // gives 4 bytes and the result 4. With `size` 0 nothing is written and the result is
            // 0.
            std::size_t copied = std::min<std::size_t>(path.size(), size - 1);
            std::memcpy(buffer, path.data(), copied);
            buffer[copied] = '\0';
            result = static_cast<unsigned>(copied);
        }
        return false;
    });
    return result;
}

unsigned DropFileCount(MemoryHandle drop)
{
    return QueryDropFile(drop, kDropFileCount, nullptr, 0);
}

// Has no reserved index, unlike QueryDropFile: kDropFileCount is an ordinary position here.
std::string DropFilePath(MemoryHandle drop, unsigned index)
{
    std::string result;
    DropView view(drop);
    view.ForEachPath([&](unsigned at, std::string_view path) {
        if (at != index)
            return true;
        result.assign(path);
        return false;
    });
    return result;
}

std::vector<std::string> DropFilePaths(MemoryHandle drop)
{
    std::vector<std::string> paths;
    DropView view(drop);
    view.ForEachPath([&](unsigned, std::string_view path) {
        // Copies the bytes, because the string_view is good only while `view` holds the lock.
        paths.emplace_back(path);
        return true;
    });
    return paths;
}

DropPoint QueryDropPoint(MemoryHandle drop)
{
    DropView view(drop);
    DropPoint point;
    // Needs only a whole header; the path offset is not checked, so the point can be read even
    // when the path list is unusable.
    if (!view.HasHeader())
        return point;
    point.x = static_cast<std::int16_t>(GetWord(view.Bytes() + 2));
    point.y = static_cast<std::int16_t>(GetWord(view.Bytes() + 4));
    point.outsideClient = GetWord(view.Bytes() + 6) != 0;
    return point;
}

void ReleaseDrop(MemoryHandle drop)
{
    if (drop != 0)
        FreeBlock(drop);
}

} // namespace platform
