#include "samples/HandOver.h"

#include "model/FileEntry.h"
#include "model/FileKind.h"
#include "panes/FilePane.h"
#include "samples/MakerHandOver.h"
#include "samples/SampleRun.h"

std::vector<std::string> VideoFiles(SampleWork& work, MakeWhich which)
{
    OwnerDrawList& list = work.pane.FileList();
    std::vector<std::string> names;
    for (int item = 0; item < list.GetCount(); ++item) {
        if (which == MakeWhich::Selected && list.GetSel(item) != 1)
            continue;
        const ParsedEntry entry = ParseEntry(list.GetText(item));
        if (entry.kind == EntryKind::File && list.Data().Kind(item) == kKindAvi)
            names.push_back(entry.FileName());
    }
    return names;
}

void HandOver(SampleWork& work, std::unique_ptr<SampleRun> run)
{
    StartMaker(work, std::move(run));
}

void KeepVideoBands(SampleRun& run)
{
    for (RunFile& file : run.files) {
        if (file.kind == kKindAvi)
            file.make = false;
    }
}
