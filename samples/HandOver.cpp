#include "samples/HandOver.h"

#include "model/FileEntry.h"
#include "model/FileKind.h"
#include "panes/FilePane.h"
#include "samples/MakerHandOver.h"
#include "samples/PreviousStore.h"
#include "samples/SampleFileNames.h"
#include "samples/SampleStore.h"

#include <filesystem>

std::vector<std::string> VideoFiles(SampleWork& work, MakeWhich which)
{
    OwnerDrawList& list = work.pane.FileList();
    std::vector<std::string> names;
    for (int item = 0; item < list.GetCount(); ++item) {
        if (which == MakeWhich::Selected && list.GetSel(item) != 1)
            continue;
        const ParsedEntry entry = ParseEntry(list.GetText(item));
        if (entry.kind == EntryKind::File && FileKind(entry.extension) == kKindAvi)
            names.push_back(entry.FileName());
    }
    return names;
}

void HandOver(SampleWork& work, MakeWhich which)
{
    StartMaker(work, which);
}

void KeepVideoBands(SampleWork& work, const std::vector<std::string>& names)
{
    const StorePaths paths = work.store.Paths(StoreUse::Load);
    const OwnerDrawList& list = work.pane.FileList();
    PreviousStore previous;
    if (names.empty() || paths.Empty()
        || !previous.Load(paths, list.SampleWidth(), list.SampleHeight()))
        return;
    const SampleFileNames sampleFiles(work.store.StoreFolder());
    for (const std::string& name : names) {
        const std::string base = name.substr(0, name.find('.'));
        const std::string file = sampleFiles.Native(base);
        std::error_code error;
        CDib band;
        if (!file.empty() && !std::filesystem::exists(file, error) && previous.TakeBand(base, band))
            band.SaveToNativePath(file);
    }
}
