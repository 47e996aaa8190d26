#pragma once

// The end of a run: the videos go to the sample maker, and FinishMaking asks whether to keep the
// new samples (kind 17), builds the store on OK and removes the sample files in every case.

#include "samples/SampleOperations.h"

#include <string>
#include <vector>

// The bare names ("CLIP01.AVI") of the list's kind 3 files in list order, all of them or the
// selected ones: what the sample maker is handed.
std::vector<std::string> VideoFiles(SampleWork& work, MakeWhich which);

// The last step of MakeAll and MakeSelected.
void HandOver(SampleWork& work, MakeWhich which);

// For a run that does not make the videos `names` (bare names): each takes its band from the
// store on disk as its sample file, unless it has a sample file already, so that the store built
// next keeps the samples it had of them.
void KeepVideoBands(SampleWork& work, const std::vector<std::string>& names);

// Asks with kind 17; on OK builds the store; then removes the sample files, which redisplays the
// pane and so loads the new store.
void FinishMaking(SampleWork& work);
