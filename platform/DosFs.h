#pragma once

// DosFs: Linux presented as the DOS file system the system was written for. Drive letters map to
// native folders through a drive table; every native name has a stable upper-case 8.3 alias in
// cp932; paths are "\"-separated cp932 text ("C:\WINDOWS\KORVA.INI"). Directory search, file
// status, attribute bytes, free space, the current drive with a current folder per drive, and the
// few changing operations (create and remove folders, rename, delete) all speak that language.
//
// Every DOS path argument may be absolute ("C:\A\B"), drive-relative ("C:B", relative to the
// current folder of C:), root-relative ("\A") or relative ("B"); "/" is taken for "\". By the
// system's own convention a bare drive ("C:") stands for its root. Results follow the system's
// rules: 0 for success, -1 for failure, nothing thrown.
//
// Native paths (the std::string results named "native...") are the bytes the kernel takes, in
// practice UTF-8; everything else is cp932.
//
// An 8.3 alias depends on its native name alone (rules in ShortNames.h), so a stored DOS path
// keeps naming the same file whatever else its folders gain or lose. The aliases of a folder are
// made together (the rare names that meet on one alias are settled there) and kept per folder
// while the folder's change time stays the same, so that a search of a large folder and the
// resolving of its paths read the folder once; the cache is locked, so that workers may resolve.

#include "platform/FileTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Attribute bits of the DOS attribute byte.
inline constexpr unsigned kDosReadOnly = 0x01;
inline constexpr unsigned kDosHidden = 0x02;
inline constexpr unsigned kDosSystem = 0x04;
inline constexpr unsigned kDosVolume = 0x08;
inline constexpr unsigned kDosDirectory = 0x10;
inline constexpr unsigned kDosArchive = 0x20;

// Drive types as the old platform reports them. CD-ROMs report as remote.
enum DosDriveType : int {
    kDriveUnknown = 0, // the letter is not mapped
    kDriveNoRoot = 1, // mapped, but its native root does not exist (not ready)
    kDriveRemovable = 2,
    kDriveFixed = 3,
    kDriveRemote = 4,
};

// ---------------------------------------------------------------------------------------------
// Drive table
//
// `$KORVA_HOME/drives.ini`, a settings-format file:
//
//     [Drives]
//     Defaults=1            ; 0: only the letters below; 1 (default): below over the built-ins
//     C=3,/home/me/.local/share/korva/drive_c
//     E=2,/media/me/STICK
//     Z=                    ; an empty value removes the letter
//
// Each letter line is "type,native root"; a letter line whose value does not parse removes the
// letter, and of two lines for one letter the first counts (the settings-file rules). The built-in
// table: C: = $KORVA_HOME/drive_c (created together with C:\WINDOWS), H: = $HOME, Z: = /. After
// the file's lines, optical discs (iso9660, udf: type 4), removable block devices (type 2) and
// network file systems (nfs, cifs, smb3, sshfs, 9p: type 4) from /proc/self/mounts take the free
// letters from D: (not with Defaults=0).

struct DriveMapping {
    char letter = 'C'; // upper case
    int type = kDriveFixed;
    std::string nativeRoot; // without a trailing slash, except for "/" itself
};

// $KORVA_HOME, else $XDG_DATA_HOME/korva, else ~/.local/share/korva (native path).
std::string KorvaHomeFolder();

// Reads the drive table again (the environment and drives.ini) and resets the current drive and
// the current folders to the process's working folder (or the root of C:). Called once
// implicitly at first use; tests call it after they change the environment.
void ReloadDriveTable();

// The mapped drives in letter order.
std::vector<DriveMapping> DriveTable();

// The mapping of one letter (either case), or nothing.
std::optional<DriveMapping> FindDrive(char letter);

// Drive type of drive number `drive` (1 = A:). kDriveUnknown for an unmapped letter,
// kDriveNoRoot when its native root is missing.
int GetDosDriveType(int drive);

// ---------------------------------------------------------------------------------------------
// Paths and names

// The absolute form of a DOS path: drive upper case, "." and ".." folded, no doubled or trailing
// "\" ("C:\A\B"; a root is "C:\"). Components keep their letter case. An empty path is the
// current folder. Empty when the path names no mapped drive.
std::string FullDosPath(std::string_view dosPath);

// The native path of a DOS path. Each component is matched (ASCII case-insensitively) against the
// 8.3 aliases of its folder, then against the long names; a component that matches nothing is
// taken literally, so that the path of a file about to be created can be formed. Nothing when the
// drive is not mapped.
std::optional<std::string> NativeFromDos(std::string_view dosPath);

