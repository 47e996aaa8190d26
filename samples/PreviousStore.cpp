#include "samples/PreviousStore.h"

#include "images/CDib.h"
#include "platform/Dib.h"
#include "platform/DosFs.h"
#include "samples/SampleStore.h"
#include "samples/SampleStrip.h"

#include <cstring>
#include <fstream>
#include <optional>

namespace {

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadWhole(const std::string& native)
{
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

// Whether `file` is, up to its pixel rows, the strip of `count` bands of width x height that
// BuildStore writes, and exactly as long.
bool IsStripOf(const std::string& file, int count, int width, int height)
{
    CDib band;
    if (count <= 0 || std::int64_t { count } * height > INT32_MAX
        || !InitSampleStrip(band, 1, width, height))
        return false;
    const std::uint64_t length = band.FileHeader()->bfOffBits
        + platform::DibRowSize(width, 8) * std::uint64_t(height) * std::uint64_t(count);
    if (file.size() != length || length > CDib::kMaxLength)
        return false;
    // One band's headers are the strip's but for its length and height.
    band.FileHeader()->bfSize = static_cast<std::uint32_t>(length);
    band.InfoHeader()->biHeight = count * height;
    return std::memcmp(file.data(), band.Buffer(), band.FileHeader()->bfOffBits) == 0;
}

} // namespace

bool PreviousStore::Load(const StorePaths& paths, int width, int height)
{
    *this = PreviousStore {};
    const std::optional<std::string> strip = platform::NativeFromDos(paths.strip);
    const std::optional<std::string> index = platform::NativeFromDos(paths.index);
    if (paths.Empty() || !strip || !index || width <= 0 || height <= 0)
        return false;
    // The strip's time is taken before it is read and must not have moved after: a strip
    // written meanwhile could be newer than the time its bands would be judged by.
    const platform::NativeStatus before = platform::GetNativeStatus(*strip);
    const std::optional<std::string> indexText = ReadWhole(*index);
    std::optional<std::string> bytes;
    std::vector<std::string> names;
    if (before.kind != platform::NativeKind::File || !indexText || !IndexLines(*indexText, names)
        || !(bytes = ReadWhole(*strip))
        || !IsStripOf(*bytes, static_cast<int>(names.size()), width, height))
        return false;
    const platform::NativeStatus after = platform::GetNativeStatus(*strip);
    if (after.modified != before.modified || after.changed != before.changed)
        return false;
    strip_ = std::move(*bytes);
    rowsAt_ = strip_.size() - platform::DibRowSize(width, 8) * std::size_t(height) * names.size();
    for (std::size_t n = 0; n < names.size(); ++n) {
        const auto [found, added] = bandOf_.emplace(names[n], static_cast<int>(n));
        if (!added)
            found->second = -1;
    }
    stripTime_ = before.modified;
    height_ = height;
    bands_ = static_cast<int>(names.size());
    return true;
}

int PreviousStore::BandOf(std::string_view base) const
{
    const auto found = bandOf_.find(base);
    return found == bandOf_.end() ? -1 : found->second;
}

bool PreviousStore::CopyBand(int band, CDib& strip, int slot, int count) const
{
    if (band < 0 || band >= bands_)
        return false;
    const std::size_t bandBytes = (strip_.size() - rowsAt_) / static_cast<std::size_t>(bands_);
    // Band 0 is the topmost; the rows are stored bottom-up.
    const char* rows = strip_.data() + rowsAt_ + std::size_t(bands_ - 1 - band) * bandBytes;
    return PlaceBand(strip, slot, count, reinterpret_cast<const std::uint8_t*>(rows), height_);
}
