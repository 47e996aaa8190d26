#include "samples/PreviousStore.h"

#include "images/CDib.h"
#include "platform/Dib.h"
#include "samples/ReadOnlyFile.h"
#include "samples/SampleStore.h"
#include "samples/SampleStrip.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <sys/stat.h>

namespace {

// The whole regular file, or nothing when it is none or cannot be read.
std::optional<std::string> ReadWhole(const std::string& native)
{
    if (platform::GetNativeStatus(native).kind != platform::NativeKind::File)
        return std::nullopt;
    std::ifstream in(native, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < 0 || !in.seekg(0))
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), size) || in.peek() != std::ifstream::traits_type::eof())
        return std::nullopt;
    return bytes;
}

// The lines of an index that ends every line, the last one too, with CR LF and holds no other
// line end; false for any other text.
bool IndexLines(const std::string& text, std::vector<std::string>& lines)
{
    lines.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            return false;
        std::string line = text.substr(start, end - start);
        if (line.find_first_of("\r\n") != std::string::npos)
            return false;
        lines.push_back(std::move(line));
        start = end + 2;
    }
    return true;
}

// Whether the open `file` of `size` bytes is, up to its pixel rows, the strip of `count` bands of
// width x height that BuildStore writes, and exactly as long.
bool IsStripOf(const ReadOnlyFile& file, std::uint64_t size, int count, int width, int height)
{
    CDib band;
    if (count <= 0 || std::int64_t { count } * height > INT32_MAX
        || !InitSampleStrip(band, 1, width, height))
        return false;
    const std::uint64_t length = band.FileHeader()->bfOffBits
        + platform::DibRowSize(width, 8) * std::uint64_t(height) * std::uint64_t(count);
    if (size != length || length > CDib::kMaxLength)
        return false;
    // One band's headers are the strip's but for its length and height.
    band.FileHeader()->bfSize = static_cast<std::uint32_t>(length);
    band.InfoHeader()->biHeight = count * height;
    std::string head(band.FileHeader()->bfOffBits, '\0');
    return file.ReadAt(head.data(), head.size(), 0)
        && std::memcmp(head.data(), band.Buffer(), head.size()) == 0;
}

} // namespace

bool PreviousStore::Load(const NativeStorePaths& paths, int width, int height)
{
    *this = PreviousStore {};
    if (paths.Empty() || width <= 0 || height <= 0)
        return false;
    auto strip = std::make_shared<const ReadOnlyFile>(paths.strip);
    struct stat status { };
    const std::optional<std::string> indexText = ReadWhole(paths.index);
    std::vector<std::string> names;
    if (!strip->Status(status) || !S_ISREG(status.st_mode) || !indexText
        || !IndexLines(*indexText, names)
        || !IsStripOf(*strip, static_cast<std::uint64_t>(status.st_size),
            static_cast<int>(names.size()), width, height))
        return false;
    strip_ = std::move(strip);
    // The strip's time is the open file's: its bands are read from this file, and only while it
    // keeps this time.
    stripTime_ = { status.st_mtim.tv_sec, status.st_mtim.tv_nsec };
    stripChanged_ = { status.st_ctim.tv_sec, status.st_ctim.tv_nsec };
    stripSize_ = static_cast<std::uint64_t>(status.st_size);
    rowsAt_ = stripSize_ - platform::DibRowSize(width, 8) * std::uint64_t(height) * names.size();
    for (std::size_t n = 0; n < names.size(); ++n) {
        const auto [found, added] = bandOf_.emplace(names[n], static_cast<int>(n));
        if (!added)
            found->second = -1;
    }
    names_ = std::move(names);
    width_ = width;
    height_ = height;
    bands_ = static_cast<int>(names_.size());
    return true;
}

int PreviousStore::BandOf(std::string_view base) const
{
    const auto found = bandOf_.find(base);
    return found == bandOf_.end() ? -1 : found->second;
}

// Whether the open strip is still as it was loaded: neither written nor cut since. Its change
// time moves with any write, also one whose modification time was set back afterwards, but also
// when the file loses its name: a strip that another run replaced (or that was deleted) is read
// all the same, as no one can open a file without a name to write into it.
bool PreviousStore::StripUnchanged() const
{
    struct stat status { };
    return strip_ && strip_->Status(status)
        && platform::FileTime { status.st_mtim.tv_sec, status.st_mtim.tv_nsec } == stripTime_
        && (platform::FileTime { status.st_ctim.tv_sec, status.st_ctim.tv_nsec } == stripChanged_
            || status.st_nlink == 0)
        && static_cast<std::uint64_t>(status.st_size) == stripSize_;
}

bool PreviousStore::CopyBands(int band, int n, CDib& strip, int slot, int count) const
{
    if (n <= 0 || band < 0 || band > bands_ - n || strip.Width() != width_ || !StripUnchanged())
        return false;
    std::uint8_t* block = BandBlock(strip, slot, n, count, height_);
    if (!block)
        return false;
    // Band 0 is the topmost; the rows are stored bottom-up, so the run's last band comes first,
    // in the old strip as in the new one.
    const std::uint64_t bandBytes = platform::DibRowSize(width_, 8) * std::uint64_t(height_);
    const std::uint64_t from = rowsAt_ + std::uint64_t(bands_ - band - n) * bandBytes;
    if (!strip_->ReadAt(block, static_cast<std::size_t>(bandBytes * n), from))
        return false;
    ClearRowPadding(strip, block, std::uint64_t(height_) * std::uint64_t(n));
    return true;
}

bool PreviousStore::Holds(const std::vector<std::string>& names) const
{
    if (!Loaded() || names != names_ || !StripUnchanged())
        return false;
    const auto width = static_cast<std::uint64_t>(width_);
    const std::uint64_t stride = platform::DibRowSize(width_, 8);
    if (stride == width)
        return true;
    // The rows are read in blocks of whole rows, and every byte past a row's pixels must be 0.
    const std::uint64_t rows = std::uint64_t(height_) * std::uint64_t(bands_);
    const std::uint64_t rowsPerBlock = std::max<std::uint64_t>(1, (1u << 20) / stride);
    std::vector<std::uint8_t> block(static_cast<std::size_t>(rowsPerBlock * stride));
    for (std::uint64_t row = 0; row < rows; row += rowsPerBlock) {
        const std::uint64_t take = std::min(rowsPerBlock, rows - row);
        if (!strip_->ReadAt(
                block.data(), static_cast<std::size_t>(take * stride), rowsAt_ + row * stride))
            return false;
        for (std::uint64_t r = 0; r < take; ++r) {
            const std::uint8_t* pad = block.data() + r * stride + width;
            if (std::any_of(pad, pad + (stride - width), [](std::uint8_t b) { return b != 0; }))
                return false;
        }
    }
    return true;
}