// The DOS path of an existing native path (absolute, or relative to the process's working
// folder), through the drive whose root is the longest prefix. Nothing when no drive holds it or
// a component does not exist.
std::optional<std::string> DosFromNative(std::string_view nativePath);

// The long name (the native name in cp932, "_" for what cp932 cannot hold) of the last component
// of a DOS path; empty when it does not exist. A root gives its drive text ("C:").
std::string LongNameOf(std::string_view dosPath);

// The long name of a native name: its cp932 form, "_" for what cp932 cannot hold.
std::string LongNameFromNative(std::string_view nativeName);

// The full form of a DOS path as people read it: every component that exists as its long name
// ("D:\\Holiday 2023 a\\IMG_0001.JPG" for "D:\\HO~K3QF2\\IMG_0001.JPG"), the rest as given. The
// path itself when it names no mapped drive. For questions and messages; never resolve it back.
std::string LongDosPath(std::string_view dosPath);

// True for a valid 8.3 name in cp932 as it stands (upper case is not required here):
// 1-8 name bytes, optionally "." and 1-3 extension bytes, no character DOS forbids, no
// double-byte character cut in half. "." and ".." are not names.
bool IsValidShortName(std::string_view cp932Name);

// ---------------------------------------------------------------------------------------------
// Directory search and file status

