#include "maker/VideoCapture.h"

bool VideoCapture::Start(const std::string& nativePath, QWidget* playbackBox)
{
    headerRead_ = ReadVideoHeader(nativePath, header_);
    frameCounter_ = kNotOpened;
    frameStep_ = 0;
    if (!device_.Open(nativePath))
        return false;
    device_.Show(playbackBox);
    device_.SetDestination({ 0, 0, kQuadrantWidth, kQuadrantHeight });
    // A RIFF file counts by its own header, which gives 0 frames (and step 0) when it cannot be
    // read; other containers have no such header and state their count themselves.
    const std::uint32_t total = headerRead_ == VideoHeaderRead::NoRiff
        ? device_.ContainerFrameCount()
        : header_.totalFrames;
    frameCounter_ = -1;
    frameStep_ = total / 4;
    // The four frames of the mosaic are decoded on threads of their own where their key frames
    // lie far apart; the steps then take them as they are ready.
    if (frameStep_ > 0) {
        const std::int64_t step = frameStep_;
        device_.DecodeAhead({ step, 2 * step, 3 * step, 4 * step });
    }
    device_.Step(frameStep_);
    return true;
}

VideoCapture::Tick VideoCapture::Step(platform::Dc& viewDc)
{
    if (frameCounter_ == kNotOpened)
        return Tick::Unsaved;
    ++frameCounter_;
    if (frameCounter_ > 3) {
        device_.Close();
        return Tick::Done;
    }
    if (!device_.IsOpen())
        return Tick::Painted;
    if (!device_.Paint(viewDc, QuadrantCorner(frameCounter_))) {
        device_.Close();
        return Tick::Painted;
    }
    device_.Step(frameStep_);
    return Tick::Painted;
}

platform::Point VideoCapture::QuadrantCorner(int counter)
{
    return { kSampleBox.left + counter / 2 * kQuadrantWidth,
        kSampleBox.top + counter % 2 * kQuadrantHeight };
}

void VideoCapture::Stop()
{
    device_.Close();
    frameCounter_ = kNotOpened;
}
