// Drawing costs that the panes pay per paint: a text row, an icon blit, a sample stretch, a
// page of rows with frames, and reading a sample back at 8 bits per pixel.
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "images/BevelFrame.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "platform/Dib.h"
#include "platform/Font.h"
#include "platform/Palette.h"
#include "platform/Text.h"

using namespace platform;

namespace {

LogFont FileFont()
{
    LogFont record;
    record.height = -16;
    record.weight = 400;
    record.charSet = 128;
    record.pitchAndFamily = 49;
    record.SetFaceName(Cp932FromUtf8("ＭＳ ゴシック"));
    return record;
}

struct Screen {
    std::unique_ptr<Bitmap> bitmap = Bitmap::Create(640, 480, 1, 24);
    Dc dc;
    Screen() { dc.SelectBitmap(bitmap.get()); }
};

const std::string kLine = Cp932FromUtf8("KORVA   .EXE   123456 26-12-20 05:00 ﾃｽﾄ");

void TextRow(benchmark::State& state)
{
    Screen screen;
    const Font font(FileFont());
    screen.dc.SelectFont(&font);
    screen.dc.SetBkColor(0xC0C0C0);
    screen.dc.SetTextColor(0xFF8000);
    const Rect row { 20, 0, 400, 18 };
    for (auto _ : state)
        screen.dc.ExtTextOut(23, 1, TextOpaque | TextClipped, &row, kLine);
}
BENCHMARK(TextRow);

void IconBlit(benchmark::State& state)
{
    Screen screen;
    auto strip = Bitmap::Create(900, 60, 1, 24);
    Dc stripDc;
    stripDc.SelectBitmap(strip.get());
    for (auto _ : state)
        screen.dc.BitBlt(1, 3, 12, 12, stripDc, 30, 12);
}
BENCHMARK(IconBlit);

void SampleStretch(benchmark::State& state)
{
    Screen screen;
    auto samples = Bitmap::Create(150, 90 * 100, 1, 24);
    Dc samplesDc;
    samplesDc.SelectBitmap(samples.get());
    const int target = static_cast<int>(state.range(0));
    for (auto _ : state)
        screen.dc.StretchBlt(
            10, 10, target * 150 / 100, target * 90 / 100, samplesDc, 0, 90 * 42, 150, 90);
}
BENCHMARK(SampleStretch)->Arg(100)->Arg(50)->Arg(33);

void SampleFromStripDib(benchmark::State& state)
{
    // A strip of 100 samples as an 8-bit DIB; one sample is drawn unscaled.
    const int count = 100;
    std::vector<std::uint8_t> info(40 + 1024);
    BitmapInfoHeader header;
    header.biWidth = 150;
    header.biHeight = 90 * count;
    header.biBitCount = 8;
    WriteInfoHeader(info.data(), header);
    std::vector<std::uint8_t> bits(platform::DibRowSize(150, 8) * 90 * count, 7);
    Screen screen;
    for (auto _ : state)
        StretchDIBits(screen.dc, 0, 0, 150, 90, 0, 90 * 57, 150, 90, bits.data(), info.data(),
            DibColors::Rgb, Rop::SrcCopy, bits.size());
}
BENCHMARK(SampleFromStripDib);

void PageOfRows(benchmark::State& state)
{
    // One visible page of a file list: 26 rows of text with their icon and two outlines.
    Screen screen;
    const Font font(FileFont());
    screen.dc.SelectFont(&font);
    auto strip = Bitmap::Create(900, 60, 1, 24);
    Dc stripDc;
    stripDc.SelectBitmap(strip.get());
    const Brush yellow(0x00FFFF);
    const Brush grey(0xC0C0C0);
    for (auto _ : state) {
        for (int i = 0; i < 26; ++i) {
            const Rect row { 0, i * 18, 400, i * 18 + 18 };
            screen.dc.BitBlt(1, row.top + 3, 12, 12, stripDc, 30, 36);
            const Rect text { 18, row.top, 400, row.bottom };
            screen.dc.ExtTextOut(21, row.top + 1, TextOpaque | TextClipped, &text, kLine);
            screen.dc.FrameRect(row, i == 3 ? yellow : grey);
            screen.dc.FrameRect(Rect { 0, row.top, 18, row.bottom }, grey);
        }
    }
}
BENCHMARK(PageOfRows);

void CellFrames(benchmark::State& state)
{
    // The bevels of one picture cell.
    Screen screen;
    for (auto _ : state) {
        BevelFrame(screen.dc, 0, 2, Rect { 2, 2, 154, 94 }, "High", "Nothing", "Down", "In");
        BevelFrame(screen.dc, 0, 1, Rect { 0, 96, 20, 114 }, "Red", "Nothing", "Up", "In");
        BevelFrame(screen.dc, 0, 2, Rect { 22, 96, 160, 114 }, "Yellow", "Nothing", "Down", "In");
    }
}
BENCHMARK(CellFrames);

void ReadSampleAt8Bits(benchmark::State& state)
{
    std::vector<PaletteEntry> cube(256);
    for (int i = 0; i < 216; ++i)
        cube[i] = { static_cast<std::uint8_t>(i / 36 * 51),
            static_cast<std::uint8_t>(i / 6 % 6 * 51), static_cast<std::uint8_t>(i % 6 * 51), 0 };
    Palette palette(cube);
    auto bitmap = Bitmap::Create(150, 90, 1, 24);
    Dc dc;
    dc.SelectBitmap(bitmap.get());
    dc.SelectPalette(&palette);
    dc.RealizePalette();
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 150; ++x) {
            const PaletteEntry& e = cube[(x * 7 + y * 3) % 216];
            dc.SetPixel(x, y, Rgb(e.red, e.green, e.blue));
        }
    std::vector<std::uint8_t> info(40 + 1024);
    BitmapInfoHeader header;
    header.biWidth = 150;
    header.biHeight = 90;
    header.biBitCount = 8;
    WriteInfoHeader(info.data(), header);
    std::vector<std::uint8_t> bits(platform::DibRowSize(150, 8) * 90);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            GetDIBits(dc, *bitmap, 0, 90, bits.data(), info.data(), DibColors::Rgb, bits.size()));
}
BENCHMARK(ReadSampleAt8Bits);

} // namespace
