#pragma once

// FileKind: what KORVA does with a file is decided by its extension alone. The list painting
// picks icons and pictures by it, the sample workflow decides which files get samples and who
// makes them.

#include <cstdint>
#include <string_view>

// The kinds FileKind answers.
enum FileKindValue : std::int16_t {
    kKindOther = 0, // anything else
    kKindBitmap = 1, // ".BMP": read by KORVA itself
    kKindPicture = 2, // read through a decoder plug-in
    kKindAvi = 3, // video whose sample TAVREN makes (".AVI" and today's containers)
    kKindMovie = 4, // other movie (no extension has it now)
    kKindArchive = 5,
    kKindBatch = 6, // batch file, program information file, small program
    kKindProgram = 7,
    kKindIcon = 8,
};

// The kind of a file by its extension, given with its leading dot as the file's entry line holds
// it (".JPG"). The match is exact and case-sensitive: listed names are upper case, so ".jpg",
// ".JPEG" and "" are all kind 0.
std::int16_t FileKind(std::string_view extension);
