#include "model/FileKind.h"

#include <array>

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

} // namespace

std::int16_t FileKind(std::string_view extension)
{
    for (const KindOf& entry : kKinds) {
        if (entry.extension == extension)
            return entry.kind;
    }
    return kKindOther;
}
