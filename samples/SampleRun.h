#pragma once

// SampleRun: one run of "08/ 全サンプル作成 " or "21/  サンプル作成  " from its start to the
// store it builds, which comes only when TAVREN is done with the videos, perhaps long after and
// with the pane on another folder by then. The run holds what its store is made of: the folder it
// was started in and that folder's store, the pictures and videos listed then in list order, each
// with its stamp, and which of them the run makes a sample file of and which keep their band of
// the old store instead: in "08" every picture that has not changed since the old strip was
// written, by a program and plug-ins no newer than it, in "21" every file that is not selected
// (the user's work); a file selected for "21" is always made again. A file that changes before
// the store is built gets no band.

#include "model/FileEntry.h"
#include "samples/FileStamps.h"
#include "samples/PreviousStore.h"
#include "samples/SampleOperations.h"
#include "samples/SampleStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Whether files of the kind get samples: bitmaps, plug-in pictures and videos (1, 2 and 3).
bool IsSampleKind(std::int16_t kind);

struct RunFile {
    ParsedEntry entry;
    std::int16_t kind = 0; // 1, 2 or 3
    std::string native; // its native path; empty when the listing did not find it
    std::optional<FileStamp> stamp; // at the start of the run
    bool make = false; // the run makes its sample file (a picture here, a video in TAVREN)
    int oldBand = -1; // the band of the old store that it keeps when not made, or -1
};

struct SampleRun {
    std::string folder; // the pane's folder at the start
    std::string storeFolder; // where the sample files go
    StorePaths paths; // the store built
    NativeStorePaths natives; // the same files, resolved before the run writes into the folder
    std::vector<RunFile> files; // the listed files of kinds 1, 2 and 3, in list order
    PreviousStore previous; // the store replaced, when it could be read and agrees with itself
    // The pictures too large for a sample (file names, in list order), which the run's closing
    // question names.
    std::vector<std::string> tooLarge;
};

// The run over the pane's list as the run's selection (SelectForRun) leaves it: `which` files are
// made, and the others of `previous` keep their bands where they may. `paths` is the store built,
// `natives` its files' native paths.
SampleRun StartRun(SampleWork& work, MakeWhich which, const StorePaths& paths,
    const NativeStorePaths& natives, PreviousStore previous);

// The bare names ("CLIP01.AVI") of the videos the run makes, in list order: what TAVREN is
// handed.
std::vector<std::string> RunVideos(const SampleRun& run);
