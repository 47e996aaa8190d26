#include "maker/CTavrenView.h"

#include "images/BevelFrame.h"
#include "images/CDib.h"
#include "maker/CTavrenApp.h"
#include "maker/CTavrenFrame.h"
#include "maker/CaptureBox.h"
#include "maker/HandOver.h"
#include "maker/SampleNames.h"
#include "platform/DosFs.h"
#include "platform/DropFiles.h"
#include "platform/TickInterval.h"
#include "platform/WindowSystem.h"

namespace {

// The composed picture covers the largest client area the frame gives its view.
constexpr int kSurfaceWidth = 240;
constexpr int kSurfaceHeight = 240;

// The native file of a DOS path or of a bare name in the current folder; empty when no drive
// holds it.
std::string NativeOf(const std::string& name)
{
    return platform::NativeFromDos(name).value_or(std::string());
}

} // namespace

CTavrenView::CTavrenView(CTavrenApp& app, QWidget* parent)
    : Window(parent)
    , app_(app)
    , surface_(platform::Bitmap::Create(kSurfaceWidth, kSurfaceHeight, 1, 32))
{
    surfaceDc_.SelectBitmap(surface_.get());
    DragAcceptFiles(true);
    app_.RegisterView(this);
    playbackBox_ = new platform::Window(this);
    playbackBox_->setObjectName(QString::number(kPlaybackBoxId));
    const platform::Rect& box = VideoCapture::kPlaybackBox;
    playbackBox_->setGeometry(box.left, box.top, box.Width(), box.Height());
    playbackBox_->show();
    PaintBackground();
}

CTavrenView::~CTavrenView()
{
    video_.Stop();
}

void CTavrenView::PaintBackground()
{
    surfaceDc_.FillRect({ 0, 0, kSurfaceWidth, kSurfaceHeight }, platform::Brush(kLightGrey));
    for (const platform::Rect& box : { VideoCapture::kSampleBox, VideoCapture::kPlaybackBox })
        BevelFrame(surfaceDc_, 0, 2, box, "High", "Nothing", "Down", "Out");
    Invalidate();
}

void CTavrenView::FillBoxes()
{
    const platform::Brush grey(kLightGrey);
    surfaceDc_.FillRect(VideoCapture::kSampleBox, grey);
    surfaceDc_.FillRect(VideoCapture::kPlaybackBox, grey);
    Invalidate();
}

void CTavrenView::OnPaint(platform::Dc& dc, const platform::Rect& dirty)
{
    dc.BitBlt(
        dirty.left, dirty.top, dirty.Width(), dirty.Height(), surfaceDc_, dirty.left, dirty.top);
}

const QImage& CTavrenView::Surface() const
{
    return *surfaceDc_.SurfaceImage();
}

void CTavrenView::MakeStep()
{
    const std::vector<std::string>& list = app_.WorkList();
    for (;;) {
        ++makeIndex_;
        if (makeIndex_ >= list.size()) {
            app_.SetCaption("MAKE END");
            return;
        }
        // A name with a folder in it could put its sample outside the target folder; such a
        // name gets no sample.
        if (!IsBareName(list[makeIndex_]))
            continue;
        currentName_ = list[makeIndex_];
        samplePath_ = SamplePathOf(list[0], currentName_);
        StartCurrent();
        return;
    }
}

void CTavrenView::MakeOne(std::string currentName, std::string samplePath)
{
    currentName_ = std::move(currentName);
    samplePath_ = std::move(samplePath);
    StartCurrent();
}

void CTavrenView::StartCurrent()
{
    savedSample_ = false;
    // Wayland keeps no window above the others (xdg-shell has no such request): the frame is
    // raised at each file instead, as far as the compositor lets a program raise its window.
    if (platform::WindowSystemIsWayland())
        window()->raise();
    if (IsVideoName(currentName_)) {
        StartVideo();
        SetTimer(kVideoTimer, platform::TickInterval());
    } else {
        StartViewer();
        SetTimer(kViewerTimer, platform::TickInterval());
    }
}

bool CTavrenView::Making() const
{
    return HasTimer(kViewerTimer) || HasTimer(kVideoTimer);
}

void CTavrenView::StartVideo()
{
    // The sample box starts empty, so that a quadrant the device cannot paint never shows a
    // frame of the file before.
    FillBoxes();
    // The emptied boxes are on the screen before the file is opened, which can take a while.
    UpdateWindow();
    video_.Start(NativeOf(currentName_), playbackBox_);
}

bool CTavrenView::VideoTick()
{
    switch (video_.Step(surfaceDc_)) {
    case VideoCapture::Tick::Painted:
        Invalidate(VideoCapture::kSampleBox);
        return false;
    case VideoCapture::Tick::Done:
        SaveMosaic();
        return true;
    case VideoCapture::Tick::Unsaved:
        break;
    }
    return true;
}

void CTavrenView::SaveMosaic()
{
    TakeFocus();
    std::unique_ptr<platform::Palette> palette = SystemPaletteCopy();
    CDib captured;
    if (!CaptureBox(
            surfaceDc_, *palette, VideoCapture::kSampleBox, captured, CaptureDepth::Colours))
        return;
    CDib reduced;
    savedSample_ = CDib::DitherTo8Bit(captured, reduced) && reduced.CreateAndSave(samplePath_);
}

void CTavrenView::StartViewer()
{
    FillBoxes();
    viewer_.Start(app_.ProgramFolder(), currentName_);
}

ViewerCapture::Answer CTavrenView::CheckViewer()
{
    TakeFocus();
    const ViewerCapture::Answer answer
        = viewer_.Check(surfaceDc_, VideoCapture::kSampleBox, samplePath_);
    savedSample_ = viewer_.Saved();
    Invalidate(VideoCapture::kSampleBox);
    return answer;
}

void CTavrenView::OnTimer(unsigned id)
{
    if (id == kViewerTimer) {
        if (CheckViewer() == ViewerCapture::Answer::Wait)
            return;
        KillTimer(kViewerTimer);
        MakeStep();
    } else if (id == kVideoTimer) {
        if (!VideoTick())
            return;
        KillTimer(kVideoTimer);
        MakeStep();
    }
}

void CTavrenView::OnDropFiles(platform::MemoryHandle drop)
{
    const std::vector<std::string> paths = platform::DropFilePaths(drop);
    platform::ReleaseDrop(drop);
    // A drop while a file is being made would take the device and the sample path from it.
    if (paths.empty() || Making())
        return;
    dropList_.clear();
    for (const std::string& path : paths)
        dropList_.push_back(path.substr(0, kDropNameLength));
    currentName_ = dropList_.front();
    samplePath_ = SamplePathOf({}, currentName_);
    StartVideo();
}
