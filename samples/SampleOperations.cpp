#include "samples/SampleOperations.h"

#include "dialogs/ConfirmDialog.h"
#include "images/CDib.h"
#include "model/FileEntry.h"
#include "model/FileKind.h"
#include "panes/FilePane.h"
#include "platform/DosFs.h"
#include "platform/ReplaceFile.h"
#include "samples/HandOver.h"
#include "samples/InProcessMaking.h"
#include "samples/SampleFileNames.h"
#include "samples/SampleRun.h"
#include "samples/SampleStrip.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// MakeAll selects every picture (other selections stay); MakeSelected keeps only the selected
// pictures and videos.
void SelectForRun(OwnerDrawList& list, MakeWhich which)
{
    for (int item = 0; item < list.GetCount(); ++item) {
        const ParsedEntry entry = ParseEntry(list.GetText(item));
        const std::int16_t kind = list.Data().Kind(item);
        const bool file = entry.kind == EntryKind::File;
        if (which == MakeWhich::All) {
            if (file && (kind == kKindBitmap || kind == kKindPicture))
                list.SetSel(item, true);
        } else if (list.GetSel(item) == 1 && !(file && IsSampleKind(kind))) {
            list.SetSel(item, false);
        }
    }
}

// Where the band of one file of a run comes from.
struct Band {
    const RunFile* file = nullptr;
    std::string sampleFile; // native; empty for a band of the old store
};

// The bands of the run's files in list order: a sample file the run made, or an old band kept,
// of a file that is still as it was at the start.
std::vector<Band> RunBands(const SampleRun& run, const SampleFileNames& sampleFiles)
{
    std::vector<Band> bands;
    for (const RunFile& file : run.files) {
        if (!file.stamp || StampOf(file.native) != file.stamp)
            continue;
        if (file.make && sampleFiles.Exists(file.entry.name))
            bands.push_back({ &file, sampleFiles.Native(file.entry.name) });
        else if (!file.make && file.oldBand >= 0)
            bands.push_back({ &file, {} });
    }
    return bands;
}

bool DeleteStore(const StorePaths& paths)
{
    for (const std::string& path : { paths.strip, paths.index }) {
        if (platform::GetFileAttributes(path) >= 0 && platform::DeleteFile(path) != 0)
            return false;
    }
    return true;
}

} // namespace

void MakeAll(SampleWork& work)
{
    MakeSamples(work, MakeWhich::All);
}

void MakeSelected(SampleWork& work)
{
    MakeSamples(work, MakeWhich::Selected);
}

void MakeSamples(SampleWork& work, MakeWhich which)
{
    FilePane& pane = work.pane;
    // Switching loads the store again; a pane in the mode already shows it.
    if (pane.DisplayMode() != 0)
        pane.SetDisplayMode(0);
    const StorePaths paths = work.store.Paths(StoreUse::Build);
    // A folder on a disc whose key or register could not be had has nowhere to keep samples.
    if (paths.Empty())
        return;
    PreviousStore previous;
    if (platform::GetFileAttributes(paths.strip) >= 0) {
        if (Confirm(pane.Environment(), &pane, ConfirmKind::RemakeSamples,
                platform::LongDosPath(paths.strip))
            != platform::IDOK)
            return;
        OwnerDrawList& list = pane.FileList();
        previous.Load(paths, list.SampleWidth(), list.SampleHeight());
    }
    SelectForRun(pane.FileList(), which);
    auto run = std::make_unique<SampleRun>(StartRun(work, which, paths, std::move(previous)));
    run->tooLarge = MakeInProcess(work, *run);
    HandOver(work, std::move(run));
}

int BuildStore(SampleWork& work, const SampleRun& run)
{
    OwnerDrawList& list = work.pane.FileList();
    const int width = list.SampleWidth();
    const int height = list.SampleHeight();
    const std::optional<std::string> nativeIndex
        = run.paths.Empty() ? std::nullopt : platform::NativeFromDos(run.paths.index);
    if (!nativeIndex)
        return -1;
    const SampleFileNames sampleFiles(run.storeFolder);
    const std::vector<Band> bands = RunBands(run, sampleFiles);
    const int count = static_cast<int>(bands.size());
    // A folder left without samples keeps no store of the samples it had.
    if (count == 0)
        return DeleteStore(run.paths) ? 0 : -1;
    CDib strip;
    if (!InitSampleStrip(strip, count, width, height))
        return -1;
    std::string index;
    int slot = 0;
    for (const Band& band : bands) {
        bool placed = false;
        if (band.sampleFile.empty()) {
            placed = run.previous.CopyBand(band.file->oldBand, strip, slot, count);
        } else {
            CDib sample;
            placed = sample.LoadFromNativePath(band.sampleFile) && sample.Width() == width
                && sample.Height() == height && PlaceSample(strip, slot, count, sample);
        }
        if (placed) {
            index += band.file->entry.name + "\r\n";
            ++slot;
        }
    }
    // The strip first: should it fail, the old index still matches the old strip.
    if (!strip.CreateAndSave(run.paths.strip))
        return -1;
    return platform::ReplaceFile(*nativeIndex, index) == platform::ReplaceResult::Replaced ? 0 : -1;
}

int BuildStore(SampleWork& work)
{
    SampleRun run = StartRun(work, MakeWhich::All, work.store.Paths(StoreUse::Build), {});
    return BuildStore(work, run);
}

void RemoveSampleFiles(SampleWork& work, const SampleRun& run)
{
    const SampleFileNames sampleFiles(run.storeFolder);
    for (const RunFile& file : run.files) {
        if (sampleFiles.Exists(file.entry.name)) {
            std::error_code error;
            std::filesystem::remove(sampleFiles.Native(file.entry.name), error);
        }
    }
    work.pane.Refresh();
}

void RemoveSampleFiles(SampleWork& work)
{
    RemoveSampleFiles(work, StartRun(work, MakeWhich::All, {}, {}));
}

void DiscardAll(SampleWork& work)
{
    FilePane& pane = work.pane;
    if (Confirm(pane.Environment(), &pane, ConfirmKind::DiscardSamples) != platform::IDOK)
        return;
    const StorePaths paths = work.store.Paths(StoreUse::Load);
    RemoveSampleFiles(work);
    if (!paths.Empty()) {
        platform::DeleteFile(paths.strip);
        platform::DeleteFile(paths.index);
    }
    pane.Refresh();
}
