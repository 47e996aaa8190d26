// Decoding a 640 x 400 picture of each Japanese computer format, the screen of a PC-98: the
// files are small, and the time per picture shows whether a decoder does something quadratic.
// The pictures are a gradient over 256 colours (16 for the 16-colour forms) with a checkerboard
// laid over its left half, so that every file has runs, repeats and literal pixels.

#include "plugins/MagDecoder.h"
#include "plugins/P2Decoder.h"
#include "plugins/PiDecoder.h"
#include "plugins/PicDecoder.h"
#include "plugins/Q4Decoder.h"
#include "support/RetroEncoders.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

IndexedPicture ScreenPicture(int colours)
{
    IndexedPicture picture
        = colours > 16 ? GradientPicture(640, 400) : CheckerPicture(640, 400, 16, 3);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 640; ++x) {
            std::uint8_t& pixel = picture.pixels[y * 640 + x];
            if (x < 320 && (x / 8 + y / 8) % 2)
                pixel = std::uint8_t(colours - 1);
            else if (colours == 16)
                pixel = std::uint8_t((x / 40 + y / 25) % 16);
        }
    }
    return picture;
}

template <typename Decode>
void DecodeEach(benchmark::State& state, const std::vector<std::uint8_t>& file, Decode decode)
{
    for (auto _ : state) {
        std::optional<RetroPicture> picture = decode(file);
        benchmark::DoNotOptimize(picture);
    }
    state.counters["file bytes"] = double(file.size());
}

void BM_Mag16(benchmark::State& state)
{
    DecodeEach(state, EncodeMag(ScreenPicture(16)), DecodeMag);
}
void BM_Mag256(benchmark::State& state)
{
    DecodeEach(state, EncodeMag(ScreenPicture(256)), DecodeMag);
}
void BM_Pi16(benchmark::State& state)
{
    DecodeEach(state, EncodePi(ScreenPicture(16)), DecodePi);
}
void BM_Pi256(benchmark::State& state)
{
    DecodeEach(state, EncodePi(ScreenPicture(256)), DecodePi);
}
void BM_PicIndexed(benchmark::State& state)
{
    DecodeEach(state, EncodePicIndexed(ScreenPicture(256)), DecodePic);
}
// The screen picture in colours; at 15 bits each channel keeps its top five bits.
RetroPicture TrueColourScreen(int channelBits)
{
    const IndexedPicture indexed = ScreenPicture(256);
    RetroPicture picture { .width = 640, .height = 400, .colours = {}, .pixels = {} };
    for (const std::uint8_t index : indexed.pixels) {
        const RetroColour c = indexed.colours[index];
        for (const std::uint8_t channel : { c.red, c.green, c.blue })
            picture.pixels.push_back(WidenChannel(channel >> (8 - channelBits), channelBits));
    }
    return picture;
}

void BM_Pic24(benchmark::State& state)
{
    DecodeEach(state, EncodePic24(TrueColourScreen(8)), DecodePic);
}
void BM_P2Arithmetic15(benchmark::State& state)
{
    DecodeEach(state, EncodeP2(TrueColourScreen(5), 15, "P2SS"), DecodeP2);
}
void BM_P2Fast24(benchmark::State& state)
{
    DecodeEach(state, EncodeP2(TrueColourScreen(8), 24, "P2SF"), DecodeP2);
}
// Q4 in its 16 colours of 4-bit channels: the screen picture, and noise, which gives the most
// codes and the widest.
void BM_Q4(benchmark::State& state)
{
    IndexedPicture picture = ScreenPicture(16);
    picture.colours = Q4TestPicture().colours;
    DecodeEach(state, EncodeQ4(picture), DecodeQ4);
}
void BM_Q4Noise(benchmark::State& state)
{
    IndexedPicture picture = Q4TestPicture();
    std::mt19937 random(16);
    for (std::uint8_t& pixel : picture.pixels)
        pixel = std::uint8_t(random() % 16);
    DecodeEach(state, EncodeQ4(picture), DecodeQ4);
}

BENCHMARK(BM_Mag16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mag256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pi16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pi256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PicIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pic24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_P2Arithmetic15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_P2Fast24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Q4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Q4Noise)->Unit(benchmark::kMillisecond);

} // namespace
