#pragma once

// MediaDevice: the digital-video device ("avivideo") over FFmpeg. A video file is opened on it,
// shown into a window's box, stepped forward by frames, and its current frame painted into a
// context; then it is closed.
//
// Frames are numbered from 0, the first frame that decodes, in the order they are shown.
// Stepping is frame-accurate: the device seeks to the key frame at or before the wanted frame
// when that is ahead of the current one, flushes the decoder and decodes forward, counting the
// frames it gets. Where the container indexes every frame (AVI, MP4, MOV), a key frame's number
// is its place in that index plus the frames that follow it in the file but are shown before it
// (the B-frames of an open group of pictures, found by their presentation times, or in AVI,
// whose packets carry none, by their picture type), and the frames after it are counted as they
// come out of the decoder. Other containers (Matroska, MPEG, WMV) index key frames only; their
// frames are numbered by their presentation time at the stream's frame rate. Stepping past the
// end stays on the last frame that decodes. The frames that no frame refers to (the B-frames of
// MPEG-1, MPEG-2 and MPEG-4 part 2, the unreferenced pictures of H.264 in MP4 and MOV) are
// counted without being decoded when they are shown well before the frame stepped to.

#include "platform/Dc.h"

#include <QImage>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace platform {

class MediaDevice {
public:
    MediaDevice();
    ~MediaDevice();
    MediaDevice(const MediaDevice&) = delete;
    MediaDevice& operator=(const MediaDevice&) = delete;

    // Opens the file at the native path and decodes its first frame, which becomes the current
    // one. False, with the device closed, when the file holds no video stream that decodes (a
    // missing file, one that is no video, one whose frames all fail).
    bool Open(const std::string& nativePath);
    // Closes the file and stops showing into the window. Closing a closed device does nothing.
    void Close();
    bool IsOpen() const;

    // The number of frames the container states for the video stream, else its duration at its
    // frame rate; 0 when it tells neither (or the device is closed).
    std::uint32_t ContainerFrameCount() const;

    // Shows the current frame in `window` (nullptr stops): the window's client area paints the
    // frame into the destination rectangle each time it is painted, and is repainted whenever
    // the frame changes. The window must outlive the showing (Close or Show(nullptr) ends it).
    void Show(QWidget* window);
    // The rectangle the frame is scaled into, in the coordinates of the window or context it is
    // painted into. Until it is set, the frame's own size at (0, 0).
    void SetDestination(const Rect& destination);
    Rect Destination() const;

    // Steps forward by `frames` frames (0 stays). Past the end, the last frame that decodes
    // stays current. False when the device is closed.
    bool Step(std::uint32_t frames);
    // Decodes the frames numbered `frames` ahead on threads of their own, where the file's index
    // tells its key frames and that saves much decoding: each run of the frames that one seek
    // reaches gets a decoder of its own, which decodes from the key frame before the run's first
    // frame; the long runs' decoders share the machine's cores as frame threads. A Step that lands
    // on one of them waits for it and takes it: the very frame that stepping would have decoded.
    // Does nothing when the device is closed; Close, Open and the next DecodeAhead drop what was
    // not taken.
    void DecodeAhead(std::vector<std::int64_t> frames);

    // The number of the current frame; -1 when the device is closed.
    std::int64_t Position() const;

    // Paints the current frame scaled into the destination rectangle moved by `origin` (the
    // context's origin at the caller's corner). False, painting nothing, when the device is
    // closed.
    bool Paint(Dc& dc, Point origin = {});

    // The current frame scaled to the destination's size (a null image when the device is
    // closed).
    const QImage& Picture();

private:
    struct Decoder;
    struct Ahead;
    class WindowPainter;
    std::string path_;
    std::unique_ptr<Decoder> decoder_;
    std::unique_ptr<Ahead> ahead_;
    std::unique_ptr<WindowPainter> painter_;
    QWidget* window_ = nullptr;
    bool hasDestination_ = false;
    Rect destination_;
    QImage picture_; // the current frame at the destination's size, made when first asked for
    bool pictureStale_ = true;

    void FrameChanged();
};

} // namespace platform
