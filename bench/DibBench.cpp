// The picture work of sample making: reducing a decoded picture, snapping a capture, building
// and loading a sample strip. Rates are in megapixels per second (counter "MP/s").
#include "images/CDib.h"
#include "samples/SampleStrip.h"

#include "platform/Dib.h"
#include "platform/MessageBox.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Writes a BMP file of the given rows and loads it, as sample making gets its pictures.
bool LoadPicture(CDib& dib, int width, int height, int bitCount,
    const std::vector<std::uint8_t>& table, const std::vector<std::uint8_t>& rows)
{
    const std::uint32_t offBits = 54 + static_cast<std::uint32_t>(table.size());
    std::vector<std::uint8_t> file(offBits);
    platform::BitmapFileHeader fh;
    fh.bfType = platform::kBitmapSignature;
    fh.bfSize = offBits + static_cast<std::uint32_t>(rows.size());
    fh.bfOffBits = offBits;
    platform::BitmapInfoHeader ih;
    ih.biSize = 40;
    ih.biWidth = width;
    ih.biHeight = height;
    ih.biPlanes = 1;
    ih.biBitCount = static_cast<std::uint16_t>(bitCount);
    std::memcpy(file.data(), &fh, 14);
    std::memcpy(file.data() + 14, &ih, 40);
    std::copy(table.begin(), table.end(), file.begin() + 54);
    file.insert(file.end(), rows.begin(), rows.end());
    std::FILE* memory = std::tmpfile();
    if (!memory)
        return false;
    std::fwrite(file.data(), 1, file.size(), memory);
    const bool ok = dib.LoadFromFile(memory);
    std::fclose(memory);
    return ok;
}

std::vector<std::uint8_t> NoiseRows(int width, int height, int bitCount)
{
    std::vector<std::uint8_t> rows(platform::DibRowSize(width, bitCount) * height);
    std::uint32_t state = 1;
    for (std::uint8_t& byte : rows) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return rows;
}

void SetRate(benchmark::State& state, double pixelsPerIteration)
{
    state.counters["MP/s"] = benchmark::Counter(
        pixelsPerIteration * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void BM_DitherTo8Bit_24bit_4000x3000(benchmark::State& state)
{
    CDib source;
    if (!LoadPicture(source, 4000, 3000, 24, {}, NoiseRows(4000, 3000, 24))) {
        state.SkipWithError("source not loaded");
        return;
    }
    for (auto _ : state) {
        CDib destination;
        benchmark::DoNotOptimize(CDib::DitherTo8Bit(source, destination));
        benchmark::DoNotOptimize(destination.Bits());
    }
    SetRate(state, 4000.0 * 3000.0);
}
BENCHMARK(BM_DitherTo8Bit_24bit_4000x3000)->Unit(benchmark::kMillisecond);

// A palette source of `bitCount` bits (8 or 4) with a table of arbitrary colours.
void DitherPaletteSource(benchmark::State& state, int bitCount)
{
    std::vector<std::uint8_t> table(4 * platform::DibColorCount(bitCount));
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<std::uint8_t>(i * 37);
    CDib source;
    if (!LoadPicture(source, 4000, 3000, bitCount, table, NoiseRows(4000, 3000, bitCount))) {
        state.SkipWithError("source not loaded");
        return;
    }
    for (auto _ : state) {
        CDib destination;
        benchmark::DoNotOptimize(CDib::DitherTo8Bit(source, destination));
    }
    SetRate(state, 4000.0 * 3000.0);
}

void BM_DitherTo8Bit_8bit_4000x3000(benchmark::State& state)
{
    DitherPaletteSource(state, 8);
}
BENCHMARK(BM_DitherTo8Bit_8bit_4000x3000)->Unit(benchmark::kMillisecond);

void BM_DitherTo8Bit_4bit_4000x3000(benchmark::State& state)
{
    DitherPaletteSource(state, 4);
}
BENCHMARK(BM_DitherTo8Bit_4bit_4000x3000)->Unit(benchmark::kMillisecond);

void BM_SnapToCube_150x90(benchmark::State& state)
{
    std::vector<std::uint8_t> table(1024);
    for (int i = 0; i < 1024; ++i)
        table[i] = static_cast<std::uint8_t>(i * 91);
    CDib capture;
    if (!LoadPicture(capture, 150, 90, 8, table, NoiseRows(150, 90, 8))) {
        state.SkipWithError("capture not loaded");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(capture.SnapToCube());
    SetRate(state, 150.0 * 90.0);
}
BENCHMARK(BM_SnapToCube_150x90);

void BM_PlaceSample_Strip500(benchmark::State& state)
{
    CDib strip, sample;
    if (!InitSampleStrip(strip, 500, 150, 90) || !InitSampleStrip(sample, 1, 150, 90)) {
        state.SkipWithError("strip not made");
        return;
    }
    int slot = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlaceSample(strip, slot, 500, sample));
        slot = (slot + 1) % 500;
    }
    SetRate(state, 150.0 * 90.0);
}
BENCHMARK(BM_PlaceSample_Strip500);

void BM_LoadFromFile_Strip1000(benchmark::State& state)
{
    const std::string path
        = (std::filesystem::temp_directory_path() / "korva-dib-bench-strip.bms").string();
    {
        CDib strip;
        if (!InitSampleStrip(strip, 1000, 150, 90)) {
            state.SkipWithError("strip not made");
            return;
        }
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || !strip.SaveToFile(file)) {
            state.SkipWithError("strip not written");
            return;
        }
        std::fclose(file);
    }
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        CDib loaded;
        benchmark::DoNotOptimize(loaded.LoadFromFile(file));
        std::fclose(file);
    }
    std::filesystem::remove(path);
    SetRate(state, 150.0 * 90.0 * 1000.0);
}
BENCHMARK(BM_LoadFromFile_Strip1000)->Unit(benchmark::kMillisecond);

} // namespace
