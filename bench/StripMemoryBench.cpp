// StripMemoryBench: what a picture mode costs on a folder of 10,000 or 20,000 pictures with a
// store, against the text mode of the same folder: the time of the switch from the text mode to
// picture mode 0 with the first paint of the page, and the memory the process holds afterwards.
//
// Counters: textMB, the resident memory in the text mode before the first switch; pictureMB and
// growthMB, the highest resident memory after a switch and its excess over the text mode;
// peakGrowthMB, the highest resident memory during a switch over the text mode's; textSwitchMs,
// the longest switch back to the text mode with its paint, for comparison. The target is growthMB
// within 64 and a switch within 100 ms.

#include "BenchHome.h"
#include "images/CDib.h"
#include "panes/ChangeFolder.h"
#include "panes/FilePane.h"
#include "panes/QuietPaneHost.h"
#include "samples/SampleStore.h"
#include "samples/SampleStrip.h"
#include "support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// A field of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double StatusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::strtod(line.c_str() + key.size(), nullptr) / 1024;
    return 0;
}

// Lets the peak resident memory start again from the present.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A folder of `bands` picture files and a store with a band for each, shown in a pane of
// 700 x 500 in a text mode.
struct LargeFolder {
    explicit LargeFolder(int bands)
        : bands_(bands)
    {
        const std::string folder = home.DriveD() + "/STORE";
        std::filesystem::create_directories(folder);
        WriteStrip(folder + "/TAVREN.BMS");
        std::ofstream index(folder + "/TAVREN.TXT", std::ios::binary);
        for (int k = 0; k < bands_; ++k) {
            char name[16];
            std::snprintf(name, sizeof name, "F%05d", k);
            index << name << "\r\n";
            std::ofstream(folder + "/" + name + ".BMP");
        }
        index.close();
        environment.resizeState = ResizeState::Sized;
        window.resize(700, 500);
        pane = std::make_unique<FilePane>(environment, paneHost, &window);
        pane->setGeometry(0, 0, 700, 500);
        window.show();
        pane->LayoutPane(PaneLayout::Full);
        store = std::make_unique<SampleStore>(environment, pane->FileList());
        pane->SetDisplayMode(kFirstTextDisplayMode);
        ChangeFolder(*pane, "D:\\STORE");
        pane->FileList().show();
    }
    ~LargeFolder()
    {
        store.reset();
        pane.reset();
    }

    // The strip written band by band, so that this process never holds it whole.
    void WriteStrip(const std::string& path) const
    {
        CDib band;
        InitSampleStrip(band, 1, 150, 90);
        platform::BitmapFileHeader& file = *band.FileHeader();
        platform::BitmapInfoHeader& info = *band.InfoHeader();
        const std::uint32_t bandBytes = band.Length() - file.bfOffBits;
        info.biHeight = bands_ * 90;
        info.biSizeImage = bandBytes * bands_;
        file.bfSize = file.bfOffBits + info.biSizeImage;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(band.Buffer()), file.bfOffBits);
        for (int k = 0; k < bands_; ++k) {
            for (std::uint32_t i = 0; i < bandBytes; ++i)
                band.Bits()[i] = static_cast<std::uint8_t>((i + k) % 216);
            out.write(reinterpret_cast<const char*>(band.Bits()), bandBytes);
        }
    }

    void Paint()
    {
        OwnerDrawList& list = pane->FileList();
        QImage image(list.size(), QImage::Format_RGB32);
        list.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }

    const int bands_;
    BenchHome home;
    TestEnvironment environment;
    QuietPaneHost paneHost;
    QWidget window;
    std::unique_ptr<FilePane> pane;
    std::unique_ptr<SampleStore> store;
};

void BM_PictureMode(benchmark::State& state)
{
    LargeFolder large(static_cast<int>(state.range(0)));
    double text = 0;
    double picture = 0;
    double peakGrowth = 0;
    double textSwitch = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        large.pane->SetDisplayMode(kFirstTextDisplayMode);
        large.Paint();
        textSwitch = std::max(textSwitch,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        // The text mode of a process that has not been in a picture mode yet: memory freed by a
        // switch back need not leave the process.
        if (text == 0)
            text = StatusMegabytes("VmRSS");
        ResetPeak();
        state.ResumeTiming();
        large.pane->SetDisplayMode(0);
        large.Paint();
        state.PauseTiming();
        picture = std::max(picture, StatusMegabytes("VmRSS"));
        peakGrowth = std::max(peakGrowth, StatusMegabytes("VmHWM") - text);
        state.ResumeTiming();
    }
    state.counters["bands"] = static_cast<double>(large.pane->FileList().SampleNames().size());
    state.counters["textMB"] = text;
    state.counters["pictureMB"] = picture;
    state.counters["growthMB"] = picture - text;
    state.counters["peakGrowthMB"] = peakGrowth;
    state.counters["textSwitchMs"] = textSwitch;
}
BENCHMARK(BM_PictureMode)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

} // namespace
