#pragma once

// The end of a run: the videos go to the sample maker, and FinishMaking asks whether to keep the
// new samples (kind 17), builds the store on OK and removes the sample files in every case.

#include "samples/SampleOperations.h"

#include <memory>
#include <string>
#include <vector>

// The bare names ("CLIP01.AVI") of the list's kind 3 files in list order, all of them or the
// selected ones: what the sample maker is handed.
std::vector<std::string> VideoFiles(SampleWork& work, MakeWhich which);

// The last step of MakeAll and MakeSelected.
void HandOver(SampleWork& work, std::unique_ptr<SampleRun> run);

// For a run that does not make its videos after all (no TAVREN to hand them to): each keeps the
// band the old store has of it, where it may (SampleRun).
void KeepVideoBands(SampleRun& run);

// Asks with kind 17; on OK builds the run's store; then removes the run's sample files and
// redisplays the pane, which so loads the new store when it still shows the run's folder.
void FinishMaking(SampleWork& work, const SampleRun& run);
