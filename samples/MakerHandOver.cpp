#include "samples/MakerHandOver.h"

#include "model/KorvaEnvironment.h"
#include "panes/FilePane.h"
#include "platform/DosFs.h"
#include "platform/MessageBox.h"
#include "platform/ProgramStart.h"
#include "platform/SharedBlock.h"
#include "platform/Text.h"
#include "platform/TickInterval.h"
#include "platform/WindowRegistry.h"
#include "samples/HandOver.h"
#include "samples/SampleFileNames.h"
#include "samples/SampleStore.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// A shareable block holding `text` and its terminating zero byte, or 0.
platform::MemoryHandle HandOverBlock(const std::string& text)
{
    const platform::MemoryHandle block = platform::AllocateSharedBlock(text.size() + 1);
    if (block == 0)
        return 0;
    std::memcpy(platform::LockBlock(block), text.c_str(), text.size() + 1);
    platform::UnlockBlock(block);
    return block;
}

void ShowProgress(SampleWork& work, std::string_view text)
{
    if (work.showMakerProgress)
        work.showMakerProgress(text);
}

// The pane's watch of `instance`, or none (it has ended meanwhile).
MakerWatches::iterator WatchOf(SampleWork& work, unsigned instance)
{
    return std::find_if(work.watches->begin(), work.watches->end(), [&](const MakerWatch& watch) {
        return watch.pane == &work.pane && watch.instance == instance;
    });
}

// The pane's latest watch, or none.
const MakerWatch* LatestWatch(const SampleWork& work)
{
    const MakerWatch* latest = nullptr;
    for (const MakerWatch& watch : *work.watches) {
        if (watch.pane == &work.pane)
            latest = &watch;
    }
    return latest;
}

// Shows how far the pane's latest TAVREN is, or nothing when none works; the timer stops with the
// pane's last watch.
void ShowWatches(SampleWork& work)
{
    const MakerWatch* latest = LatestWatch(work);
    if (!latest)
        work.pane.KillTimer(kMakerWatchTimer);
    ShowProgress(work, latest ? MakerProgress(*latest) : std::string());
}

// Ends a watch: the hand-over block goes. TAVREN has taken its copy by now or has ended, so
// nobody reads the block any more; left standing, its shared object would outlive both programs.
void EndWatch(SampleWork& work, MakerWatches::iterator watch)
{
    if (watch->block != 0)
        platform::FreeBlock(watch->block);
    work.watches->erase(watch);
    ShowWatches(work);
}

// Whether two DOS paths name one folder: the same native folder, or the same text where either
// cannot be resolved.
bool SameFolder(const std::string& first, const std::string& second)
{
    const std::optional<std::string> firstNative = platform::NativeFromDos(first);
    const std::optional<std::string> secondNative = platform::NativeFromDos(second);
    if (firstNative && secondNative)
        return *firstNative == *secondNative;
    return first == second;
}