struct DosDateTime {
    int year = 1980;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

struct DosFileStatus {
    unsigned attributes = 0;
    std::uint64_t size = 0; // 0 for folders
    DosDateTime modified; // local time
};

// The exact times of a listed regular file: its modification and status change times; of a link
// to one, of each time the later of the link's own and its target's, so that a link pointed at
// another file counts as changed too.
struct EntryTimes {
    FileTime modified;
    FileTime changed;
    bool operator==(const EntryTimes&) const = default;
};

struct DosDirEntry {
    unsigned attributes = 0;
    std::uint64_t size = 0;
    DosDateTime modified;
    // Of a regular file or a link to one, as the listing's status calls found them; nothing for
    // anything else (a folder, a dangling link, a device).
    std::optional<EntryTimes> times;
    std::string name; // the 8.3 alias, upper case, cp932 ("." and ".." as they are)
    std::string longName; // the native name in cp932 ("_" for what cp932 cannot hold)
    std::string nativeName; // the native name's own bytes
    bool isLink = false; // a symbolic link, listed as what it points to
    bool isDanglingLink = false; // a link whose target is missing: listed as a plain file
};

// True when the 8.3 name matches the DOS wildcard pattern: "*" takes the rest of the base name
// or extension, "?" one character (or nothing at the end of a part), "*.*" matches names without
// a dot too; ASCII letters compare case-insensitively. Both are cp932.
bool MatchesDosWildcard(std::string_view pattern, std::string_view shortName);

// Searches the folder and pattern of `dosPattern` ("C:\WORK\*.BMP"). Normal files and files with
// the read-only or archive bit are always returned; folders, hidden and system entries only when
// their bit is in `attributeMask`. Non-root folders give "." and ".." first (when folders are
// asked for). A folder that cannot be read gives an empty result. Entries come in the order the
// file system gives them; nothing is dropped.
std::vector<DosDirEntry> FindFiles(std::string_view dosPattern, unsigned attributeMask);

// True when FindFiles(dosFolder + "\\*.*", kDosDirectory) would list at least one folder
// other than "." and "..", found without listing the whole folder (the folder tree asks this of
// every folder it shows).
bool HasListedSubfolder(std::string_view dosFolder);

// Walking down a tree of folders (the folder tree following a deep path): the first folder is
// found by its DOS path, every folder below it by the native path its parent's listing hands
// down, so that d levels cost d look-ups instead of resolving every path from the drive again.
// Native paths longer than the system takes (PATH_MAX) are refused, never cut.

// The native path of an existing folder (or link to one); nothing when the DOS path names none or
// its native path is too long.
std::optional<std::string> NativeFolder(std::string_view dosPath);

struct ListedSubfolder {
    std::string name; // the 8.3 alias, as FindFiles gives it
    std::string native; // its native path; empty when that is too long to be used
    bool hasSubfolders = false; // HasListedSubfolder of it
};

// The folders that FindFiles(folder + "\\*.*", kDosDirectory) lists in the native folder, "."
// and ".." excepted, in the order of the file system, each with whether it has a listed
// subfolder of its own. Empty for a folder that cannot be read or a path that is too long.
std::vector<ListedSubfolder> ListSubfolders(const std::string& nativeFolder);

// An entry of a folder by its names only.
struct FolderEntryName {
    std::string alias; // the 8.3 alias, as FindFiles gives it
    std::string nativeName; // the native name's own bytes
};

// The entries of the native folder that FindFiles(folder + "\\*.*", every bit) lists, "." and
// ".." excepted, in the order of the file system, with none of them looked at: no status and no
// stored attributes, for a caller that looks at the entries it wants itself. One read of the
// folder, none while its names are cached. Empty for a folder that cannot be read or a path that
// is too long.
std::vector<FolderEntryName> FolderEntryNames(const std::string& nativeFolder);

// Attribute byte, size and modification time of a DOS path (a link: of its target). 0 on
// success, -1 when it does not exist.
int GetFileStatus(std::string_view dosPath, DosFileStatus& status);

// The attribute byte of a DOS path, or -1.
int GetFileAttributes(std::string_view dosPath);

// Sets the attribute byte: read-only becomes the owner's write permission of a file (clearing it
// gives a folder that permission back, setting it on a folder is stored only, as DOS lets every
// program write into a read-only folder); hidden, system and archive bits that differ from what
// the name and kind imply, and a folder's read-only bit, are kept in the extended attribute
// user.DOSATTRIB. Returns -1 (and changes nothing) when the path does not exist or the bits
// cannot be stored; the folder and volume bits are ignored.
int SetFileAttributes(std::string_view dosPath, unsigned attributes);

// Sets the modification time (local time). 0 or -1.
int SetFileModified(std::string_view dosPath, const DosDateTime& modified);

// ---------------------------------------------------------------------------------------------
// Free space

struct DiskFreeSpace {
    std::uint32_t totalClusters = 0;
    std::uint32_t availableClusters = 0;
    std::uint32_t sectorsPerCluster = 0;
    std::uint32_t bytesPerSector = 0;
};

// Free-space figures of drive `drive` (0 = current, 1 = A:). On large disks the cluster grows so
// that both counts stay below 2^31 with their ratio kept. 0, or -1 when the drive is not mapped
// or not ready.
int GetDiskFreeSpace(int drive, DiskFreeSpace& space);

// ---------------------------------------------------------------------------------------------
// Current drive and folders. The process's working folder follows the current folder of the
// current drive, so that started programs inherit it.

// The current drive number (1 = A:).
int GetCurrentDrive();

// Makes drive `drive` (1 = A:) current. -1 when it is not mapped or not ready.
int SetCurrentDrive(int drive);

// The current folder of drive `drive` (0 = current, 1 = A:) as a full path of 8.3 names ("D:\WORK",
// or "D:\" for the root). -1 when the drive is not mapped or not ready (its root is missing);
// `folder` is then left as it was. A remembered folder that has vanished gives the root.
int GetCurrentFolder(int drive, std::string& folder);

// Makes an existing folder the current folder of its drive (and the drive's folder the working
// folder if it is the current drive). Does not change the current drive. 0 or -1.
int SetCurrentFolder(std::string_view dosPath);

// ---------------------------------------------------------------------------------------------
// Changing operations. 0 on success, -1 on failure.

int MakeFolder(std::string_view dosPath);
int RemoveFolder(std::string_view dosPath); // empty folders only; never through a link
int RenameFile(std::string_view fromDosPath, std::string_view toDosPath); // fails if `to` exists
int DeleteFile(std::string_view dosPath); // files and links (the link itself), not folders

// True for the text of one name in a folder (cp932): not empty, not "." or "..", no "\", "/" or
// zero byte (double-byte characters stepped over as units).
bool IsPlainName(std::string_view cp932Name);

// Renames the entry at `dosPath` within its folder to `cp932Name`, which becomes its native name
// as given (a long name, its letter case kept), also when it differs from the entry's present
// name only in letter case. 0 when done or when the name is the entry's native name already;
// -1 when the entry does not exist, the name is not a plain name, another entry answers to it
// (by its alias or its long name) or the rename fails.
int RenameToName(std::string_view dosPath, std::string_view cp932Name);

// ---------------------------------------------------------------------------------------------
// Symbolic links. Searches list a link as what it points to; tree walks that copy or remove
// check IsSymbolicLink first and never descend through one: removing deletes the link itself
// (DeleteFile or RemoveSymbolicLink), copying recreates it (ReadSymbolicLink, MakeSymbolicLink).

bool IsSymbolicLink(std::string_view dosPath);

// The link's target text as stored (native, possibly relative). 0 or -1.
int ReadSymbolicLink(std::string_view dosPath, std::string& nativeTarget);

// Creates a link at `dosPath` holding `nativeTarget` as it is. 0 or -1 (also when it exists).
int MakeSymbolicLink(std::string_view nativeTarget, std::string_view dosPath);

// Removes the link itself, whatever it points to. -1 when `dosPath` is not a link.
int RemoveSymbolicLink(std::string_view dosPath);

} // namespace platform
