#pragma once

// The rules by which a pane works out its next folder from the text it is given (a drive, "..",
// a root, a full path or a name inside the current folder), and the drive usage text its label
// shows. They are pure functions so that they can be checked without windows.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct FolderChange {
    std::string folder; // drive and path without trailing backslash; a root is "C:"
    std::string folderLeft; // the name of the folder just left, when t was ".."
};

// The current folder of a drive ("D:" in, "D:\WORK" or "D:\" out) as the system reports it, or
// nothing when the drive is not ready.
using CurrentFolderOfDrive = std::function<std::optional<std::string>(std::string_view drive)>;

// A folder text in the form the panes and trees keep: the drive in upper case, no empty, "." or
// trailing component, each ".." folded into the one before it (never above the root), and the
// names as the lists show them where the folder exists ("d:\\tr\\.\\a\\" is "D:\\TR\\A", a root
// is "D:"). A text that is no full path is returned as it is.
std::string NormalFolderText(std::string_view text);

// The folder that `t` names, seen from `folder`, in the form NormalFolderText gives. The forms are
// tried in this order: empty (the folder again), a drive ("D:"), "..", a root ("D:\"), a full path
// (contains ":"), a name.
FolderChange NewFolderFor(
    std::string_view folder, std::string_view t, const CurrentFolderOfDrive& currentFolderOf);

// The system's answer: the current folder of a drive through the DOS file system.
std::optional<std::string> SystemCurrentFolderOf(std::string_view drive);

// Used share of a drive in tenths of a percent, as "%03u.%01u" ("045.3"). A drive of no
// clusters reads full; a drive whose figures cannot be had reads "000.0".
std::string DriveUsageText(
    std::optional<std::uint64_t> totalClusters, std::uint64_t availableClusters);

// The two texts a pane's label shows for its folder: the drive usage of the folder's drive and
// the folder shortened to 28 columns.
struct FolderLabelTexts {
    std::string usage;
    std::string folder;
};
FolderLabelTexts LabelTextsFor(std::string_view folder);
