#include "images/PluginSlots.h"

#include "images/PluginMemory.h"
#include "platform/Dib.h"
#include "platform/DosFs.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

// Whether the information block a plug-in returned states a picture the host takes: a plain
// header inside its block, a legal depth, planes and colour count, the colour table (or the
// bit-field masks) inside the block, and dimensions within the bounds of the interface. The
// pixel block is measured against the rows by CDib::FromHandles.
bool IsAcceptableHeader(platform::MemoryHandle info)
{
    const std::size_t bytes = platform::BlockSize(info);
    if (bytes < platform::kBitmapInfoHeaderSize)
        return false;
    platform::BitmapInfoHeader header;
    std::memcpy(&header, platform::LockBlock(info), sizeof header);
    platform::UnlockBlock(info);
    if (header.biSize < platform::kBitmapInfoHeaderSize || header.biSize > bytes
        || header.biPlanes != 1)
        return false;
    const int depth = header.biBitCount;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return false;
    const std::uint32_t colours = platform::DibColorCount(depth);
    if (header.biClrUsed > (colours ? colours : 256u))
        return false;
    const std::uint64_t masks
        = header.biCompression == platform::kCompressionBitFields && header.biSize < 52 ? 12 : 0;
    if (std::uint64_t(header.biSize) + 4 * std::uint64_t(colours) + masks > bytes)
        return false;
    const std::int64_t width = header.biWidth;
    const std::int64_t height
        = header.biHeight < 0 ? -std::int64_t(header.biHeight) : std::int64_t(header.biHeight);
    return width > 0 && height > 0 && width <= kPluginMaxSide && height <= kPluginMaxSide
        && std::uint64_t(width * height) <= kPluginMaxPixels;
}

// The extensions of an info answer: each of its patterns (separated by ';') without its first
// character, in upper case; a pattern of one character or none gives no extension.
std::vector<std::string> ExtensionsOf(const std::string& answer)
{
    std::vector<std::string> extensions;
    std::size_t start = 0;
    while (start <= answer.size()) {
        const std::size_t end = std::min(answer.find(';', start), answer.size());
        if (end - start > 1)
            extensions.push_back(platform::UpperAscii(answer.substr(start + 1, end - start - 1)));
        start = end + 1;
    }
    return extensions;
}

// The 8.3 names of the plug-in files of a DOS folder, in search order.
std::vector<std::string> PluginFiles(const std::string& dosFolder)
{
    const unsigned attributes = platform::kDosReadOnly | platform::kDosHidden | platform::kDosSystem
        | platform::kDosArchive;
    std::vector<std::string> names;
    for (const platform::DosDirEntry& file :
        platform::FindFiles(dosFolder + "\\*.plg", attributes)) {
        if (file.name != "." && !(file.attributes & platform::kDosDirectory))
            names.push_back(file.name);
    }
    return names;
}

} // namespace

PluginSlots::~PluginSlots()
{
    Release();
}

void PluginSlots::Release()
{
    for (int i = 0; i < kPluginSlots; ++i) {
        entries_[i] = Entry {};
        slots_[i] = Slot {};
    }
}

void PluginSlots::Load(const std::string& dosFolder)
{
    Load(std::vector<std::string> { dosFolder });
}

void PluginSlots::Load(const std::vector<std::string>& dosFolders)
{
    Release();
    std::vector<std::pair<std::string, std::string>> files; // folder, 8.3 name
    for (const std::string& dosFolder : dosFolders) {
        for (const std::string& name : PluginFiles(dosFolder)) {
            const auto taken = std::find_if(files.begin(), files.end(),
                [&name](const auto& file) { return file.second == name; });
            if (taken == files.end())
                files.emplace_back(dosFolder, name);
        }
    }
    int found = 0;
    for (const auto& [dosFolder, name] : files) {
        if (found == kPluginSlots)
            break;
        Slot& slot = slots_[found];
        Entry& entry = entries_[found];
        ++found;
        slot.file = name;
        const std::optional<std::string> native = platform::NativeFromDos(dosFolder + "\\" + name);
        if (native)
            slot.library = platform::Library::Load(*native);
        if (!slot.library)
            continue;
        entry.info = slot.library->FindFunction<GetPluginInfoProc>("GETPLUGININFO");
        entry.picture = slot.library->FindFunction<GetPictureProc>("GETPICTURE");
        entry.reduced = slot.library->FindFunction<GetPictureReducedProc>("GETPICTUREREDUCED");
        const auto threadSafe
            = slot.library->FindFunction<PluginThreadSafeProc>("PLUGINTHREADSAFE");
        entry.threadSafe = threadSafe && threadSafe() != 0;
        if (!entry.info || !entry.picture) {
            slot.library.reset();
            entry = Entry {};
        }
    }

    // The extensions, in slot order, until a plug-in answers with 0 characters.
    for (int i = 0; i < found; ++i) {
        if (!slots_[i].library)
            continue;
        // One byte more than the plug-in is told of, so that its answer always ends.
        char buffer[kPluginInfoBuffer + 1] = {};
        const std::int16_t written
            = entries_[i].info(kPluginInfoPattern, buffer, kPluginInfoBuffer);
        if (written == 0)
            break;
        if (written < 0)
            continue;
        const std::string answer(
            buffer, std::min<std::size_t>(std::strlen(buffer), std::size_t(written)));
        slots_[i].extensions = ExtensionsOf(answer);
    }
}

