// How faithful samples are: the sample that `korva-tool sample` makes of a large picture against
// the cube dither (CDib::DitherTo8Bit, the dither every sample gets) of a well-filtered reduction
// of the same picture to 150 x 90, vipsthumbnail's ("--size 150x90!"). Reported per picture and
// format as "mean abs diff": the mean difference of a channel over the 13,500 pixels, in steps of
// 0..255 (one cube level is 51); 0 means the same sample. Pictures: a photo (smooth colour with
// grain), a gradient, and line art (black lines one pixel wide on white), 2400 x 1800, as PNG,
// BMP and TIFF. $KORVA_TOOL names another korva-tool to measure (an older build, say); without
// vipsthumbnail (Debian's libvips-tools) the benchmark is skipped with a message.
//
// BM_CaptureQuality measures TAVREN's samples of the same pictures in the same way: TAVREN runs
// as a process of its own (offscreen) on a hand-over of one picture, starts the viewer beside it,
// copies the viewer's window and reduces the copy; the viewer shows a picture larger than its
// screen reduced to fit it first, as it would for a user. $KORVA_TAVREN names another TAVREN
// (with its viewer beside it) to measure.
#include "images/CDib.h"
#include "platform/Dib.h"
#include "platform/DosFs.h"
#include "platform/SharedBlock.h"
#include "platform/WindowRegistry.h"
#include "support/PictureFixture.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 2400;
constexpr int kHeight = 1800;

FixturePicture GrainyPhoto()
{
    FixturePicture picture = FixturePicture::Photo(kWidth, kHeight);
    std::uint32_t state = 11;
    for (std::uint8_t& value : picture.rgb) {
        state = state * 1664525u + 1013904223u;
        value
            = static_cast<std::uint8_t>(std::clamp(int(value) + int(state >> 28) * 3 - 24, 0, 255));
    }
    return picture;
}

FixturePicture Gradient()
{
    FixturePicture picture { kWidth, kHeight, {} };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            picture.rgb.insert(picture.rgb.end(),
                { static_cast<std::uint8_t>(255 * x / (kWidth - 1)),
                    static_cast<std::uint8_t>(255 * y / (kHeight - 1)),
                    static_cast<std::uint8_t>(255 - 255 * x / (kWidth - 1)) });
    return picture;
}

// Horizontal lines every 7 rows, vertical ones every 11 columns, and a diagonal hatching, one
// pixel wide: a pattern finer than a sample's pixels, as scanned drawings and text have.
FixturePicture LineArt()
{
    FixturePicture picture = FixturePicture::Solid(kWidth, kHeight, { 255, 255, 255 });
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (y % 7 == 0 || x % 11 == 0 || (x + y) % 23 == 0)
                std::fill_n(&picture.rgb[(std::size_t(y) * kWidth + x) * 3], 3, 0);
    return picture;
}

QImage ToImage(const FixturePicture& picture)
{
    QImage image(picture.width, picture.height, QImage::Format_RGB888);
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(
            &picture.rgb[std::size_t(y) * picture.width * 3], picture.width * 3, image.scanLine(y));
    return image;
}

bool LoadBmp(const std::string& path, CDib& dib)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    const bool loaded = file && dib.LoadFromFile(file);
    if (file)
        std::fclose(file);
    return loaded;
}

// The channel values of pixel (x, y) of an 8-bit cube picture, y from the top.
const platform::PaletteEntry& ColourAt(const CDib& dib, int x, int y)
{
    const std::uint8_t index
        = dib.Bits()[std::size_t(dib.Height() - 1 - y) * platform::DibRowSize(dib.Width(), 8) + x];
    return dib.Palette()->palPalEntry[index];
}

