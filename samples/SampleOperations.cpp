#include "samples/SampleOperations.h"

#include "dialogs/ConfirmDialog.h"
#include "images/CDib.h"
#include "model/FileEntry.h"
#include "model/FileKind.h"
#include "panes/FilePane.h"
#include "platform/DosFs.h"
#include "platform/MessageBox.h"
#include "platform/ReplaceFile.h"
#include "samples/HandOver.h"
#include "samples/InProcessMaking.h"
#include "samples/MakerHandOver.h"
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

// Whether the bands are the old store's bands, every one of them, in their old order.
bool AllOldBandsInOrder(const std::vector<Band>& bands, const PreviousStore& previous)
{
    if (static_cast<int>(bands.size()) != previous.Count())
        return false;
    for (std::size_t n = 0; n < bands.size(); ++n) {
        if (!bands[n].sampleFile.empty() || bands[n].file->oldBand != static_cast<int>(n))
            return false;
    }
    return true;
}

// How many bands from `first` on are old bands that stand in the old strip as neighbours, in the
// same order: a run that is copied in one read.
std::size_t OldRun(const std::vector<Band>& bands, std::size_t first)
{
    std::size_t n = 1;
    while (first + n < bands.size() && bands[first + n].sampleFile.empty()
        && bands[first + n].file->oldBand == bands[first].file->oldBand + static_cast<int>(n))
        ++n;
    return n;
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
    if (MakerWorksOnFolder(work))
        return;
    // Switching loads the store again; a pane in the mode already shows it.
    if (pane.DisplayMode() != 0)
        pane.SetDisplayMode(0);
    const StorePaths paths = work.store.Paths(StoreUse::Build);
    // A folder on a disc whose key or register could not be had has nowhere to keep samples.
    if (paths.Empty())
        return;
    const NativeStorePaths natives = NativePaths(paths);
    PreviousStore previous;
    if (!natives.Empty()
        && platform::GetNativeStatus(natives.strip, platform::Links::DoNotFollow).kind
            != platform::NativeKind::Missing) {
        if (Confirm(pane.Environment(), &pane, ConfirmKind::RemakeSamples,
                platform::LongDosPath(paths.strip))
            != platform::IDOK)
            return;
        OwnerDrawList& list = pane.FileList();
        previous.Load(natives, list.SampleWidth(), list.SampleHeight());
    }
    SelectForRun(pane.FileList(), which);
    auto run
        = std::make_unique<SampleRun>(StartRun(work, which, paths, natives, std::move(previous)));
    run->tooLarge = MakeInProcess(work, *run);
    HandOver(work, std::move(run));
}

int BuildStore(SampleWork& work, const SampleRun& run, const SampleFileNames& sampleFiles)
{
    OwnerDrawList& list = work.pane.FileList();
    const int width = list.SampleWidth();
    const int height = list.SampleHeight();
    if (run.natives.Empty())
        return -1;
    const std::vector<Band> bands = RunBands(run, sampleFiles);
    const int count = static_cast<int>(bands.size());
    // A folder left without samples keeps no store of the samples it had.
    if (count == 0)
        return DeleteStore(run.paths) ? 0 : -1;
    std::vector<std::string> names;
    for (const Band& band : bands)
        names.push_back(band.file->entry.name);
    // A store that would come out as it is stays as it is: nothing is written, and the strip
    // keeps its time, by which every file it has a band of is still unchanged.
    if (AllOldBandsInOrder(bands, run.previous) && run.previous.Holds(names))
        return 0;
    CDib strip;
    if (!InitSampleStrip(strip, count, width, height))
        return -1;
    std::string index;
    int slot = 0;
    for (std::size_t first = 0; first < bands.size();) {
        const Band& band = bands[first];
        std::size_t n = 1;
        bool placed = false;
        if (band.sampleFile.empty()) {
            n = OldRun(bands, first);
            placed = run.previous.CopyBands(
                band.file->oldBand, static_cast<int>(n), strip, slot, count);
        } else {
            CDib sample;
            placed = sample.LoadFromNativePath(band.sampleFile) && sample.Width() == width
                && sample.Height() == height && PlaceSample(strip, slot, count, sample);
        }
        if (placed) {
            for (std::size_t k = first; k < first + n; ++k)
                index += names[k] + "\r\n";
            slot += static_cast<int>(n);
        }
        first += n;
    }
    // Both files are written and flushed before either takes its old file's place, and the old
    // index goes before the new strip stands: a folder without an index has no store, so that
    // whatever step fails or is killed, no strip stands beside an index of other bands.
    const std::string_view stripBytes(
        reinterpret_cast<const char*>(strip.Buffer()), strip.Length());
    const platform::ReplaceResult result = platform::ReplaceFiles(
        { { run.natives.strip, stripBytes }, { run.natives.index, index } });
    if (result == platform::ReplaceResult::WriteFailed)
        platform::MessageBox(CDib::kWriteErrorMessage);
    return result == platform::ReplaceResult::Replaced ? 0 : -1;
}

int BuildStore(SampleWork& work)
{
    const StorePaths paths = work.store.Paths(StoreUse::Build);
    const SampleRun run = StartRun(work, MakeWhich::All, paths, NativePaths(paths), {});
    return BuildStore(work, run, SampleFileNames(run.storeFolder));
}

void RemoveSampleFiles(SampleWork& work, const SampleRun& run, const SampleFileNames& sampleFiles)
{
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
    const SampleRun run = StartRun(work, MakeWhich::All, {}, {}, {});
    RemoveSampleFiles(work, run, SampleFileNames(run.storeFolder));
}

void DiscardAll(SampleWork& work)
{
    FilePane& pane = work.pane;
    if (MakerWorksOnFolder(work))
        return;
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
