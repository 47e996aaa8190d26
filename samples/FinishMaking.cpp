#include "samples/HandOver.h"

#include "dialogs/ConfirmDialog.h"
#include "panes/FilePane.h"
#include "samples/SampleFileNames.h"
#include "samples/SampleRun.h"

namespace {

// The pictures too large for a sample as the closing question names them: the first three, and
// "...." when there are more.
std::string TooLargeNames(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < 3; ++i)
        text += (i ? " " : "") + names[i];
    return names.size() > 3 ? text + "...." : text;
}

} // namespace

void FinishMaking(SampleWork& work, const SampleRun& run)
{
    FilePane& pane = work.pane;
    const bool keep
        = Confirm(pane.Environment(), &pane, ConfirmKind::KeepSamples, TooLargeNames(run.tooLarge))
        == platform::IDOK;
    // The makers are done: one listing finds the sample files for the store and for their removal.
    const SampleFileNames sampleFiles(run.storeFolder);
    if (keep)
        BuildStore(work, run, sampleFiles);
    RemoveSampleFiles(work, run, sampleFiles);
}
