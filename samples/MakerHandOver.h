#pragma once

// MakerHandOver: KORVA's side of the hand-over to the sample maker TAVREN. StartMaker puts the
// target folder and the bare names of the pane's videos into a shareable block and starts
// "<program folder>\TAVREN.EXE <handle>" in the pane's own folder, where TAVREN looks the bare
// names up; timer 3 of the pane then watches TAVREN's window, and CheckMaker, on each tick,
// closes it once its caption says "MAKE END" and ends the run with FinishMaking. Each run keeps a
// watch of its own until its TAVREN is done, so that a run started while another's TAVREN works
// (in the same pane on another folder, or in the other pane) loses nothing of the first; a run
// or discard on a folder whose samples a TAVREN is still making is refused (MakerWorksOnFolder).

#include "platform/MemoryBlock.h"
#include "samples/SampleOperations.h"
#include "samples/SampleRun.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FilePane;

// The watch of one started TAVREN.
struct MakerWatch {
    const FilePane* pane = nullptr; // whose timer 3 looks at it
    unsigned instance = 0; // what starting TAVREN returned (32 or more when it started)
    platform::MemoryHandle block = 0; // the hand-over block, freed when the watch ends
    bool windowSeen = false; // whether TAVREN's window has been found once
    std::unique_ptr<SampleRun> run; // what the store is built of when TAVREN is done
    // What TAVREN was handed, to tell how far it is: the target folder, the bare names, and the
    // time of each name's sample file when it was started (none for a file not there).
    std::string target;
    std::vector<std::string> names;
    std::vector<std::optional<std::filesystem::file_time_type>> before;
};

// The caption by which TAVREN says that it has worked through the whole list.
inline constexpr std::string_view kMakeEndCaption = "MAKE END";

// The target folder as the hand-over list names it: without a blank, since TAVREN splits the list
// at blanks: the folder itself, or its 8.3 path when it holds a blank; nothing when it holds a
// blank and cannot be resolved.
std::optional<std::string> HandOverFolder(const std::string& folder);

// The hand-over list: the target folder, then a blank and a bare name for each file.
std::string HandOverList(std::string_view targetFolder, const std::vector<std::string>& names);

// TAVREN's command line: the program folder, "\TAVREN.EXE", a blank and the block's handle as
// the signed 16-bit number that the old platform printed (a handle above 32767 is negative).
std::string MakerCommandLine(std::string_view programFolder, platform::MemoryHandle block);

// The modification times of the names' sample files in the target folder (none where there is
// no file).
std::vector<std::optional<std::filesystem::file_time_type>> SampleTimes(
    const std::string& target, const std::vector<std::string>& names);

// Which video of how many TAVREN is on, as the user is shown it: "ﾋﾞﾃﾞｵ k/n" (cp932), k the
// first handed video whose sample file TAVREN has not written since it was started (n when all
// are written); empty when the watch hands nothing.
std::string MakerProgress(const MakerWatch& watch);

// Whether a TAVREN started from either pane still makes samples into the store folder of the
// pane's folder; if so the user is told (with the folder), and the run or discard asked for is
// not done: it would write, take or delete the same sample files and store as the working run.
bool MakerWorksOnFolder(SampleWork& work);

// Hands the videos of the run to TAVREN and arms timer 3 of the pane, a new watch keeping the run;
// without videos the run ends at once with FinishMaking. Without watches (the headless tool), or
// when the target folder cannot be named without a blank or there is no shared memory for the
// hand-over (both said in a message), the run ends at once as well, the videos keeping the bands
// they had (KeepVideoBands). When TAVREN cannot be started nothing is shown, no timer runs and
// the sample files made so far stay.
void StartMaker(SampleWork& work, std::unique_ptr<SampleRun> run);

// Timer 3 of the pane: looks for the window of each TAVREN the pane started. A TAVREN that has
// ended (or was closed by the user) ends its watch without building anything; its caption
// "MAKE END" ends it with the close request, a redisplay of the pane in the first picture mode and
// FinishMaking of the run, which builds the store of the folder the run was started in, wherever
// the pane has gone. The timer stops with the pane's last watch.
void CheckMaker(SampleWork& work);
