#pragma once

// GroupFiles: where the program groups live. Group n's name is the key "PG%04d" (n) of the
// section "Application" of the settings file, its entries the lines of "PG%04d.LST" (n) in the
// user's program folder (KorvaEnvironment::UserProgramFolder); during a reorder a file is parked
// under "PG%04dS.LST". The names are read for n = 1, 2, ... up to the first missing key, so the
// numbers stay contiguous. A group whose file the user's folder lacks is read from the installed
// program folder, where an earlier version wrote the group files, until it changes: a change is
// written to the user's folder alone.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr std::string_view kGroupSection = "Application";

// "PG0001" for group 1.
std::string GroupKey(int n);

// The DOS path of group n's file in the user's program folder, or of its parking name; empty
// when there is no such folder.
enum class GroupFileName { Normal, Parked };
std::string GroupFile(
    std::string_view userProgramFolder, int n, GroupFileName name = GroupFileName::Normal);

// Where group n's entries are read: its file in the first of `folders` that holds one (the
// user's program folder, then the installed one: platform::LookupFolders); the first folder's
// when none does, empty without folders.
std::string GroupFileToRead(const std::vector<std::string>& folders, int n);

// Tells the user that a file of the program groups (a DOS path; empty: the group file of group n
// where no drive holds the user's program folder) could not be written.
void TellGroupsUnsaved(std::string_view file, int n = 0);

// The group names in number order, up to the first missing key, from the settings file (native
// path).
std::vector<std::string> ReadGroupNames(const std::string& profilePath);

// The lines of a group file without their line ends; empty for a missing file.
std::vector<std::string> ReadGroupLines(std::string_view dosPath);

// Whether a group file may be replaced without losing entries: it is missing, or it can be read
// (one that exists but cannot be read showed no entries, and a save would drop them).
bool GroupFileReplaceable(std::string_view dosPath);

// Adds a line at the end of the lines of the group file `source` (none when it does not exist; a
// last line without its line end gets one first) and writes them whole to the group file
// `dosPath`, which may be `source`. 0 or -1 (also for a source that exists but cannot be read, and
// then nothing is written).
int AppendGroupLine(std::string_view source, std::string_view dosPath, std::string_view line);

// Writes the bytes of the group file `source` (none when `source` is empty or does not exist) to
// the group file `dosPath`, replacing it. 0 or -1 (also for a source that exists but cannot be
// read, and then nothing is written).
int CopyGroupFile(std::string_view source, std::string_view dosPath);

// The renames of one reorder or deletion of group files, each checked, so that a rename that
// fails can be undone with all those before it: groups never end up sharing a number. A rename
// whose source does not exist is skipped (a group without entries has no file).
class GroupRenames {
public:
    using Renamer = std::function<int(std::string_view from, std::string_view to)>;

    // `renamer` does one rename (platform::RenameFile: 0 or -1, never replacing a file).
    explicit GroupRenames(Renamer renamer);

    // Renames `from` to `to`. False when `from` exists and the rename failed.
    bool Rename(const std::string& from, const std::string& to);
    // Puts every rename done so far back, the last first.
    void Undo();
    // The source of the rename that failed; empty when none has.
    const std::string& Failed() const { return failed_; }

private:
    Renamer renamer_;
    std::vector<std::pair<std::string, std::string>> done_;
    std::string failed_;
};
