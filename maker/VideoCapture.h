#pragma once

// VideoCapture: the video path of the sample maker. A video is opened on the media device and
// shown in the playback box at a quarter of its length; then each tick paints the current frame
// into the next quadrant of the sample box and steps on by a quarter, so that the mosaic shows the
// frames at 1/4, 2/4, 3/4 and the end, top left, bottom left, top right, bottom right.

#include "maker/VideoHeader.h"
#include "platform/Dc.h"
#include "platform/MediaDevice.h"

#include <cstdint>
#include <string>

class QWidget;

class VideoCapture {
public:
    // The box the video is shown in and the sample box the mosaic is painted into, in the view.
    static constexpr platform::Rect kPlaybackBox { 40, 10, 115, 55 };
    static constexpr platform::Rect kSampleBox { 40, 70, 190, 160 };
    static constexpr int kQuadrantWidth = 75;
    static constexpr int kQuadrantHeight = 45;

    // The frame counter of a file the device could not open: its next tick ends it unsaved.
    static constexpr int kNotOpened = -2;

    // Reads the file's video header, opens the file on the device, shows it in `playbackBox`
    // scaled into (0, 0, 75, 45) and steps forward by a quarter of its frames (the header's total
    // frames for a RIFF file, the container's count for another container). False, with the
    // frame counter kNotOpened, when the device cannot open the file.
    bool Start(const std::string& nativePath, QWidget* playbackBox);

    enum class Tick { Painted, Done, Unsaved };
    // One tick of timer 2: the next quadrant is painted into the view's context and the device
    // steps on (a failed paint closes the device; the later ticks paint nothing); after the
    // fourth quadrant the device is closed and Done says that the sample box is to be saved.
    // Unsaved ends a file the device could not open.
    Tick Step(platform::Dc& viewDc);

    // The top-left corner of the quadrant for frame counter 0..3.
    static platform::Point QuadrantCorner(int counter);

    // Closes the device (a file is abandoned).
    void Stop();

    const VideoHeader& Header() const { return header_; }
    VideoHeaderRead HeaderRead() const { return headerRead_; }
    std::uint32_t FrameStep() const { return frameStep_; }
    int FrameCounter() const { return frameCounter_; }
    platform::MediaDevice& Device() { return device_; }

private:
    VideoHeader header_;
    VideoHeaderRead headerRead_ = VideoHeaderRead::Broken;
    platform::MediaDevice device_;
    std::uint32_t frameStep_ = 0;
    int frameCounter_ = kNotOpened;
};
