// The frame work of TAVREN for one video: open it on the media device, paint the four quadrants
// of the mosaic with a step before each, capture the sample box, dither it and save the sample
// (the ticks between are not counted); beside it "ffmpegthumbnailer -s 150" on the same files.
// Twenty generated 640 x 480 videos of 200 frames: MPEG-4 with B-frames in AVI and MP4, and
// MJPEG in AVI. The counter "s/video" is the wall time per video.
//
// Then whole processes on MP4 files whose key frames lie far apart (eight 640 x 480 videos of
// 750 frames, a key frame every 250: MPEG-4 part 2 in open groups of pictures with two B-frames,
// and H.264 in closed ones with a pyramid of three), where the four exact frames cost most of
// the file's decoding: "korva-tool mosaic" against ffmpegthumbnailer, each started once per
// video.
#include "images/CDib.h"
#include "maker/CaptureBox.h"
#include "maker/VideoCapture.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "support/BenchHome.h"
#include "support/VideoFixture.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kVideos = 20;

struct BenchVideos {
    QTemporaryDir folder;
    std::vector<std::string> paths;
    bool made = false;
};

const BenchVideos& Videos()
{
    static BenchVideos videos = [] {
        BenchVideos made;
        made.made = true;
        for (int i = 0; i < kVideos; ++i) {
            VideoSpec spec;
            spec.frames = 200;
            spec.width = 640;
            spec.height = 480;
            spec.codec = i % 5 == 4 ? VideoCodec::Mjpeg : VideoCodec::Mpeg4;
            spec.draw
                = [i](int number, QImage& picture) { MovingPattern(number + 17 * i, picture); };
            const char* extension = i % 5 == 3 ? ".MP4" : ".AVI";
            const std::string path
                = made.folder.filePath(QString("V%1").arg(i, 2, 10, QChar('0'))).toStdString()
                + extension;
            made.made = made.made && WriteVideo(path, spec);
            made.paths.push_back(path);
        }
        return made;
    }();
    return videos;
}

// What TAVREN does with one video between its ticks, from the open to the saved sample.
bool MakeSample(const std::string& path, platform::Dc& view, const std::string& samplePath)
{
    VideoCapture capture;
    if (!capture.Start(path, nullptr))
        return false;
    while (capture.Step(view) == VideoCapture::Tick::Painted) { }
    std::unique_ptr<platform::Palette> palette = SystemPaletteCopy();
    CDib captured;
    if (!CaptureBox(view, *palette, VideoCapture::kSampleBox, captured, CaptureDepth::Colours))
        return false;
    CDib reduced;
    return CDib::DitherTo8Bit(captured, reduced)
        && reduced.SaveToNativePath(samplePath) == CDib::SaveResult::Saved;
}

