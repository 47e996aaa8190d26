#include "samples/InProcessMaking.h"

#include "images/BevelFrame.h"
#include "images/CDib.h"
#include "images/SampleReduction.h"
#include "model/CloseGuards.h"
#include "model/FileEntry.h"
#include "model/FileKind.h"
#include "model/FitPath.h"
#include "model/KorvaEnvironment.h"
#include "panes/FilePane.h"
#include "platform/Bitmap.h"
#include "platform/Dialog.h"
#include "platform/DosFs.h"
#include "platform/Text.h"
#include "samples/DecodeAhead.h"
#include "samples/SampleFileNames.h"
#include "samples/SampleHostWindow.h"
#include "samples/SampleRun.h"
#include "samples/SampleStore.h"
#include "samples/SampleSurface.h"
#include "samples/SampleWork.h"

#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

using platform::Dc;
using platform::Rect;

// How the sample of one file comes about.
enum class Source { Bitmap, Plugin };

struct SampleJob {
    Source source = Source::Bitmap;
    std::string sourcePath; // DOS, as the progress line shows it
    std::string nativeSource; // the file read
    std::string samplePath; // native
    int decodeIndex = -1; // its job in DecodeAhead, for a plug-in picture that is decoded
};

// The pictures that the run makes, in list order.
std::vector<SampleJob> CollectJobs(
    SampleWork& work, const SampleRun& run, std::vector<DecodeJob>& decodeJobs)
{
    // The store folder is listed only for a run that makes a picture.
    std::optional<SampleFileNames> sampleFiles;
    std::vector<SampleJob> jobs;
    for (const RunFile& file : run.files) {
        if (!file.make || (file.kind != kKindBitmap && file.kind != kKindPicture))
            continue;
        if (!sampleFiles)
            sampleFiles.emplace(run.storeFolder);
        SampleJob job;
        job.source = file.kind == kKindBitmap ? Source::Bitmap : Source::Plugin;
        job.sourcePath = run.folder + "\\" + file.entry.FileName();
        job.nativeSource = file.native;
        job.samplePath = sampleFiles->Native(file.entry.name);
        if (job.source == Source::Plugin && work.host->HasDecoder(file.entry.extension)) {
            job.decodeIndex = static_cast<int>(decodeJobs.size());
            decodeJobs.push_back({ file.entry.extension, job.nativeSource });
        }
        jobs.push_back(std::move(job));
    }
    return jobs;
}

// Writes a sample file: created or truncated and written in one go. A sample file lives only until
// the store is built, so it is not flushed to the disk and renamed into place as the store's files
// are; a run of 2,000 files would otherwise wait for the disk 2,000 times. A failing write shows
// CDib's write error; a file that cannot be created shows nothing. A link under the sample's name
// is never written through: whoever put it there would have the sample overwrite the file it
// names, anywhere.
bool SaveSampleFile(CDib& sample, const std::string& nativePath)
{
    const int fd
        = ::open(nativePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    const bool saved = sample.SaveToFile(file);
    return std::fclose(file) == 0 && saved;
}

// One sample drawn, captured and saved in the host window's picture frame.
class SampleDrawing {
public:
    SampleDrawing(SampleHostWindow& host, const KorvaEnvironment& environment, DecodeAhead& decoded)
        : environment_(environment)
        , decoded_(decoded)
        , frame_(host.PictureFrame())
        , surface_(host.Window(), environment.Colour(ColourRole::Background))
    {
        CDib cube;
        if (cube.InitCubePicture(1, 1))
            cubePalette_ = cube.CreateDevicePalette();
    }

    // Draws the sample of the job as file k of `total` and saves it to its sample file, or with
    // `kept` given, keeps it there instead. True when the sample was made (and saved).
    bool Make(const SampleJob& job, int k, int total, CDib* kept = nullptr)
    {
        Dc& dc = surface_.Dc();
        PrepareContext(dc);
        BevelFrame(dc, 0, 2, frame_, "High", "Nothing", "Down", "Out");
        char counts[32];
        std::snprintf(counts, sizeof counts, "%04d/%04d", k, total);
        dc.TextOut(10, 150, std::string(counts) + "   " + FitPath(job.sourcePath, 30));
        // The frame and the line show while the picture is decoded.
        surface_.Show();
        CDib made;
        CDib& sample = kept ? *kept : made;
        bool done = false;
        switch (job.source) {
        case Source::Bitmap:
            done = DrawBitmap(job) && Capture(sample);
            break;
        case Source::Plugin:
            done = DrawPlugin(job) && Capture(sample);
            break;
        }
        surface_.Show();
        if (!done || kept)
            return done;
        return !job.samplePath.empty() && SaveSampleFile(sample, job.samplePath);
    }

    // The files whose pictures were too large for a sample, in the order they were made.
    const std::vector<std::string>& TooLarge() const { return tooLarge_; }

private:
    void PrepareContext(Dc& dc)
    {
        dc.SelectFont(&environment_.FileFont());
        dc.SetBkMode(platform::BackgroundMode::Opaque);
        dc.SetTextColor(environment_.Colour(ColourRole::Text));
        dc.SetBkColor(environment_.Colour(ColourRole::Background));
        if (cubePalette_) {
            dc.SelectPalette(cubePalette_.get());
            dc.RealizePalette();
        }
    }

    platform::Point Corner() const { return { frame_.left, frame_.top }; }
    platform::Size FrameSize() const { return { frame_.Width(), frame_.Height() }; }

    bool DrawBitmap(const SampleJob& job)
    {
        CDib picture;
        CDib reduced;
        if (!picture.LoadFromNativePath(job.nativeSource)
            || !ReduceForSample(picture, FrameSize(), reduced))
            return false;
        return reduced.DrawStretched(surface_.Dc(), Corner(), FrameSize());
    }

    bool DrawPlugin(const SampleJob& job)
    {
        DecodedSample decoded;
        if (job.decodeIndex >= 0)
            decoded = decoded_.Take(static_cast<std::size_t>(job.decodeIndex));
        if (decoded.outcome == SampleDecode::TooLarge)
            tooLarge_.push_back(
                job.sourcePath.substr(platform::FindLastChar(job.sourcePath, '\\') + 1));
        const std::unique_ptr<CDib>& reduced = decoded.picture;
        if (!reduced)
            return false;
        // The host reduced a larger picture to the frame's size: it fills the frame; a smaller
        // one is shown at its own size on the background.
        Dc& dc = surface_.Dc();
        dc.FillRect(frame_, platform::Brush(dc.BkColor()));
        return reduced->DrawAt(dc, Corner());
    }

    // Copies the frame into a 150 x 90 bitmap through a memory context with the cube palette
    // realised, reads it back at 8 bits and snaps it to the cube.
    bool Capture(CDib& sample)
    {
        Dc memory;
        if (cubePalette_) {
            memory.SelectPalette(cubePalette_.get());
            memory.RealizePalette();
        }
        std::unique_ptr<platform::Bitmap> bitmap
            = platform::Bitmap::CreateCompatible(surface_.Dc(), frame_.Width(), frame_.Height());
        if (!bitmap)
            return false;
        memory.SelectBitmap(bitmap.get());
        memory.BitBlt(
            0, 0, frame_.Width(), frame_.Height(), surface_.Dc(), frame_.left, frame_.top);
        const bool captured = sample.FromDeviceBitmap(memory, 8) && sample.Length() > 0;
        memory.SelectBitmap(nullptr);
        return captured && sample.SnapToCube();
    }

    const KorvaEnvironment& environment_;
    DecodeAhead& decoded_;
    std::vector<std::string> tooLarge_;
    Rect frame_;
    SampleSurface surface_;
    std::unique_ptr<platform::Palette> cubePalette_;
};

} // namespace