std::optional<int> PluginSlots::FindSlot(const std::string& extension) const
{
    if (extension.empty())
        return std::nullopt;
    for (int i = 0; i < kPluginSlots && !slots_[i].file.empty(); ++i) {
        const std::vector<std::string>& served = slots_[i].extensions;
        if (slots_[i].library && std::find(served.begin(), served.end(), extension) != served.end())
            return i;
    }
    return std::nullopt;
}

bool PluginSlots::HasReducedDecode(int slot) const
{
    return slot >= 0 && slot < kPluginSlots && entries_[slot].reduced;
}

bool PluginSlots::IsThreadSafe(int slot) const
{
    return slot >= 0 && slot < kPluginSlots && entries_[slot].threadSafe;
}

std::unique_ptr<PluginPicture> PluginSlots::Decode(
    int slot, const std::string& dosPath, std::int16_t* status) const
{
    const std::optional<std::string> native = platform::NativeFromDos(dosPath);
    return native ? DecodeWith(slot, *native, std::nullopt, status) : nullptr;
}

std::unique_ptr<PluginPicture> PluginSlots::DecodeReduced(int slot, const std::string& dosPath,
    int minimumWidth, int minimumHeight, std::int16_t* status) const
{
    const std::optional<std::string> native = platform::NativeFromDos(dosPath);
    return native ? DecodeWith(slot, *native, std::pair { minimumWidth, minimumHeight }, status)
                  : nullptr;
}

std::unique_ptr<PluginPicture> PluginSlots::DecodeNative(
    int slot, const std::string& nativePath, std::int16_t* status) const
{
    return DecodeWith(slot, nativePath, std::nullopt, status);
}

std::unique_ptr<PluginPicture> PluginSlots::DecodeReducedNative(int slot,
    const std::string& nativePath, int minimumWidth, int minimumHeight, std::int16_t* status) const
{
    return DecodeWith(slot, nativePath, std::pair { minimumWidth, minimumHeight }, status);
}

std::int16_t PluginSlots::CallPlugin(int slot, const std::string& nativePath,
    std::optional<std::pair<int, int>> atLeast, platform::MemoryHandle* info,
    platform::MemoryHandle* pixels) const
{
    const Entry& entry = entries_[slot];
    std::unique_lock<std::mutex> oneCallAtATime(callLocks_[slot], std::defer_lock);
    if (!entry.threadSafe)
        oneCallAtATime.lock();
    if (atLeast && entry.reduced) {
        auto side
            = [](int value) { return static_cast<std::int16_t>(std::clamp(value, 1, 32767)); };
        return entry.reduced(nativePath.c_str(), 0, 0, side(atLeast->first), side(atLeast->second),
            info, pixels, nullptr, 0);
    }
    return entry.picture(nativePath.c_str(), 0, 0, info, pixels, nullptr, 0);
}

std::unique_ptr<PluginPicture> PluginSlots::DecodeWith(int slot, const std::string& nativePath,
    std::optional<std::pair<int, int>> atLeast, std::int16_t* status) const
{
    std::int16_t ignored = kPluginNotImplemented;
    std::int16_t& answer = status ? *status : ignored;
    answer = kPluginNotImplemented;
    if (slot < 0 || slot >= kPluginSlots || !slots_[slot].library)
        return nullptr;
    // The plug-in opens the native file; only a regular file is given to it, so that it never
    // waits on a pipe or reads a device.
    std::error_code error;
    if (nativePath.empty() || !std::filesystem::is_regular_file(nativePath, error))
        return nullptr;

    PluginAllocations allocations;
    platform::MemoryHandle info = 0;
    platform::MemoryHandle pixels = 0;
    const std::int16_t result = CallPlugin(slot, nativePath, atLeast, &info, &pixels);
    answer = result;
    if (result != kPluginSuccess || info == pixels || !allocations.Take(info))
        return nullptr;
    if (!allocations.Take(pixels)) {
        platform::FreeBlock(info);
        return nullptr;
    }
    auto picture = std::make_unique<PluginPicture>(info, pixels);
    if (!IsAcceptableHeader(info) || !picture->Wrap())
        return nullptr;
    return picture;
}
