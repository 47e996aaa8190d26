#pragma once

// CTavrenView: the sample maker's only window with content. It works through the work list one
// file at a time: a video goes to the media device, whose frames are painted as a 2 x 2 mosaic
// into the sample box on the ticks of timer 2; any other file is shown by the outside picture
// viewer, whose window is copied into the sample box on a tick of timer 1. The sample box is
// then saved as the file's sample in the target folder.
//
// The view composes on a surface of its own, which its painting shows: what the device paints
// into a quadrant stays there whatever repaints the window, and the sample box is copied from it
// on any screen (headless too).

#include "maker/VideoCapture.h"
#include "maker/ViewerCapture.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "platform/Window.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class CTavrenApp;

class CTavrenView : public platform::Window {
    Q_OBJECT
public:
    static constexpr unsigned kViewerTimer = 1;
    static constexpr unsigned kVideoTimer = 2;
    static constexpr int kPlaybackBoxId = 300;
    // The longest dropped name that is kept.
    static constexpr std::size_t kDropNameLength = 100;
    static constexpr platform::ColorRef kLightGrey = platform::Rgb(192, 192, 192);

    // Registers itself with `app`, accepts dropped files and makes the playback box.
    CTavrenView(CTavrenApp& app, QWidget* parent = nullptr);
    ~CTavrenView() override;

    // Goes on to the next element of the work list and starts its capture with its timer; after
    // the last one sets the caption "MAKE END". Names that are not bare file names are passed
    // over without a sample.
    void MakeStep();

    // Makes the sample of one file outside the work list, as the make step does for an element:
    // `currentName` (a DOS path, or a bare name in the current folder) into the DOS path
    // `samplePath`. When the file is done the make step goes on (and finds the list done).
    void MakeOne(std::string currentName, std::string samplePath);

    // The capture steps (the make step and a drop call them).
    void StartVideo();
    // One tick of timer 2; true when the file is done.
    bool VideoTick();
    void StartViewer();
    // One tick of timer 1.
    ViewerCapture::Answer CheckViewer();

    // Whether a file is being made (timer 1 or 2 runs).
    bool Making() const;

    std::size_t MakeIndex() const { return makeIndex_; }
    const std::string& CurrentName() const { return currentName_; }
    const std::string& SamplePath() const { return samplePath_; }
    const std::vector<std::string>& DropList() const { return dropList_; }
    // Whether the last file's sample was written.
    bool SavedSample() const { return savedSample_; }
    VideoCapture& Video() { return video_; }
    platform::Window* PlaybackBox() const { return playbackBox_; }
    // The view's composed picture (its client area).
    const QImage& Surface() const;
    // The context of the composed picture: the view's drawing context.
    platform::Dc& ViewDc() { return surfaceDc_; }

protected:
    void OnPaint(platform::Dc& dc, const platform::Rect& dirty) override;
    void OnTimer(unsigned id) override;
    void OnDropFiles(platform::MemoryHandle drop) override;

private:
    void PaintBackground();
    void FillBoxes();
    void SaveMosaic();
    void StartCurrent();

    CTavrenApp& app_;
    platform::Window* playbackBox_ = nullptr;
    std::unique_ptr<platform::Bitmap> surface_;
    platform::Dc surfaceDc_;
    VideoCapture video_;
    ViewerCapture viewer_;
    std::size_t makeIndex_ = 0;
    std::string currentName_;
    std::string samplePath_;
    std::vector<std::string> dropList_;
    bool savedSample_ = false;
};
