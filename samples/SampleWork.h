#pragma once

// SampleWork: what the sample operations act on: a file pane, its sample store and the plug-in
// host window the samples are drawn in (without one, no picture gets a sample in process).

#include <cstdint>
#include <functional>
#include <list>
#include <string_view>

class FilePane;
struct MakerWatch;
// The watches of the sample makers started from both panes, one for each run whose TAVREN works,
// in the order they were started (samples/MakerHandOver.h).
using MakerWatches = std::list<MakerWatch>;
class SampleHostWindow;
class SampleStore;

struct SampleWork {
    FilePane& pane;
    SampleStore& store;
    SampleHostWindow* host = nullptr;
    // Threads that decode ahead: 0 as many as the machine has cores, 1 none (decoding on the
    // user-interface thread between the files).
    unsigned decodeThreads = 0;
    // The watches of the sample makers started from both panes; without them the videos are not
    // handed over and a run ends as if the pane held none.
    MakerWatches* watches = nullptr;
    // The plug-in memory the decodes of the run may hold at once; 0: DecodeAhead's default.
    std::uint64_t decodeBudget = 0;
    // Shows the user which video the sample maker is on ("ﾋﾞﾃﾞｵ 2/5", cp932) while it works, and
    // an empty text when it is done; nothing is shown without it.
    std::function<void(std::string_view text)> showMakerProgress;
};
