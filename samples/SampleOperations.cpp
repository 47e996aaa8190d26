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
#include "samples/PreviousStore.h"
#include "samples/SampleFileNames.h"
#include "samples/SampleStore.h"
#include "samples/SampleStrip.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads a sample file as OpenAndLoad reads a file, from its native path.
bool LoadSampleFile(CDib& sample, const std::string& nativePath)
{
    std::FILE* file = std::fopen(nativePath.c_str(), "rb");
    if (!file)
        return false;
    const bool loaded = sample.LoadFromFile(file);
    std::fclose(file);
    return loaded;
}

bool IsSampleKind(std::int16_t kind)
{
    return kind == kKindBitmap || kind == kKindPicture || kind == kKindAvi;
}

// The entries of the list that are files of kinds 1, 2 and 3.
std::vector<ParsedEntry> SampleEntries(OwnerDrawList& list)
{
    std::vector<ParsedEntry> entries;
    for (const std::string& line : list.Data().Items()) {
        ParsedEntry entry = ParseEntry(line);
        if (entry.kind == EntryKind::File && IsSampleKind(FileKind(entry.extension)))
            entries.push_back(std::move(entry));
    }
    return entries;
}

// MakeAll selects every picture (other selections stay); MakeSelected keeps only the selected
// pictures and videos.
void SelectForRun(OwnerDrawList& list, MakeWhich which)
{
    for (int item = 0; item < list.GetCount(); ++item) {
        const ParsedEntry entry = ParseEntry(list.GetText(item));
        const std::int16_t kind = FileKind(entry.extension);
        const bool file = entry.kind == EntryKind::File;
        if (which == MakeWhich::All) {
            if (file && (kind == kKindBitmap || kind == kKindPicture))
                list.SetSel(item, true);
        } else if (list.GetSel(item) == 1 && !(file && IsSampleKind(kind))) {
            list.SetSel(item, false);
        }
    }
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
    std::optional<PreviousStore> previous;
    if (platform::GetFileAttributes(paths.strip) >= 0) {
        if (Confirm(pane.Environment(), &pane, ConfirmKind::RemakeSamples,
                platform::LongDosPath(paths.strip))
            != platform::IDOK)
            return;
        previous.emplace();
        OwnerDrawList& list = pane.FileList();
        if (!previous->Load(paths, list.SampleWidth(), list.SampleHeight()))
            previous.reset();
    }
    SelectForRun(pane.FileList(), which);
    MakeInProcess(work, previous ? &*previous : nullptr);
    previous.reset();
    HandOver(work, which);
}

int BuildStore(SampleWork& work)
{
    OwnerDrawList& list = work.pane.FileList();
    const int width = list.SampleWidth();
    const int height = list.SampleHeight();
    const StorePaths paths = work.store.Paths(StoreUse::Build);
    const std::optional<std::string> nativeIndex
        = paths.Empty() ? std::nullopt : platform::NativeFromDos(paths.index);
    if (!nativeIndex)
        return -1;

    const SampleFileNames sampleFiles(work.store.StoreFolder());
    std::vector<std::string> present;
    for (const ParsedEntry& entry : SampleEntries(list)) {
        std::error_code error;
        if (fs::is_regular_file(sampleFiles.Native(entry.name), error))
            present.push_back(entry.name);
    }
    const int count = static_cast<int>(present.size());
    CDib strip;
    // Without a single sample there is nothing to stack; the old store is kept.
    if (count == 0 || !InitSampleStrip(strip, count, width, height))
        return -1;
    std::string index;
    int slot = 0;
    for (const std::string& name : present) {
        CDib sample;
        if (LoadSampleFile(sample, sampleFiles.Native(name)) && sample.Width() == width
            && sample.Height() == height && PlaceSample(strip, slot, count, sample)) {
            index += name + "\r\n";
            ++slot;
        }
    }
    // The strip first: should it fail, the old index still matches the old strip.
    if (!strip.CreateAndSave(paths.strip))
        return -1;
    return platform::ReplaceFile(*nativeIndex, index) == platform::ReplaceResult::Replaced ? 0 : -1;
}

void RemoveSampleFiles(SampleWork& work)
{
    const SampleFileNames sampleFiles(work.store.StoreFolder());
    for (const ParsedEntry& entry : SampleEntries(work.pane.FileList())) {
        std::error_code error;
        fs::remove(sampleFiles.Native(entry.name), error);
    }
    work.pane.Refresh();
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
