// The samples of 4000 x 3000 photos through the shipped plug-ins: a full decode averaged and
// reduced to 150 x 90 as sample making reduces it, against the plug-in's reduced decode (JPEG's
// DCT scaling, WebP's scaled decode) reduced the same way. The reduced benchmarks
// also report how far their samples lie from the full ones: the share of the 13,500 sample pixels
// that differ ("differing %") and the mean difference of a channel over all pixels ("mean
// diff", in steps of 0..255; one cube level is 51). Every benchmark reports the mean difference
// of a channel from the photo averaged over each sample pixel's area ("from photo").
#include "BenchHome.h"

#include "images/PluginSlots.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "support/PictureFixture.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

namespace {

namespace fs = std::filesystem;

constexpr int kSampleWidth = 150;
constexpr int kSampleHeight = 90;

// A photo's smooth gradients with the fine grain of a real one laid over them.
FixturePicture GrainyPhoto(int width, int height)
{
    FixturePicture picture = FixturePicture::Photo(width, height);
    std::uint32_t state = 7;
    for (std::uint8_t& value : picture.rgb) {
        state = state * 1664525u + 1013904223u;
        value
            = static_cast<std::uint8_t>(std::clamp(int(value) + int(state >> 28) * 3 - 24, 0, 255));
    }
    return picture;
}

// The plug-ins copied to D:\PLUG and the photos in D:\PIC, made once.
struct Fixture {
    BenchHome home;
    PluginSlots plugins;
    std::map<std::string, FixturePicture> photos;
    Fixture()
    {
        const std::string plug = home.DriveD() + "/PLUG";
        const std::string pictures = home.DriveD() + "/PIC";
        fs::create_directories(plug);
        fs::create_directories(pictures);
        for (const char* name : { "jpeg.plg", "webp.plg" })
            fs::copy_file(std::string(KORVA_PLUGIN_FOLDER) + "/" + name, plug + "/" + name);
        plugins.Load("D:\\PLUG");
        for (const auto& [name, picture] :
            { std::pair { "SMOOTH", FixturePicture::Photo(4000, 3000) },
                { "GRAINY", GrainyPhoto(4000, 3000) } }) {
            WriteJpeg(pictures + "/" + name + ".JPG", picture, JpegForm::Baseline, 90);
            WriteWebp(pictures + "/" + name + ".WEB", picture, false);
            photos[name] = picture;
        }
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// The sample of a decoded picture: averaged to 150 x 90 and reduced to the cube, as sample
// making reduces a picture larger than the frame. Its pixels as colour values.
std::vector<platform::ColorRef> Sample(const PluginPicture& picture)
{
    CDib reduced;
    std::vector<platform::ColorRef> pixels;
    if (!CDib::ReduceToCube(picture.Dib(), { kSampleWidth, kSampleHeight }, reduced))
        return pixels;
    platform::Dc dc;
    std::unique_ptr<platform::Bitmap> bitmap
        = platform::Bitmap::Create(kSampleWidth, kSampleHeight, 1, 32);
    dc.SelectBitmap(bitmap.get());
    reduced.DrawAt(dc, { 0, 0 });
    for (int y = 0; y < kSampleHeight; ++y)
        for (int x = 0; x < kSampleWidth; ++x)
            pixels.push_back(dc.GetPixel(x, y));
    dc.SelectBitmap(nullptr);
    return pixels;
}

std::vector<platform::ColorRef> MakeSample(const std::string& name, bool reduced)
{
    Fixture& fixture = Shared();
    const std::optional<int> slot = fixture.plugins.FindSlot(name.substr(name.rfind('.')));
    if (!slot)
        return {};
    const std::string path = "D:\\PIC\\" + name;
    std::unique_ptr<PluginPicture> picture = reduced
        ? fixture.plugins.DecodeReduced(*slot, path, kSampleWidth, kSampleHeight)
        : fixture.plugins.Decode(*slot, path);
    return picture ? Sample(*picture) : std::vector<platform::ColorRef> {};
}

// The mean difference of a channel between a sample and the photo itself averaged over the
// area of each sample pixel: how far the sample lies from the best 150 x 90 picture there is.
double DistanceFromPhoto(const std::vector<platform::ColorRef>& sample, const FixturePicture& photo)
{
    double difference = 0;
    for (int y = 0; y < kSampleHeight; ++y) {
        for (int x = 0; x < kSampleWidth; ++x) {
            const int left = x * photo.width / kSampleWidth,
                      right = (x + 1) * photo.width / kSampleWidth;
            const int top = y * photo.height / kSampleHeight,
                      bottom = (y + 1) * photo.height / kSampleHeight;
            double sums[3] = {};
            for (int v = top; v < bottom; ++v)
                for (int u = left; u < right; ++u) {
                    const FixtureRgb c = photo.At(u, v);
                    sums[0] += c.red;
                    sums[1] += c.green;
                    sums[2] += c.blue;
                }
            const double area = double(right - left) * (bottom - top);
            const platform::ColorRef pixel = sample[std::size_t(y) * kSampleWidth + x];
            for (int k = 0; k < 3; ++k)
                difference += std::abs(double((pixel >> (8 * k)) & 0xFF) - sums[k] / area);
        }
    }
    return difference / (3.0 * kSampleWidth * kSampleHeight);
}

void BM_Sample(benchmark::State& state, const std::string& name, bool reduced)
{
    Shared();
    std::vector<platform::ColorRef> sample;
    for (auto _ : state) {
        sample = MakeSample(name, reduced);
        benchmark::DoNotOptimize(sample.data());
    }
    if (sample.size() != std::size_t(kSampleWidth * kSampleHeight)) {
        state.SkipWithError("no sample");
        return;
    }
    state.counters["from photo"]
        = DistanceFromPhoto(sample, Shared().photos.at(name.substr(0, name.find('.'))));
    if (!reduced)
        return;
    const std::vector<platform::ColorRef> full = MakeSample(name, false);
    int differing = 0;
    double channelDifference = 0;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        differing += sample[i] != full[i];
        for (int shift : { 0, 8, 16 })
            channelDifference
                += std::abs(int((sample[i] >> shift) & 0xFF) - int((full[i] >> shift) & 0xFF));
    }
    state.counters["differing %"] = 100.0 * differing / double(sample.size());
    state.counters["mean diff"] = channelDifference / (3.0 * double(sample.size()));
}

BENCHMARK_CAPTURE(BM_Sample, jpeg_smooth_full, std::string("SMOOTH.JPG"), false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sample, jpeg_smooth_reduced, std::string("SMOOTH.JPG"), true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sample, jpeg_grainy_full, std::string("GRAINY.JPG"), false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sample, jpeg_grainy_reduced, std::string("GRAINY.JPG"), true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sample, webp_smooth_full, std::string("SMOOTH.WEB"), false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sample, webp_smooth_reduced, std::string("SMOOTH.WEB"), true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sample, webp_grainy_full, std::string("GRAINY.WEB"), false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sample, webp_grainy_reduced, std::string("GRAINY.WEB"), true)
    ->Unit(benchmark::kMillisecond);

} // namespace
