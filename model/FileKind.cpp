#include "model/FileKind.h"

#include "platform/DosFs.h"
#include "platform/Text.h"

#include <array>
#include <string>

namespace {

struct KindOf {
    std::string_view extension;
    std::int16_t kind;
};

// Searched in this order; the first exact match gives the kind.
constexpr std::array kKinds = {
    KindOf { ".BMP", kKindBitmap },
    KindOf { ".JPG", kKindPicture },
    KindOf { ".GIF", kKindPicture },
    KindOf { ".MAG", kKindPicture },
    KindOf { ".PI", kKindPicture },
    KindOf { ".PIC", kKindPicture },
    KindOf { ".P2", kKindPicture },
    KindOf { ".TIF", kKindPicture },
    KindOf { ".Q4", kKindPicture },
    KindOf { ".JPE", kKindPicture },
    KindOf { ".PNG", kKindPicture },
    KindOf { ".WEB", kKindPicture },
    KindOf { ".AVI", kKindAvi },
    // Today's video containers; TAVREN makes their samples as it does those of AVI files.
    KindOf { ".MP4", kKindAvi },
    KindOf { ".MOV", kKindAvi },
    KindOf { ".MKV", kKindAvi },
    KindOf { ".MPG", kKindAvi },
    KindOf { ".WMV", kKindAvi },
    KindOf { ".M4V", kKindAvi },
    KindOf { ".LZH", kKindArchive },
    KindOf { ".ZIP", kKindArchive },
    KindOf { ".BAT", kKindBatch },
    KindOf { ".PIF", kKindBatch },
    KindOf { ".COM", kKindBatch },
    KindOf { ".EXE", kKindProgram },
    KindOf { ".ICO", kKindIcon },
};

// Native extensions longer than three letters that name a kind; all others have none.
constexpr std::array kLongKinds = {
    KindOf { ".JPEG", kKindPicture },
    KindOf { ".TIFF", kKindPicture },
    KindOf { ".WEBP", kKindPicture },
    KindOf { ".MPEG", kKindAvi },
    KindOf { ".WEBM", kKindAvi },
};

// The longest native extension with a kind, dot included.
constexpr std::size_t kLongestExtension = 5;

// The kind of the first entry of `table` with exactly `extension`; 0 for none.
template <std::size_t N>
std::int16_t KindIn(const std::array<KindOf, N>& table, std::string_view extension)
{
    for (const KindOf& entry : table) {
        if (entry.extension == extension)
            return entry.kind;
    }
    return kKindOther;
}

// The text after the last "." of a DOS path's last component, with its dot; empty for none.
std::string_view DosExtension(std::string_view dosPath)
{
    const std::size_t separator = platform::FindLastChar(dosPath, '\\');
    const std::string_view name
        = separator == std::string_view::npos ? dosPath : dosPath.substr(separator + 1);
    const std::size_t dot = platform::FindLastChar(name, '.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

} // namespace

std::int16_t FileKind(std::string_view extension)
{
    return KindIn(kKinds, extension);
}

std::int16_t FileKindOfName(std::string_view nativeName)
{
    const std::size_t start = nativeName.find_first_not_of('.');
    if (start == std::string_view::npos)
        return kKindOther;
    const std::size_t dot = nativeName.rfind('.');
    if (dot == std::string_view::npos || dot < start || nativeName.size() - dot > kLongestExtension)
        return kKindOther;
    // Upper-cased in a small buffer: this runs for every entry of every folder read.
    char upper[kLongestExtension];
    const std::size_t length = nativeName.size() - dot;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = nativeName[dot + i];
        upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    const std::string_view extension(upper, length);
    return length <= 4 ? FileKind(extension) : KindIn(kLongKinds, extension);
}

std::int16_t FileKindOfFile(std::string_view dosPath)
{
    const std::string longName = platform::LongNameOf(dosPath);
    return longName.empty() ? FileKind(DosExtension(dosPath)) : FileKindOfName(longName);
}
