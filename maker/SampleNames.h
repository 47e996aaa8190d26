#pragma once

// The names of the files the sample maker works on.

#include <string>
#include <string_view>

// The name up to, not including, its last "." (the whole name when it has none); a "." in a
// folder of the path or the trail byte of a double-byte character does not count.
std::string WithoutExtension(std::string_view name);

// The extension from the last "." of the name on, or empty.
std::string_view ExtensionOf(std::string_view name);

// The sample path of `name`: `targetFolder` + "\" + the name without its extension + ".SMP"; with
// an empty target folder, beside the file itself.
std::string SamplePathOf(std::string_view targetFolder, std::string_view name);

// Whether the file takes the video path: a native name of kind 3 (".AVI" and today's video
// containers, ".webm" and ".mpeg" too); a name that names no file by its own extension, exactly in
// upper case.
bool IsVideoName(std::string_view name);