std::vector<std::string> MakeInProcess(SampleWork& work, const SampleRun& run)
{
    if (!work.host)
        return {};
    std::vector<DecodeJob> decodeJobs;
    const std::vector<SampleJob> jobs = CollectJobs(work, run, decodeJobs);
    const int total = static_cast<int>(jobs.size());
    if (total == 0)
        return {};
    const platform::Rect frame = work.host->PictureFrame();
    DecodeAhead decoded(*work.host, std::move(decodeJobs), { frame.Width(), frame.Height() },
        work.decodeThreads, work.decodeBudget ? work.decodeBudget : kDefaultDecodeBudget);

    KorvaEnvironment& environment = work.pane.Environment();
    // The run holds the main window open: closing it would pull the pane from under the run.
    const ScopedCloseGuard guard(environment.GetCloseGuards(), [] { return false; });
    const ScopedDialogOpen open(environment);
    work.host->ShowForRun();
    SampleDrawing drawing(*work.host, environment, decoded);
    int k = 0;
    for (const SampleJob& job : jobs) {
        platform::LetMessagesThrough();
        if (work.host->CancelFlag()) {
            work.host->ClearCancelFlag();
            break;
        }
        drawing.Make(job, ++k, total);
    }
    work.host->HideAfterRun();
    return drawing.TooLarge();
}

bool MakeOneSample(SampleHostWindow& host, const KorvaEnvironment& environment,
    const std::string& source, CDib& sample, bool* tooLarge)
{
    SampleJob job;
    const std::size_t slash = platform::FindLastChar(source, '\\');
    const std::string name = source.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::size_t dot = platform::FindLastChar(name, '.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    const std::int16_t kind = FileKindOfFile(source);
    if (kind != kKindBitmap && kind != kKindPicture)
        return false;
    job.source = kind == kKindBitmap ? Source::Bitmap : Source::Plugin;
    job.sourcePath = source;
    job.nativeSource = platform::NativeFromDos(source).value_or(std::string());
    std::vector<DecodeJob> decodeJobs;
    if (job.source == Source::Plugin && host.HasDecoder(extension)) {
        job.decodeIndex = 0;
        decodeJobs.push_back({ extension, job.nativeSource });
    }
    const platform::Rect frame = host.PictureFrame();
    DecodeAhead decoded(host, std::move(decodeJobs), { frame.Width(), frame.Height() }, 1);
    host.ShowForRun();
    bool made = false;
    {
        SampleDrawing drawing(host, environment, decoded);
        made = drawing.Make(job, 1, 1, &sample);
        if (tooLarge)
            *tooLarge = !drawing.TooLarge().empty();
    }
    host.HideAfterRun();
    return made;
}