// The pictures in a scratch folder, which also holds the KORVA home and runtime folder the tool
// runs with (its own drive table, whose Z: reaches the pictures by their native paths).
struct Pictures {
    std::string root;
    std::string folder;
    std::string tool;
    std::string tavren;
    bool ready = false;
    Pictures()
    {
        char pattern[] = "/tmp/korva-quality-XXXXXX";
        root = mkdtemp(pattern);
        folder = root + "/pictures";
        setenv("KORVA_HOME", (root + "/home").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
        if (std::system("command -v vipsthumbnail >/dev/null 2>&1") != 0) {
            std::fprintf(stderr, "vipsthumbnail is missing (libvips-tools): skipped\n");
            return;
        }
        const char* given = std::getenv("KORVA_TOOL");
        tool = given ? given : std::string(KORVA_BUILT_PROGRAM_DIR) + "/korva-tool";
        const char* givenTavren = std::getenv("KORVA_TAVREN");
        tavren = givenTavren ? givenTavren : std::string(KORVA_BUILT_PROGRAM_DIR) + "/tavren.exe";
        fs::create_directories(folder);
        for (const auto& [name, picture] : std::map<std::string, FixturePicture> {
                 { "PHOTO", GrainyPhoto() }, { "GRADIENT", Gradient() }, { "LINES", LineArt() } }) {
            WritePng(folder + "/" + name + ".PNG", picture);
            WriteTiff(folder + "/" + name + ".TIF", { picture });
            ToImage(picture).save(QString::fromStdString(folder + "/" + name + ".BMP"), "BMP");
        }
        ready = true;
    }
    ~Pictures()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

Pictures& Shared()
{
    static Pictures pictures;
    return pictures;
}

// The reference: vipsthumbnail's reduction, dithered into the cube.
bool Reference(const std::string& file, CDib& reference)
{
    const std::string png = file + ".ref.png";
    const std::string bmp = file + ".ref.bmp";
    const std::string command
        = "vipsthumbnail '" + file + "' --size '150x90!' -o '" + png + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return false;
    QImage reduced(QString::fromStdString(png));
    CDib source;
    return !reduced.isNull()
        && reduced.convertToFormat(QImage::Format_RGB32).save(QString::fromStdString(bmp), "BMP")
        && LoadBmp(bmp, source) && CDib::DitherTo8Bit(source, reference);
}

// Reports the sample at `out` against the reference of the picture `file`.
void ReportDifference(benchmark::State& state, const std::string& file, const std::string& out)
{
    CDib sample, reference;
    if (!LoadBmp(out, sample) || !Reference(file, reference) || sample.Width() != 150
        || sample.Height() != 90 || reference.Width() != 150 || reference.Height() != 90) {
        state.SkipWithError("no sample or no reference");
        return;
    }
    double difference = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 150; ++x) {
            const platform::PaletteEntry& a = ColourAt(sample, x, y);
            const platform::PaletteEntry& b = ColourAt(reference, x, y);
            difference += std::abs(a.red - b.red) + std::abs(a.green - b.green)
                + std::abs(a.blue - b.blue);
        }
    state.counters["mean abs diff"] = difference / (3.0 * 150 * 90);
}

void BM_SampleQuality(benchmark::State& state, const std::string& name)
{
    Pictures& pictures = Shared();
    if (!pictures.ready) {
        state.SkipWithError("vipsthumbnail is missing");
        return;
    }
    const std::string file = pictures.folder + "/" + name;
    const std::string out = file + ".SMP";
    const std::string command = "'" + pictures.tool + "' sample '" + file + "' '" + out + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("korva-tool sample failed");
            return;
        }
    }
    ReportDifference(state, file, out);
}

