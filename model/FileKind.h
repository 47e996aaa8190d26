#pragma once

// FileKind: what KORVA does with a file is decided by its extension alone. The list painting
// picks icons and pictures by it, the sample workflow decides which files get samples and who
// makes them. The lists show 8.3 names, whose extensions are cut to three letters (".webm" and
// ".webp" both read ".WEB"), so a file's kind is taken from the extension of its native name;
// FileKind of an 8.3 extension serves where no native name is known.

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

// The kind of a file by its native name (bytes as the file system has them): the extension after
// the last dot, leading dots skipped, in any letter case. Extensions of up to three letters
// have the kinds FileKind gives them in upper case; of the longer ones only ".JPEG", ".TIFF",
// ".WEBP" (pictures), ".MPEG" and ".WEBM" (videos) have a kind, so ".bmpx" is no bitmap.
std::int16_t FileKindOfName(std::string_view nativeName);

// The kind of the file a DOS path names, by its native name; a path that names no file has the
// kind of its own extension (FileKind of the text after its last dot).
std::int16_t FileKindOfFile(std::string_view dosPath);
