#pragma once

// Video files made by code for the tests and benchmarks: every frame is drawn by a function of
// its number, encoded with libavcodec and written with libavformat, so that a test knows which
// frame shows which picture. The container follows the file's extension (".AVI", ".MP4", ...).

#include <QColor>
#include <QImage>
#include <functional>
#include <string>

enum class VideoCodec {
    Mjpeg, // every frame a key frame
    Mpeg4, // MPEG-4 part 2 with B-frames between references and key frames at fixed places
    // H.264 (x264) likewise, with a pyramid of B-frames: of the B-frames between two references
    // the middle one is a reference too, the others are not.
    H264,
};

struct VideoSpec {
    int frames = 10;
    int width = 160;
    int height = 120;
    int framesPerSecond = 25;
    VideoCodec codec = VideoCodec::Mjpeg;
    // MPEG-4 and H.264: the B-frames between two references, the frames from one key frame to the
    // next, and whether a group of pictures is closed. In an open one the B-frames that follow a
    // key frame in the file are shown before it, so the key frame's place in the file is not its
    // place on the screen.
    int bFrames = 2;
    int keyInterval = 12;
    bool openGop = false;
    // Draws frame `number` into the picture (width x height, true colour).
    std::function<void(int number, QImage& picture)> draw;
};

// Writes the video; false when the encoder or the container refuses.
bool WriteVideo(const std::string& nativePath, const VideoSpec& spec);

// A drawing of solid colours: every frame is filled with the colour `colourOf` gives its number.
std::function<void(int, QImage&)> SolidFrames(std::function<QColor(int number)> colourOf);

// A drawing with detail that moves from frame to frame, as in a real video (for benchmarks).
void MovingPattern(int number, QImage& picture);