// Runs TAVREN on a hand-over of the folder's picture `name`, in the folder, until its caption
// says "MAKE END", and closes it. False when it could not be run to its end.
bool RunTavren(const Pictures& pictures, const std::string& name)
{
    const std::optional<std::string> folder = platform::DosFromNative(pictures.folder);
    if (!folder)
        return false;
    const std::string list = *folder + " " + name;
    const platform::MemoryHandle block = platform::AllocateSharedBlock(list.size() + 1);
    if (!block)
        return false;
    std::copy_n(list.c_str(), list.size() + 1, platform::LockBlock(block));
    platform::UnlockBlock(block);
    const std::string handle = std::to_string(static_cast<std::int16_t>(block));
    setenv("KORVA_TICK_MS", "20", 1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, pictures.folder.c_str());
    char* const argv[] = { const_cast<char*>(pictures.tavren.c_str()),
        const_cast<char*>(handle.c_str()), nullptr };
    pid_t process = 0;
    const bool started
        = posix_spawn(&process, pictures.tavren.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started)
        return false;
    bool ended = false;
    if (const std::optional<platform::PublishedWindow> window
        = platform::FindWindowOfProcess(process, std::chrono::seconds(20))) {
        for (int tries = 0; tries < 6000 && !ended; ++tries) {
            const std::optional<std::string> caption = platform::WindowCaption(window->id);
            ended = caption && caption->find("MAKE END") != std::string::npos;
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        platform::CloseWindow(window->id);
    }
    if (!ended)
        kill(process, SIGKILL);
    int status = 0;
    waitpid(process, &status, 0);
    return ended;
}

void BM_CaptureQuality(benchmark::State& state, const std::string& name)
{
    Pictures& pictures = Shared();
    if (!pictures.ready) {
        state.SkipWithError("vipsthumbnail is missing");
        return;
    }
    const std::string file = pictures.folder + "/" + name;
    const std::string out = file.substr(0, file.rfind('.')) + ".SMP";
    for (auto _ : state) {
        fs::remove(out);
        if (!RunTavren(pictures, name)) {
            state.SkipWithError("TAVREN did not finish");
            return;
        }
    }
    ReportDifference(state, file, out);
}

} // namespace

BENCHMARK_CAPTURE(BM_SampleQuality, PhotoPng, std::string("PHOTO.PNG"))->Iterations(1);
BENCHMARK_CAPTURE(BM_SampleQuality, PhotoBmp, std::string("PHOTO.BMP"))->Iterations(1);
BENCHMARK_CAPTURE(BM_SampleQuality, PhotoTiff, std::string("PHOTO.TIF"))->Iterations(1);
BENCHMARK_CAPTURE(BM_SampleQuality, GradientPng, std::string("GRADIENT.PNG"))->Iterations(1);
BENCHMARK_CAPTURE(BM_SampleQuality, GradientBmp, std::string("GRADIENT.BMP"))->Iterations(1);
BENCHMARK_CAPTURE(BM_SampleQuality, GradientTiff, std::string("GRADIENT.TIF"))->Iterations(1);
BENCHMARK_CAPTURE(BM_SampleQuality, LinesPng, std::string("LINES.PNG"))->Iterations(1);
BENCHMARK_CAPTURE(BM_SampleQuality, LinesBmp, std::string("LINES.BMP"))->Iterations(1);
BENCHMARK_CAPTURE(BM_SampleQuality, LinesTiff, std::string("LINES.TIF"))->Iterations(1);
BENCHMARK_CAPTURE(BM_CaptureQuality, PhotoPng, std::string("PHOTO.PNG"))->Iterations(1);
BENCHMARK_CAPTURE(BM_CaptureQuality, PhotoBmp, std::string("PHOTO.BMP"))->Iterations(1);
BENCHMARK_CAPTURE(BM_CaptureQuality, PhotoTiff, std::string("PHOTO.TIF"))->Iterations(1);
BENCHMARK_CAPTURE(BM_CaptureQuality, GradientPng, std::string("GRADIENT.PNG"))->Iterations(1);
BENCHMARK_CAPTURE(BM_CaptureQuality, GradientBmp, std::string("GRADIENT.BMP"))->Iterations(1);
BENCHMARK_CAPTURE(BM_CaptureQuality, GradientTiff, std::string("GRADIENT.TIF"))->Iterations(1);
BENCHMARK_CAPTURE(BM_CaptureQuality, LinesPng, std::string("LINES.PNG"))->Iterations(1);
BENCHMARK_CAPTURE(BM_CaptureQuality, LinesBmp, std::string("LINES.BMP"))->Iterations(1);
BENCHMARK_CAPTURE(BM_CaptureQuality, LinesTiff, std::string("LINES.TIF"))->Iterations(1);
