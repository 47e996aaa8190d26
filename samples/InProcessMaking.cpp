#include "samples/InProcessMaking.h"

#include "images/BevelFrame.h"
#include "images/CDib.h"
#include "model/FileEntry.h"
#include "model/FileKind.h"
#include "model/FitPath.h"
#include "model/KorvaEnvironment.h"
#include "panes/FilePane.h"
#include "platform/Bitmap.h"
#include "platform/Dialog.h"
#include "platform/DosFs.h"
#include "samples/DecodeAhead.h"
#include "samples/PreviousStore.h"
#include "samples/SampleHostWindow.h"
#include "samples/SampleStore.h"
#include "samples/SampleSurface.h"
#include "samples/SampleWork.h"

#include <cstdio>
#include <map>

namespace {

using platform::Dc;
using platform::Rect;

// How the sample of one file comes about.
enum class Source { Bitmap, Plugin, PreviousBand };

struct SampleJob {
    int item = -1;
    Source source = Source::Bitmap;
    ParsedEntry entry;
    std::string sourcePath; // DOS
    std::string samplePath; // DOS
    int decodeIndex = -1; // its job in DecodeAhead, for a plug-in picture that is decoded
};

// The selected files of kinds 1 and 2, in list order, and how each gets its sample.
std::vector<SampleJob> CollectJobs(
    SampleWork& work, const PreviousStore* previous, std::vector<DecodeJob>& decodeJobs)
{
    OwnerDrawList& list = work.pane.FileList();
    const std::string& folder = work.store.Folder();
    std::vector<SampleJob> jobs;
    std::map<std::string, int> baseCount;
    for (int item = 0; item < list.GetCount(); ++item) {
        if (list.GetSel(item) != 1)
            continue;
        SampleJob job;
        job.entry = ParseEntry(list.GetText(item));
        const std::int16_t kind = FileKind(job.entry.extension);
        if (job.entry.kind != EntryKind::File || (kind != kKindBitmap && kind != kKindPicture))
            continue;
        job.item = item;
        job.source = kind == kKindBitmap ? Source::Bitmap : Source::Plugin;
        job.sourcePath = folder + "\\" + job.entry.FileName();
        job.samplePath = work.store.SampleFilePath(job.entry.name);
        ++baseCount[job.entry.name];
        jobs.push_back(std::move(job));
    }

    const std::map<std::string, FolderFile> files = FolderFiles(folder);
    for (SampleJob& job : jobs) {
        const auto file = files.find(job.entry.FileName());
        // A base name that two of the files share names one sample file, which the one made
        // last fills; its old band may be the other's, so such files are always made again.
        if (previous && file != files.end() && baseCount[job.entry.name] == 1
            && previous->HasBand(job.entry.name, file->second.modified)) {
            job.source = Source::PreviousBand;
        } else if (job.source == Source::Plugin && file != files.end()
            && work.host->HasDecoder(job.entry.extension)) {
            job.decodeIndex = static_cast<int>(decodeJobs.size());
            decodeJobs.push_back({ job.entry.extension, file->second.nativePath });
        }
    }
    return jobs;
}

// One sample drawn, captured and saved in the host window's picture frame.
class SampleDrawing {
public:
    SampleDrawing(SampleWork& work, const PreviousStore* previous, DecodeAhead& decoded)
        : work_(work)
        , previous_(previous)
        , decoded_(decoded)
        , frame_(work.host->PictureFrame())
        , surface_(work.host->Window(), work.pane.Environment().Colour(ColourRole::Background))
    {
        CDib cube;
        if (cube.InitCubePicture(1, 1))
            cubePalette_ = cube.CreateDevicePalette();
    }

    void Make(const SampleJob& job, int k, int total)
    {
        Dc& dc = surface_.Dc();
        PrepareContext(dc);
        BevelFrame(dc, 0, 2, frame_, "High", "Nothing", "Down", "Out");
        char counts[32];
        std::snprintf(counts, sizeof counts, "%04d/%04d", k, total);
        dc.TextOut(10, 150, std::string(counts) + "   " + FitPath(job.sourcePath, 30));
        switch (job.source) {
        case Source::Bitmap:
            MakeOfBitmap(job);
            break;
        case Source::Plugin:
            MakeOfPlugin(job);
            break;
        case Source::PreviousBand:
            MakeOfPreviousBand(job);
            break;
        }
        surface_.Show();
    }

private:
    void PrepareContext(Dc& dc)
    {
        const KorvaEnvironment& environment = work_.pane.Environment();
        dc.SelectFont(&environment.FileFont());
        dc.SetBkMode(platform::BackgroundMode::Opaque);
        dc.SetTextColor(environment.Colour(ColourRole::Text));
        dc.SetBkColor(environment.Colour(ColourRole::Background));
        if (cubePalette_) {
            dc.SelectPalette(cubePalette_.get());
            dc.RealizePalette();
        }
    }