// A TAVREN still makes the samples of the folder.
void TellMakerWorks(const std::string& folder)
{
    platform::MessageBox(
        platform::Cp932FromUtf8("TAVRENがこのフォルダーのサンプルを作成しています。\n")
            + platform::LongDosPath(folder)
            + platform::Cp932FromUtf8("\n終わってから、もう一度選んでください。"),
        {}, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

// Shared memory (/dev/shm) is missing or full, or the user may not write there.
void TellNoHandOver()
{
    platform::MessageBox(
        platform::Cp932FromUtf8("共有メモリ（/dev/shm）が使えないため、動画をTAVRENに渡せません。\n"
                                "動画のサンプルは作成されません。"),
        {}, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

// The sample folder cannot be named without a blank (it cannot be resolved).
void TellFolderWithBlank(const std::string& folder)
{
    platform::MessageBox(platform::Cp932FromUtf8("空白を含むフォルダーはTAVRENに渡せません。\n")
            + folder + platform::Cp932FromUtf8("\n動画のサンプルは作成されません。"),
        {}, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

// One tick of the watch of `instance`, if the pane has it still.
void CheckWatch(SampleWork& work, unsigned instance)
{
    FilePane& pane = work.pane;
    const MakerWatches::iterator watch = WatchOf(work, instance);
    if (watch == work.watches->end())
        return;
    const std::optional<platform::PublishedWindow> window
        = platform::FindWindowOfInstance(instance);
    if (!window) {
        // A TAVREN that runs but has not shown its window yet is still starting.
        if (!watch->windowSeen && platform::ProcessOfInstance(instance))
            return;
        EndWatch(work, watch);
        return;
    }
    watch->windowSeen = true;
    if (platform::FindText(window->caption, kMakeEndCaption) == std::string::npos)
        return;
    const std::unique_ptr<SampleRun> run = std::move(watch->run);
    EndWatch(work, watch);
    platform::CloseWindow(window->id);
    pane.Refresh();
    pane.SetDisplayMode(0);
    if (run)
        FinishMaking(work, *run);
}

} // namespace

std::vector<std::optional<std::filesystem::file_time_type>> SampleTimes(
    const std::string& target, const std::vector<std::string>& names)
{
    const SampleFileNames samples(target);
    std::vector<std::optional<std::filesystem::file_time_type>> times;
    for (const std::string& name : names) {
        std::error_code error;
        const std::string native
            = samples.Native(name.substr(0, platform::FindLastChar(name, '.')));
        const auto written = std::filesystem::last_write_time(native, error);
        times.push_back(native.empty() || error ? std::nullopt : std::optional(written));
    }
    return times;
}

std::string MakerProgress(const MakerWatch& watch)
{
    if (watch.names.empty())
        return {};
    // TAVREN works through the list in order. A sample file counts once it was written after the
    // start: it is new, or newer than it was then (an old one, or a picture's of the same name,
    // was there before).
    const auto times = SampleTimes(watch.target, watch.names);
    std::size_t done = 0;
    while (done < times.size() && times[done]
        && (done >= watch.before.size() || times[done] != watch.before[done]))
        ++done;
    const std::size_t current = std::min(done + 1, watch.names.size());
    return platform::Cp932FromUtf8("ﾋﾞﾃﾞｵ ") + std::to_string(current) + "/"
        + std::to_string(watch.names.size());
}

std::optional<std::string> HandOverFolder(const std::string& folder)
{
    if (platform::FindChar(folder, ' ') == std::string::npos)
        return folder;
    // A short name holds no blank: the folder's 8.3 path names the same folder.
    const std::optional<std::string> native = platform::NativeFromDos(folder);
    std::optional<std::string> alias = native ? platform::DosFromNative(*native) : std::nullopt;
    if (!alias || platform::FindChar(*alias, ' ') != std::string::npos)
        return std::nullopt;
    return alias;
}

std::string HandOverList(std::string_view targetFolder, const std::vector<std::string>& names)
{
    std::string list(targetFolder);
    for (const std::string& name : names)
        list += " " + name;
    return list;
}

std::string MakerCommandLine(std::string_view programFolder, platform::MemoryHandle block)
{
    return std::string(programFolder) + "\\TAVREN.EXE "
        + std::to_string(static_cast<std::int16_t>(block));
}

bool MakerWorksOnFolder(SampleWork& work)
{
    if (!work.watches)
        return false;
    const std::string storeFolder = work.store.StoreFolder();
    for (const MakerWatch& watch : *work.watches) {
        if (watch.run && SameFolder(watch.run->storeFolder, storeFolder)) {
            TellMakerWorks(work.store.Folder());
            return true;
        }
    }
    return false;
}

void StartMaker(SampleWork& work, std::unique_ptr<SampleRun> run)
{
    FilePane& pane = work.pane;
    const std::vector<std::string> names = RunVideos(*run);
    if (names.empty() || !work.watches) {
        KeepVideoBands(*run);
        FinishMaking(work, *run);
        return;
    }
    // TAVREN splits the list at blanks, so a target folder with a blank in it (a CD sample
    // folder "H:\MY SAMPLES") goes by its 8.3 path.
    const std::optional<std::string> target = HandOverFolder(run->storeFolder);
    if (!target) {
        TellFolderWithBlank(run->storeFolder);
        KeepVideoBands(*run);
        FinishMaking(work, *run);
        return;
    }
    const platform::MemoryHandle block = HandOverBlock(HandOverList(*target, names));
    if (block == 0) {
        // Without shared memory TAVREN cannot be handed anything: the run ends with the
        // pictures, and the videos keep what samples they had.
        TellNoHandOver();
        KeepVideoBands(*run);
        FinishMaking(work, *run);
        return;
    }
    // TAVREN looks the bare names up in its current folder: the run's own folder (in CD mode
    // the folder on the disc), never the folder that the other pane opened last.
    const std::string folder = platform::NativeFromDos(run->folder).value_or(std::string());
    const unsigned instance = platform::StartProgram(
        MakerCommandLine(pane.Environment().ProgramFolder(), block), folder);
    if (instance < platform::kFirstInstance) {
        platform::FreeBlock(block);
        return;
    }
    // Another run's watch stays as it is: that TAVREN works on another folder.
    MakerWatch& watch = work.watches->emplace_back();
    watch.pane = &pane;
    watch.instance = instance;
    watch.block = block;
    watch.run = std::move(run);
    watch.target = *target;
    watch.names = names;
    watch.before = SampleTimes(watch.target, names);
    ShowProgress(work, MakerProgress(watch));
    if (!pane.HasTimer(kMakerWatchTimer))
        pane.SetTimer(kMakerWatchTimer, platform::TickInterval());
}

void CheckMaker(SampleWork& work)
{
    if (!work.watches) {
        work.pane.KillTimer(kMakerWatchTimer);
        return;
    }
    // The instances are taken first: a run that ends asks its question, and the ticks that come
    // meanwhile may end other watches of the list.
    std::vector<unsigned> instances;
    for (const MakerWatch& watch : *work.watches) {
        if (watch.pane == &work.pane)
            instances.push_back(watch.instance);
    }
    for (const unsigned instance : instances)
        CheckWatch(work, instance);
    ShowWatches(work);
}
