#include "platform/ExeIcon.h"

#include <algorithm>
#include <map>

namespace platform {
namespace {

constexpr std::uint16_t kPeIconType = 3;
constexpr std::uint16_t kPeGroupIconType = 14;
constexpr std::uint16_t kNeIconType = 0x8003;
constexpr std::uint16_t kNeGroupIconType = 0x800E;
constexpr std::size_t kGroupHeader = 6;
constexpr std::size_t kGroupEntry = 14;
constexpr std::size_t kIcoHeader = 6 + 16;
constexpr unsigned kMaxPeSections = 96;

// Little-endian reads that refuse to read past the end.
class Bytes {
public:
    explicit Bytes(std::span<const std::uint8_t> data)
        : data_(data)
    {
    }

    bool Has(std::uint64_t offset, std::uint64_t length) const
    {
        return offset <= data_.size() && length <= data_.size() - offset;
    }
    std::optional<std::uint16_t> U16(std::uint64_t offset) const
    {
        if (!Has(offset, 2))
            return std::nullopt;
        return static_cast<std::uint16_t>(data_[offset] | data_[offset + 1] << 8);
    }
    std::optional<std::uint32_t> U32(std::uint64_t offset) const
    {
        if (!Has(offset, 4))
            return std::nullopt;
        return static_cast<std::uint32_t>(data_[offset])
            | static_cast<std::uint32_t>(data_[offset + 1]) << 8
            | static_cast<std::uint32_t>(data_[offset + 2]) << 16
            | static_cast<std::uint32_t>(data_[offset + 3]) << 24;
    }
    std::optional<std::span<const std::uint8_t>> Span(
        std::uint64_t offset, std::uint64_t length) const
    {
        if (!Has(offset, length))
            return std::nullopt;
        return data_.subspan(offset, length);
    }

private:
    std::span<const std::uint8_t> data_;
};

// One image of a group icon, as the group lists it.
struct GroupEntry {
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::uint8_t colours = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint16_t id = 0;
};

// The 32 x 32 image with the most bits per pixel, else the first.
std::optional<GroupEntry> ChooseImage(std::span<const std::uint8_t> group)
{
    const Bytes bytes(group);
    const std::optional<std::uint16_t> type = bytes.U16(2);
    const std::optional<std::uint16_t> count = bytes.U16(4);
    if (!type || !count || *type != 1 || *count == 0)
        return std::nullopt;
    std::optional<GroupEntry> first;
    std::optional<GroupEntry> best;
    for (std::uint16_t i = 0; i < *count; ++i) {
        const std::uint64_t at = kGroupHeader + std::uint64_t { i } * kGroupEntry;
        const std::optional<std::span<const std::uint8_t>> raw = bytes.Span(at, kGroupEntry);
        if (!raw)
            return first; // a count larger than the group: the entries that are there
        GroupEntry entry { (*raw)[0], (*raw)[1], (*raw)[2], *bytes.U16(at + 4), *bytes.U16(at + 6),
            *bytes.U16(at + 12) };
        if (!first)
            first = entry;
        if (entry.width == 32 && entry.height == 32 && (!best || entry.bitCount > best->bitCount))
            best = entry;
    }
    return best ? best : first;
}

std::vector<std::uint8_t> IcoOf(const GroupEntry& entry, std::span<const std::uint8_t> image)
{
    std::vector<std::uint8_t> ico(kIcoHeader + image.size());
    auto put16 = [&](std::size_t at, std::uint32_t value) {
        ico[at] = static_cast<std::uint8_t>(value);
        ico[at + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    put16(2, 1);
    put16(4, 1);
    ico[6] = entry.width;
    ico[7] = entry.height;
    ico[8] = entry.colours;
    put16(10, entry.planes);
    put16(12, entry.bitCount);
    const auto size = static_cast<std::uint32_t>(image.size());
    put16(14, size & 0xFFFF);
    put16(16, size >> 16);
    put16(18, kIcoHeader);
    std::copy(image.begin(), image.end(), ico.begin() + kIcoHeader);
    return ico;
}

// --- portable executables ----------------------------------------------------------------------

class PeResources {
public:
    explicit PeResources(const Bytes& bytes)
        : bytes_(bytes)
    {
    }

    bool Open(std::uint32_t header)
    {
        const std::uint64_t coff = std::uint64_t { header } + 4;
        const std::optional<std::uint16_t> sections = bytes_.U16(coff + 2);
        const std::optional<std::uint16_t> optionalSize = bytes_.U16(coff + 16);
        const std::uint64_t optional = coff + 20;
        const std::optional<std::uint16_t> magic = bytes_.U16(optional);
        if (!sections || !optionalSize || !magic || *sections > kMaxPeSections)
            return false;
        const bool wide = *magic == 0x20B;
        if (!wide && *magic != 0x10B)
            return false;
        const std::uint64_t directories = optional + (wide ? 112 : 96);
        const std::optional<std::uint32_t> directoryCount
            = bytes_.U32(optional + (wide ? 108 : 92));
        if (!directoryCount || *directoryCount < 3
            || directories + 3 * 8 > optional + *optionalSize)
            return false;
        sectionTable_ = optional + *optionalSize;
        sectionCount_ = *sections;
        const std::optional<std::uint32_t> rva = bytes_.U32(directories + 16);
        if (!rva)
            return false;
        const std::optional<std::uint64_t> base = FileOffset(*rva, 16);
        if (!base)
            return false;
        base_ = *base;
        return true;
    }

    // The data of resource (type, id), or of the first resource of the type when id is 0.
    std::optional<std::span<const std::uint8_t>> Find(std::uint16_t type, std::uint16_t id) const
    {
        const std::optional<std::uint32_t> names = Entry(0, type);
        if (!names || !IsDirectory(*names))
            return std::nullopt;
        const std::optional<std::uint32_t> languages = Entry(Offset(*names), id);
        if (!languages || !IsDirectory(*languages))
            return std::nullopt;
        const std::optional<std::uint32_t> data = Entry(Offset(*languages), 0);
        // The third level holds data; a directory there would lead round the tree.
        if (!data || IsDirectory(*data))
            return std::nullopt;
        const std::optional<std::uint32_t> dataRva = bytes_.U32(base_ + *data);
        const std::optional<std::uint32_t> size = bytes_.U32(base_ + *data + 4);
        if (!dataRva || !size)
            return std::nullopt;
        const std::optional<std::uint64_t> at = FileOffset(*dataRva, *size);
        if (!at)
            return std::nullopt;
        return bytes_.Span(*at, *size);
    }

private:
    static bool IsDirectory(std::uint32_t offset) { return (offset & 0x80000000u) != 0; }
    static std::uint32_t Offset(std::uint32_t offset) { return offset & 0x7FFFFFFFu; }

    // The file offset of `length` bytes at a virtual address, when one section's file data holds
    // them all.
    std::optional<std::uint64_t> FileOffset(std::uint32_t rva, std::uint32_t length) const
    {
        for (unsigned i = 0; i < sectionCount_; ++i) {
            const std::uint64_t header = sectionTable_ + std::uint64_t { i } * 40;
            const std::optional<std::uint32_t> address = bytes_.U32(header + 12);
            const std::optional<std::uint32_t> rawSize = bytes_.U32(header + 16);
            const std::optional<std::uint32_t> raw = bytes_.U32(header + 20);
            if (!address || !rawSize || !raw)
                return std::nullopt;
            if (rva < *address || rva - *address >= *rawSize)
                continue;
            const std::uint64_t inside = rva - *address;
            if (inside + length > *rawSize || !bytes_.Has(*raw + inside, length))
                return std::nullopt;
            return *raw + inside;
        }
        return std::nullopt;
    }

    // The entry of a directory with the integer id `id` (0: its first entry, named or not).
    std::optional<std::uint32_t> Entry(std::uint32_t directory, std::uint16_t id) const
    {
        const std::uint64_t at = base_ + directory;
        const std::optional<std::uint16_t> named = bytes_.U16(at + 12);
        const std::optional<std::uint16_t> numbered = bytes_.U16(at + 14);
        if (!named || !numbered)
            return std::nullopt;
        const unsigned count = unsigned { *named } + *numbered;
        for (unsigned i = 0; i < count; ++i) {
            const std::uint64_t entry = at + 16 + std::uint64_t { i } * 8;
            const std::optional<std::uint32_t> name = bytes_.U32(entry);
            const std::optional<std::uint32_t> offset = bytes_.U32(entry + 4);
            if (!name || !offset)
                return std::nullopt;
            if (id == 0 || (i >= *named && *name == id))
                return offset;
        }
        return std::nullopt;
    }

    const Bytes& bytes_;
    std::uint64_t sectionTable_ = 0;
    unsigned sectionCount_ = 0;
    std::uint64_t base_ = 0;
};

std::optional<std::vector<std::uint8_t>> PeIcon(const Bytes& bytes, std::uint32_t header)
{
    PeResources resources(bytes);
    if (!resources.Open(header))
        return std::nullopt;
    const auto group = resources.Find(kPeGroupIconType, 0);
    if (!group)
        return std::nullopt;
    const std::optional<GroupEntry> entry = ChooseImage(*group);
    if (!entry || entry->id == 0)
        return std::nullopt;
    const auto image = resources.Find(kPeIconType, entry->id);
    if (!image)
        return std::nullopt;
    return IcoOf(*entry, *image);
}

// --- new-style executables ---------------------------------------------------------------------

std::optional<std::vector<std::uint8_t>> NeIcon(const Bytes& bytes, std::uint32_t header)
{
    const std::optional<std::uint16_t> tableOffset = bytes.U16(std::uint64_t { header } + 0x24);
    if (!tableOffset)
        return std::nullopt;
    std::uint64_t at = std::uint64_t { header } + *tableOffset;
    const std::optional<std::uint16_t> shift = bytes.U16(at);
    if (!shift || *shift > 15)
        return std::nullopt;
    at += 2;
    std::optional<std::span<const std::uint8_t>> group;
    std::map<std::uint16_t, std::span<const std::uint8_t>> icons;
    // The table runs until a type of 0; each record moves on, so the walk ends at the file's end.
    while (true) {
        const std::optional<std::uint16_t> type = bytes.U16(at);
        const std::optional<std::uint16_t> count = bytes.U16(at + 2);
        if (!type || *type == 0 || !count)
            break;
        at += 8;
        for (std::uint16_t i = 0; i < *count; ++i, at += 12) {
            const std::optional<std::uint16_t> offset = bytes.U16(at);
            const std::optional<std::uint16_t> length = bytes.U16(at + 2);
            const std::optional<std::uint16_t> id = bytes.U16(at + 6);
            if (!offset || !length || !id)
                return std::nullopt;
            const auto data = bytes.Span(
                std::uint64_t { *offset } << *shift, std::uint64_t { *length } << *shift);
            if (!data)
                continue;
            if (*type == kNeGroupIconType && !group)
                group = data;
            else if (*type == kNeIconType && (*id & 0x8000))
                icons.emplace(static_cast<std::uint16_t>(*id & 0x7FFF), *data);
        }
    }
    if (!group)
        return std::nullopt;
    const std::optional<GroupEntry> entry = ChooseImage(*group);
    if (!entry)
        return std::nullopt;
    const auto image = icons.find(entry->id);
    if (image == icons.end())
        return std::nullopt;
    return IcoOf(*entry, image->second);
}

} // namespace

std::optional<std::vector<std::uint8_t>> ReadExeIcon(std::span<const std::uint8_t> file)
{
    const Bytes bytes(file);
    const std::optional<std::uint16_t> mz = bytes.U16(0);
    const std::optional<std::uint32_t> header = bytes.U32(0x3C);
    if (!mz || *mz != 0x5A4D || !header)
        return std::nullopt;
    const std::optional<std::uint16_t> signature = bytes.U16(*header);
    if (signature == 0x4550 && bytes.U16(std::uint64_t { *header } + 2) == 0)
        return PeIcon(bytes, *header);
    if (signature == 0x454E)
        return NeIcon(bytes, *header);
    return std::nullopt;
}

} // namespace platform