    platform::Point Corner() const { return { frame_.left, frame_.top }; }
    platform::Size FrameSize() const { return { frame_.Width(), frame_.Height() }; }

    void MakeOfBitmap(const SampleJob& job)
    {
        CDib picture;
        CDib reduced;
        if (!picture.OpenAndLoad(job.sourcePath) || !CDib::DitherTo8Bit(picture, reduced))
            return;
        reduced.DrawStretched(surface_.Dc(), Corner(), FrameSize());
        CaptureAndSave(job);
    }

    void MakeOfPlugin(const SampleJob& job)
    {
        const std::unique_ptr<CDib> reduced = job.decodeIndex >= 0
            ? decoded_.Take(static_cast<std::size_t>(job.decodeIndex))
            : nullptr;
        if (!reduced)
            return;
        Dc& dc = surface_.Dc();
        if (reduced->Width() <= frame_.Width() && reduced->Height() <= frame_.Height()) {
            dc.FillRect(frame_, platform::Brush(dc.BkColor()));
            reduced->DrawAt(dc, Corner());
        } else {
            reduced->DrawStretched(dc, Corner(), FrameSize());
        }
        CaptureAndSave(job);
    }

    // The old band is what capturing the sample again would give; it is shown and saved as it
    // is.
    void MakeOfPreviousBand(const SampleJob& job)
    {
        CDib band;
        if (!previous_ || !previous_->TakeBand(job.entry.name, band))
            return;
        band.DrawAt(surface_.Dc(), Corner());
        if (!job.samplePath.empty())
            band.CreateAndSave(job.samplePath);
    }

    // Copies the frame into a 150 x 90 bitmap through a memory context with the cube palette
    // realised, reads it back at 8 bits, snaps it to the cube and saves it.
    void CaptureAndSave(const SampleJob& job)
    {
        if (job.samplePath.empty())
            return;
        Dc memory;
        if (cubePalette_) {
            memory.SelectPalette(cubePalette_.get());
            memory.RealizePalette();
        }
        std::unique_ptr<platform::Bitmap> bitmap
            = platform::Bitmap::CreateCompatible(surface_.Dc(), frame_.Width(), frame_.Height());
        if (!bitmap)
            return;
        memory.SelectBitmap(bitmap.get());
        memory.BitBlt(
            0, 0, frame_.Width(), frame_.Height(), surface_.Dc(), frame_.left, frame_.top);
        CDib sample;
        const bool captured = sample.FromDeviceBitmap(memory, 8) && sample.Length() > 0;
        memory.SelectBitmap(nullptr);
        if (captured && sample.SnapToCube())
            sample.CreateAndSave(job.samplePath);
    }

    SampleWork& work_;
    const PreviousStore* previous_;
    DecodeAhead& decoded_;
    Rect frame_;
    SampleSurface surface_;
    std::unique_ptr<platform::Palette> cubePalette_;
};

} // namespace

void MakeInProcess(SampleWork& work, const PreviousStore* previous)
{
    if (!work.host)
        return;
    std::vector<DecodeJob> decodeJobs;
    const std::vector<SampleJob> jobs = CollectJobs(work, previous, decodeJobs);
    const int total = static_cast<int>(jobs.size());
    if (total == 0)
        return;
    const platform::Rect frame = work.host->PictureFrame();
    DecodeAhead decoded(
        *work.host, std::move(decodeJobs), { frame.Width(), frame.Height() }, work.decodeThreads);

    KorvaEnvironment& environment = work.pane.Environment();
    environment.SetDialogOpen(true);
    work.host->ShowForRun();
    SampleDrawing drawing(work, previous, decoded);
    OwnerDrawList& list = work.pane.FileList();
    std::size_t next = 0;
    int k = 0;
    for (int item = 0; item < list.GetCount(); ++item) {
        platform::LetMessagesThrough();
        if (work.host->CancelFlag()) {
            work.host->ClearCancelFlag();
            work.host->HideAfterRun();
            environment.SetDialogOpen(false);
            return;
        }
        if (next < jobs.size() && jobs[next].item == item)
            drawing.Make(jobs[next++], ++k, total);
    }
    work.host->HideAfterRun();
    environment.SetDialogOpen(false);
}
