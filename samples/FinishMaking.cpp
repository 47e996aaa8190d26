#include "samples/HandOver.h"

#include "dialogs/ConfirmDialog.h"
#include "panes/FilePane.h"

void FinishMaking(SampleWork& work, const SampleRun& run)
{
    FilePane& pane = work.pane;
    if (Confirm(pane.Environment(), &pane, ConfirmKind::KeepSamples) == platform::IDOK)
        BuildStore(work, run);
    RemoveSampleFiles(work, run);
}
