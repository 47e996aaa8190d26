#pragma once

// The sample commands of a file pane: "08/ 全サンプル作成 " (MakeAll), "21/  サンプル作成  "
// (MakeSelected) and "09/ 全サンプル廃棄 " (DiscardAll), and the two steps that end every run:
// BuildStore, which stacks the samples into the folder's strip and index, and
// RemoveSampleFiles. The questions go through ConfirmDialog (kinds 16, 17 and 18).

#include "samples/SampleWork.h"

class SampleFileNames;
struct SampleRun;

// Which files a run takes: every picture and video of the list, or the selected ones.
enum class MakeWhich { All, Selected };

// Switches the pane to the first picture mode, asks before making a folder's samples again,
// makes the pictures' samples in the host window and hands the videos over (HandOver). Nothing of
// this is done, with a message, while a TAVREN still makes samples of the folder's store folder.
void MakeAll(SampleWork& work);
void MakeSelected(SampleWork& work);
void MakeSamples(SampleWork& work, MakeWhich which);

// Asks, then deletes the sample files and the store of the pane's folder and redisplays the
// pane. In CD mode the folder keeps its line in the disc folder's register. Refused like a run
// while a TAVREN still makes samples of the folder.
void DiscardAll(SampleWork& work);

// Stacks the samples of the run's files, in list order, into the strip and index of its store:
// the sample files it made (`sampleFiles`, the store folder listed once the makers are done) and
// the old bands it keeps. Sample files that cannot be read or have another size get no band, nor
// does a file that changed during the run. A run that leaves no band removes the store; a run
// whose store would come out byte for byte as the old one writes nothing. 0, or -1 when the store
// could not be written (then the old one stays).
int BuildStore(SampleWork& work, const SampleRun& run, const SampleFileNames& sampleFiles);
// The same for the pane as it is: the sample files of its listed pictures and videos.
int BuildStore(SampleWork& work);

// Deletes the sample file of every listed picture and video (errors ignored) and redisplays the
// pane; the second form those of the run's files, in the run's store folder as `sampleFiles`
// found them.
void RemoveSampleFiles(SampleWork& work);
void RemoveSampleFiles(SampleWork& work, const SampleRun& run, const SampleFileNames& sampleFiles);
