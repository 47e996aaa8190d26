#include "samples/SampleRun.h"

#include "model/FileKind.h"
#include "panes/FilePane.h"
#include "platform/ModuleFolders.h"

#include <filesystem>

#include <map>

bool IsSampleKind(std::int16_t kind)
{
    return kind == kKindBitmap || kind == kKindPicture || kind == kKindAvi;
}

namespace {

// The band of the old store that a file may keep: the store's band of its base name when no
// other listed file has that base name and the file has not changed since the strip was written.
int KeptBand(const SampleRun& run, const RunFile& file, int filesOfItsName)
{
    if (!run.previous.Loaded() || filesOfItsName != 1 || !file.stamp
        || !UnchangedSince(*file.stamp, run.previous.StripTime()))
        return -1;
    return run.previous.BandOf(file.entry.name);
}

// Whether the strip was written after the program and its plug-ins came to be as they are (their
// change times, which an installation or a build moves). A band made by an older program may be
// drawn otherwise than this one draws it (an update may mend how samples are made), so "08" makes
// every picture again over a store older than the program.
bool MadeByThisProgram(const PreviousStore& previous)
{
    std::vector<std::string> makers { platform::NativeExecutablePath() };
    std::error_code error;
    for (const auto& entry :
        std::filesystem::directory_iterator(platform::NativeProgramFolder(), error)) {
        if (entry.path().extension() == ".plg")
            makers.push_back(entry.path().string());
    }
    for (const std::string& maker : makers) {
        const std::optional<FileStamp> stamp = StampOf(maker);
        if (stamp && !UnchangedSince(*stamp, previous.StripTime()))
            return false;
    }
    return true;
}

} // namespace

SampleRun StartRun(SampleWork& work, MakeWhich which, const StorePaths& paths,
    const NativeStorePaths& natives, PreviousStore previous)
{
    SampleRun run;
    run.folder = work.store.Folder();
    run.storeFolder = work.store.StoreFolder();
    run.paths = paths;
    run.natives = natives;
    run.previous = std::move(previous);
    OwnerDrawList& list = work.pane.FileList();
    const std::map<std::string, ListedFile> listed = ListFolderFiles(run.folder);
    std::map<std::string, int> filesOfName;
    std::vector<bool> selected;
    for (int item = 0; item < list.GetCount(); ++item) {
        RunFile file;
        file.entry = ParseEntry(list.GetText(item));
        file.kind = list.Data().Kind(item);
        if (file.entry.kind != EntryKind::File || !IsSampleKind(file.kind))
            continue;
        const auto found = listed.find(file.entry.FileName());
        if (found != listed.end()) {
            file.native = found->second.native;
            file.stamp = found->second.stamp;
        }
        ++filesOfName[file.entry.name];
        selected.push_back(list.GetSel(item) == 1);
        run.files.push_back(std::move(file));
    }
    const bool current
        = which == MakeWhich::All && run.previous.Loaded() && MadeByThisProgram(run.previous);
    for (std::size_t n = 0; n < run.files.size(); ++n) {
        RunFile& file = run.files[n];
        file.oldBand = KeptBand(run, file, filesOfName[file.entry.name]);
        if (which == MakeWhich::Selected)
            file.make = selected[n];
        else // "08" hands every video to TAVREN
            file.make = file.kind == kKindAvi || file.oldBand < 0 || !current;
    }
    return run;
}

std::vector<std::string> RunVideos(const SampleRun& run)
{
    std::vector<std::string> names;
    for (const RunFile& file : run.files) {
        if (file.make && file.kind == kKindAvi)
            names.push_back(file.entry.FileName());
    }
    return names;
}
