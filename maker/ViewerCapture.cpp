#include "maker/ViewerCapture.h"

#include "images/CDib.h"
#include "images/SampleReduction.h"
#include "maker/CaptureBox.h"
#include "platform/Bitmap.h"
#include "platform/DosFs.h"
#include "platform/ProgramStart.h"
#include "platform/ScreenCopy.h"
#include "platform/Text.h"
#include "platform/WindowRegistry.h"

#include <chrono>

namespace {

// How long the start waits for the viewer's window to appear.
constexpr std::chrono::milliseconds kAppearWait(5000);

// Where the viewer's window goes: just right of the sample maker's 240-pixel window.
constexpr int kViewerLeft = 240;

bool IsDecodingCaption(std::string_view caption)
{
    return platform::FindChar(caption, '%') != std::string_view::npos
        && platform::FindText(caption, ".JPG") != std::string_view::npos;
}

// The picture as the 8-bit colour-cube picture that is drawn into the sample box: read back at
// its true colours from a bitmap of the display's format, then reduced for the box as KORVA
// reduces a picture (averaged down when larger, no black edge), so that fine patterns do not turn
// into stripes when the box is drawn.
bool ReduceCopy(
    const QImage& pixels, platform::Palette& palette, const platform::Size& box, CDib& reduced)
{
    std::unique_ptr<platform::Bitmap> bitmap
        = platform::Bitmap::Create(pixels.width(), pixels.height(), 1, 32);
    if (!bitmap)
        return false;
    platform::Dc memory;
    memory.SelectPalette(&palette);
    memory.RealizePalette();
    memory.SelectBitmap(bitmap.get());
    memory.DrawImage(
        pixels, 0, 0, pixels.width(), pixels.height(), 0, 0, pixels.width(), pixels.height());
    CDib captured;
    const bool copied = ReadCapture(memory, CaptureDepth::Colours, captured)
        && ReduceForSample(captured, box, reduced);
    memory.SelectBitmap(nullptr);
    return copied;
}

} // namespace

std::optional<platform::PublishedWindow> ViewerCapture::FindViewer(
    std::chrono::milliseconds wait) const
{
    if (instance_ < platform::kFirstInstance)
        return std::nullopt;
    const std::optional<pid_t> process = platform::ProcessOfInstance(instance_);
    if (!process)
        return std::nullopt;
    return platform::FindWindowOfProcess(*process, wait);
}

void ViewerCapture::Start(const std::string& programFolder, const std::string& currentName)
{
    saved_ = false;
    placed_ = false;
    name_ = currentName;
    // The viewer is given the full path: a short name exists only in this program's view of the
    // folder, and the path is turned into the native file the viewer can open.
    const std::string path = platform::FullDosPath(currentName);
    instance_ = platform::StartProgram(
        programFolder + "\\MIRSA.EXE \"" + (path.empty() ? currentName : path) + "\"");
    if (const std::optional<platform::PublishedWindow> viewer = FindViewer(kAppearWait))
        Place(*viewer);
}

void ViewerCapture::Place(const platform::PublishedWindow& viewer)
{
    placed_ = true;
    if (name_.find(".JPG") != std::string::npos)
        platform::SetWindowCaption(viewer.id, name_ + "-(0%)");
    platform::MoveWindow(viewer.id, kViewerLeft, 0);
    platform::ShowWindow(viewer.id, platform::ShowCommand::Show);
}

bool ViewerCapture::ViewerRuns() const
{
    return instance_ >= platform::kFirstInstance
        && platform::ProcessOfInstance(instance_).has_value();
}

ViewerCapture::Answer ViewerCapture::Check(
    platform::Dc& viewDc, const platform::Rect& sampleBox, const std::string& samplePath)
{
    const std::optional<platform::PublishedWindow> viewer
        = FindViewer(std::chrono::milliseconds(0));
    // The viewer shows its window only once it has drawn the picture, which on a loaded machine
    // may be later than the start's wait: while it runs, it is waited for, and a window that
    // appears late is placed first and copied at the next check, once it stands in its place.
    if (!viewer)
        return ViewerRuns() ? Answer::Wait : Answer::Done;
    if (!placed_) {
        Place(*viewer);
        return Answer::Wait;
    }
    const std::string caption = platform::WindowCaption(viewer->id).value_or(viewer->caption);
    if (IsDecodingCaption(caption))
        return Answer::Wait;

    const QImage pixels = platform::CopyClientArea(*viewer);
    platform::CloseWindow(viewer->id);
    std::unique_ptr<platform::Palette> palette = SystemPaletteCopy();
    CDib reduced;
    const platform::Size box { sampleBox.Width(), sampleBox.Height() };
    if (pixels.isNull() || !ReduceCopy(pixels, *palette, box, reduced))
        return Answer::Done;

    platform::Palette* previous = viewDc.SelectPalette(palette.get());
    viewDc.RealizePalette();
    // A picture smaller than the box is stretched to fill it.
    reduced.DrawStretched(viewDc, { sampleBox.left, sampleBox.top }, box);
    viewDc.SelectPalette(previous);
    CDib sample;
    saved_ = CaptureBox(viewDc, *palette, sampleBox, sample) && sample.SnapToCube()
        && sample.CreateAndSave(samplePath);
    return Answer::Done;
}
