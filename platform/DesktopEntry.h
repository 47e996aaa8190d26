#pragma once

// DesktopEntry: the keys of a freedesktop ".desktop" file that the system uses, read through
// GLib's GDesktopAppInfo as the desktops read them, so that such a file counts as the program of
// its Exec line (in a terminal, in its folder, as it asks) and shows the picture of its Icon.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DesktopEntry {
    std::vector<std::string> exec; // the Exec line split into words, quoting undone (UTF-8)
    std::string icon; // the Icon key: a theme name or an absolute file
    std::string folder; // the Path key: the folder the program starts in (empty: the caller's)
    bool terminal = false; // the Terminal key: the program runs in a terminal
};

// True when the native path names a file ending in ".desktop" (any letter case).
bool IsDesktopFileName(std::string_view nativePath);

// Reads the [Desktop Entry] group of a native ".desktop" file. Nothing when the file cannot be
// read, is larger than 1 MiB, is no application entry (Type), names a TryExec program that is
// not there, or holds no Exec line with a program (a field code is none).
std::optional<DesktopEntry> ReadDesktopEntry(const std::string& nativePath);

// The Exec words with the field codes expanded: %f %F %u %U take `files` (at the first code
// only; when the line has none, the files are appended), "%%" is a percent sign, and every other
// code (%i %c %k and the deprecated ones) is dropped.
std::vector<std::string> ExpandExec(
    const std::vector<std::string>& exec, const std::vector<std::string>& files);

} // namespace platform
