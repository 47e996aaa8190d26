#pragma once

// SampleStore: the sample store of one file pane. It is the pane's file-list hook: when the list
// enters a folder on a remote-type drive (CD mode) it selects the disc folder of the drive, and
// whenever the list is read in a picture display mode it loads the folder's strip and index into
// the list, whose cells then draw band k for the first index line equal to their base name.
//
// Files of a normal folder: its sample files NAME.SMP, the strip TAVREN.BMS and the index
// TAVREN.TXT. In CD mode all of them live in the disc folder (CD sample folder\CD%04d), the
// store of a folder under the number of its line in the disc folder's DR.SRC (L%04d.BMS and
// L%04d.TXT).

#include "model/FileEntry.h"
#include "model/FileListData.h"
#include "platform/FileIo.h"

#include <string>
#include <string_view>

class KorvaEnvironment;
class OwnerDrawList;

inline constexpr const char* kStripName = "TAVREN.BMS";
inline constexpr const char* kIndexName = "TAVREN.TXT";
inline constexpr const char* kSampleExtension = ".SMP";
inline constexpr const char* kDiscRegisterName = "CD.SRC";
inline constexpr const char* kFolderRegisterName = "DR.SRC";

// Which variant of the store path rule: loading finds a CD folder's number only when the folder
// is registered; building registers it first, so that a number always results.
enum class StoreUse { Load, Build };

struct StorePaths {
    std::string strip; // DOS paths; both empty when the folder has no store
    std::string index;
    bool Empty() const { return strip.empty(); }
};

// The same files by their native paths, resolved once for a run: the run writes into the store's
// folder, which would then be read anew at every DOS path resolved in it.
struct NativeStorePaths {
    std::string strip; // both empty when either could not be resolved
    std::string index;
    bool Empty() const { return strip.empty(); }
};

// The native paths of the store at `paths`; empty for empty paths or a folder that is missing.
NativeStorePaths NativePaths(const StorePaths& paths);

class SampleStore : public FileListHooks {
public:
    // `fileList` is the pane's file list; both outlive the store. The store hooks itself into
    // the list's data.
    SampleStore(KorvaEnvironment& environment, OwnerDrawList& fileList);
    ~SampleStore() override;
    SampleStore(const SampleStore&) = delete;
    SampleStore& operator=(const SampleStore&) = delete;

    void SelectDiscFolder(FileListData& list, std::string_view drive) override;
    // Remembers the folder; in a picture mode replaces the list's samples by the folder's store
    // and marks the listed files that have changed since the strip was written (FileStamps). 0,
    // also when not in a picture mode; -1 when no store could be loaded (the list then shows no
    // samples).
    int LoadStore(FileListData& list, std::string_view folder) override;

    // The folder the list was last read from, and whether it lies on a remote-type drive.
    const std::string& Folder() const { return folder_; }
    bool CdMode() const;
    // The disc folder of the drive in CD mode; empty when none could be had.
    const std::string& DiscFolder() const { return discFolder_; }
    // Where the sample files and the store of the folder live: the folder, or the disc folder in
    // CD mode (empty when there is none).
    std::string StoreFolder() const;
    // The sample file of base name `base` in the store folder; empty without a store folder.
    std::string SampleFilePath(std::string_view base) const;

    // The store path rule for the folder.
    StorePaths Paths(StoreUse use) const;

    OwnerDrawList& FileList() const { return fileList_; }
    KorvaEnvironment& Environment() const { return environment_; }

private:
    void MarkStaleSamples(const std::vector<std::string>& names, platform::FileTime stripTime);
    // The times of the file of list item `item` (parsed as `entry`): those the folder read found,
    // or for a line that came otherwise (a renamed file's) those the file has now; nothing for
    // what is no regular file.
    std::optional<platform::EntryTimes> ListedTimes(int item, const ParsedEntry& entry) const;
    void ReportUnwritableSampleFolder() const;

    KorvaEnvironment& environment_;
    OwnerDrawList& fileList_;
    std::string folder_;
    std::string discFolder_;
};

// The folder register path of a folder in CD mode: the folder without its drive ("\PICS\A").
std::string RegisteredFolderPath(std::string_view folder);