void BM_TavrenVideoSample(benchmark::State& state)
{
    const BenchVideos& videos = Videos();
    if (!videos.made) {
        state.SkipWithError("the videos could not be made");
        return;
    }
    std::unique_ptr<platform::Bitmap> surface = platform::Bitmap::Create(240, 240, 1, 32);
    platform::Dc view;
    view.SelectBitmap(surface.get());
    const std::string sample = videos.folder.filePath("OUT.SMP").toStdString();
    for (auto _ : state) {
        for (const std::string& path : videos.paths) {
            if (!MakeSample(path, view, sample)) {
                state.SkipWithError(("no sample of " + path).c_str());
                return;
            }
        }
    }
    state.counters["s/video"] = benchmark::Counter(
        kVideos, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TavrenVideoSample)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// Runs the program with its arguments, its output thrown away, and waits for it; false when it
// cannot start or fails.
bool RunProgram(std::vector<std::string> args)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (started)
        waitpid(pid, &status, 0);
    return started && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// "ffmpegthumbnailer -s 150 -i path -o out".
std::vector<std::string> ThumbnailCommand(const std::string& path, const std::string& out)
{
    return { "ffmpegthumbnailer", "-s", "150", "-i", path, "-o", out };
}

bool Thumbnail(const std::string& path, const std::string& out)
{
    return RunProgram(ThumbnailCommand(path, out));
}

void BM_FfmpegThumbnailer(benchmark::State& state)
{
    const BenchVideos& videos = Videos();
    const std::string out = videos.folder.filePath("OUT.png").toStdString();
    if (!videos.made || !Thumbnail(videos.paths.front(), out)) {
        state.SkipWithError("ffmpegthumbnailer is not installed (or the videos are missing)");
        return;
    }
    for (auto _ : state) {
        for (const std::string& path : videos.paths)
            Thumbnail(path, out);
    }
    state.counters["s/video"] = benchmark::Counter(
        kVideos, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FfmpegThumbnailer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

constexpr int kLongGopVideos = 8;

// The MP4 files with key frames far apart, on drive D: of a home of their own, where korva-tool
// finds them by their DOS paths.
struct LongGopVideos {
    explicit LongGopVideos(VideoCodec codec);
    VideoCodec codec;
    BenchHome home;
    std::vector<std::string> paths;
    bool made = true;
};

LongGopVideos::LongGopVideos(VideoCodec codec_)
    : codec(codec_)
{
    for (int i = 0; i < kLongGopVideos; ++i) {
        VideoSpec spec;
        spec.frames = 750;
        spec.width = 640;
        spec.height = 480;
        spec.codec = codec;
        spec.keyInterval = 250;
        spec.openGop = codec == VideoCodec::Mpeg4;
        spec.bFrames = codec == VideoCodec::Mpeg4 ? 2 : 3;
        spec.draw = [i](int number, QImage& picture) { MovingPattern(number + 31 * i, picture); };
        const std::string path = home.DriveD() + "/LONG" + std::to_string(i) + ".MP4";
        made = made && WriteVideo(path, spec);
        paths.push_back(path);
    }
}

// The videos of one codec; one set at a time, each with the drive table of its own home.
const LongGopVideos& LongGop(VideoCodec codec)
{
    static std::unique_ptr<LongGopVideos> videos;
    if (!videos || videos->codec != codec) {
        videos.reset();
        videos = std::make_unique<LongGopVideos>(codec);
    }
    return *videos;
}

using ProgramCommand
    = std::function<std::vector<std::string>(const std::string& path, const std::string& out)>;

// Runs a program once per long-gap video of `codec`, started as `make(path, out)` gives its
// command, with `out` named `outName` on drive D:.
void RunPerLongGopVideo(benchmark::State& state, VideoCodec codec, const ProgramCommand& make,
    const std::string& outName)
{
    const LongGopVideos& videos = LongGop(codec);
    const std::string out = videos.home.DriveD() + "/" + outName;
    if (!videos.made || !RunProgram(make(videos.paths.front(), out))) {
        state.SkipWithError("the program cannot run (or the videos are missing)");
        return;
    }
    for (auto _ : state) {
        for (const std::string& path : videos.paths)
            RunProgram(make(path, out));
    }
    state.counters["s/video"] = benchmark::Counter(kLongGopVideos,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::vector<std::string> Mosaic(const std::string& path, const std::string& out)
{
    return { std::string(KORVA_BUILT_PROGRAM_DIR) + "/korva-tool", "mosaic", path, out };
}

void BM_MosaicProcessLongGop(benchmark::State& state)
{
    RunPerLongGopVideo(state, VideoCodec::Mpeg4, Mosaic, "OUT.SMP");
}
BENCHMARK(BM_MosaicProcessLongGop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_FfmpegThumbnailerLongGop(benchmark::State& state)
{
    RunPerLongGopVideo(state, VideoCodec::Mpeg4, ThumbnailCommand, "OUT.png");
}
BENCHMARK(BM_FfmpegThumbnailerLongGop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_MosaicProcessLongGopH264(benchmark::State& state)
{
    RunPerLongGopVideo(state, VideoCodec::H264, Mosaic, "OUT.SMP");
}
BENCHMARK(BM_MosaicProcessLongGopH264)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_FfmpegThumbnailerLongGopH264(benchmark::State& state)
{
    RunPerLongGopVideo(state, VideoCodec::H264, ThumbnailCommand, "OUT.png");
}
BENCHMARK(BM_FfmpegThumbnailerLongGopH264)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

} // namespace
