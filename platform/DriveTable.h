#pragma once

// DriveTable: the letter-to-folder table behind DosFs, built from the built-in defaults, the
// mounted media of /proc/self/mounts and $KORVA_HOME/drives.ini. Internal to DosFs; declared
// here so that its tests can feed it files and mount texts of their own.

#include "platform/DosFs.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct MountEntry {
    std::string device;
    std::string mountPoint;
    std::string type;
};

// The lines of a /proc/self/mounts text (octal escapes such as "\040" decoded).
std::vector<MountEntry> ParseMounts(std::string_view text);

// Drives for mounted media: optical discs (iso9660, udf) type 4, network file systems type 4,
// removable block devices (as `isRemovable` tells of the device) type 2, on the letters from D:
// that `table` does not use yet, in mount order. Mount points already in `table` are skipped.
void AddMediaDrives(std::vector<DriveMapping>& table, const std::vector<MountEntry>& mounts,
    const std::function<bool(const std::string& device)>& isRemovable);

// Applies a drives.ini file (section [Drives], read with the settings-file rules) to `table`
// (the built-in table): letter keys replace or add a letter, empty or unparsable values remove
// it, "Defaults=0" starts from an empty table. A relative native root is taken below `home`. A
// missing file changes nothing. The result is in letter order.
std::vector<DriveMapping> ApplyDriveTableFile(
    const std::string& file, std::vector<DriveMapping> table, const std::string& home);

// The whole table for the current environment and machine. Creates $KORVA_HOME/drive_c and its
// WINDOWS folder when the built-in C: is used; a Windows folder there in another letter case
// ("windows") is taken for it and none is made beside it.
std::vector<DriveMapping> LoadDriveTable();

// Free-space figures from a file system's block counts: clusters of `blockSize` bytes, doubled
// until both counts are below 2^31.
DiskFreeSpace ScaleFreeSpace(
    std::uint64_t blocks, std::uint64_t availableBlocks, std::uint64_t blockSize);

} // namespace platform
