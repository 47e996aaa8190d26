// Making samples. MakeAll over 200 JPEG photos of 4000 x 3000 (made once with ffmpeg into a
// scratch folder, $KORVA_BENCH_PHOTOS or /tmp/korva-bench-photos, and kept for later runs), with
// the JPEG plug-in, decoding sequentially (no worker) and on all cores; the same folder remade
// after one picture changed; and in the same run vipsthumbnail and ImageMagick's convert
// -thumbnail 150x90 (-define jpeg:size=300x180) on the same files, one process at a time with one
// thread, and as many processes as cores. A missing peer is skipped with a message. Targets:
// the whole run at most 0.8 times the fastest peer at the same parallelism, the remake after one
// change at most 5 % of the full run.
//
// Also: LoadStore of a store of 2,000 bands, and the paint of a page of picture cells.
#include "BenchHome.h"
#include "images/CDib.h"
#include "images/PluginHost.h"
#include "panes/ChangeFolder.h"
#include "panes/FilePane.h"
#include "panes/QuietPaneHost.h"
#include "platform/DosFs.h"
#include "samples/PluginSampleHost.h"
#include "samples/SampleOperations.h"
#include "samples/SampleStore.h"
#include "samples/SampleStrip.h"
#include "support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr int kPhotos = 200;

unsigned Cores()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool HasProgram(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The photos, made once.
std::string PhotoFolder()
{
    const char* given = std::getenv("KORVA_BENCH_PHOTOS");
    const std::string folder = given ? given : "/tmp/korva-bench-photos";
    if (fs::exists(folder + "/photo200.jpg"))
        return folder;
    if (!HasProgram("ffmpeg"))
        return {};
    fs::create_directories(folder);
    const std::string command = "ffmpeg -loglevel error -y -f lavfi -i "
                                "'testsrc2=s=4000x3000:r=1,noise=alls=12:allf=t+u' -frames:v "
        + std::to_string(kPhotos) + " -q:v 3 '" + folder + "/photo%03d.jpg'";
    return std::system(command.c_str()) == 0 ? folder : std::string();
}

// A pane on D:\PHOTOS (a link to the photos), the store hooked in, the plug-in host loaded with
// the plug-ins built beside korva.
struct PhotoPane {
    PhotoPane()
    {
        photos = PhotoFolder();
        if (photos.empty())
            return;
        fs::create_directory_symlink(photos, home.DriveD() + "/PHOTOS");
        const std::string program = platform::NativeFromDos("C:\\KORVA").value_or("");
        for (const auto& entry : fs::directory_iterator(KORVA_BUILT_PROGRAM_DIR)) {
            if (entry.path().extension() == ".plg")
                fs::copy_file(entry.path(), program + "/" + entry.path().filename().string(),
                    fs::copy_options::overwrite_existing);
        }
        environment.resizeState = ResizeState::Sized;
        window.resize(700, 500);
        pane = std::make_unique<FilePane>(environment, paneHost, &window);
        pane->setGeometry(0, 0, 700, 500);
        pane->SetPaneNumber(1);
        window.show();
        pane->LayoutPane(PaneLayout::Full);
        store = std::make_unique<SampleStore>(environment, pane->FileList());
        pluginHost = std::make_unique<PluginHost>(&window, "C:\\KORVA");
        host = std::make_unique<PluginSampleHost>(*pluginHost);
        RemoveStore();
    }
    ~PhotoPane()
    {
        RemoveStore();
        store.reset();
        pane.reset();
    }
    bool Ready() const { return !photos.empty() && pluginHost->Plugins().FindSlot(".JPG"); }
    void RemoveStore()
    {
        if (photos.empty())
            return;
        fs::remove(photos + "/TAVREN.BMS");
        fs::remove(photos + "/TAVREN.TXT");
    }
    // The pane shows the folder in the first picture mode, as before the user presses 08.
    double MakeAll(unsigned threads)
    {
        pane->SetDisplayMode(0);
        ChangeFolder(*pane, "D:\\PHOTOS");
        const auto start = std::chrono::steady_clock::now();
        SampleWork work { *pane, *store, host.get(), threads };
        ::MakeAll(work);
        return Seconds(start);
    }

    BenchHome home;
    std::string photos;
    TestEnvironment environment;
    QuietPaneHost paneHost;
    QWidget window;
    std::unique_ptr<FilePane> pane;
    std::unique_ptr<SampleStore> store;
    std::unique_ptr<PluginHost> pluginHost;
    std::unique_ptr<PluginSampleHost> host;
};

// The fixtures hold windows, so they go while the application still exists.
template <typename Fixture> Fixture& Made()
{
    static std::unique_ptr<Fixture> fixture;
    if (!fixture) {
        fixture = std::make_unique<Fixture>();
        qAddPostRoutine([] { fixture.reset(); });
    }
    return *fixture;
}

PhotoPane& Photos()
{
    return Made<PhotoPane>();
}

// A peer over the photos: `processes` at once, each given its share of the files. Seconds, or a
// negative value when the peer is missing.
double PeerSeconds(const char* program, const std::string& perFiles, unsigned processes)
{
    if (!HasProgram(program))
        return -1;
    const std::string out = Photos().photos + "-out";
    fs::remove_all(out);
    fs::create_directories(out);
    const unsigned share = (kPhotos + processes - 1) / processes;
    const std::string command = "cd '" + Photos().photos + "' && ls photo*.jpg | xargs -P "
        + std::to_string(processes) + " -n " + std::to_string(share) + " sh -c '" + perFiles
        + "' _ >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds = Seconds(start);
    fs::remove_all(out);
    return status == 0 ? seconds : -1;
}

double VipsSeconds(unsigned processes)
{
    return PeerSeconds("vipsthumbnail",
        "VIPS_CONCURRENCY=1 vipsthumbnail --size 150x90 -o \"" + Photos().photos
            + "-out/%s.jpg\" \"$@\"",
        processes);
}

double ConvertSeconds(unsigned processes)
{
    return PeerSeconds("convert",
        "for f; do MAGICK_THREAD_LIMIT=1 convert -define jpeg:size=300x180 \"$f\" -thumbnail "
        "150x90 \""
            + Photos().photos + "-out/$f.bmp\"; done",
        processes);
}

void ReportPeers(benchmark::State& state, double korva, unsigned processes)
{
    const double vips = VipsSeconds(processes);
    const double convert = ConvertSeconds(processes);
    double fastest = 0;
    for (const auto& [name, seconds] :
        { std::pair { "vipsthumbnail_s", vips }, std::pair { "convert_s", convert } }) {
        if (seconds < 0) {
            std::fprintf(stderr, "%s is missing: skipped\n", name);
            continue;
        }
        state.counters[name] = seconds;
        fastest = fastest == 0 ? seconds : std::min(fastest, seconds);
    }
    state.counters["korva_s"] = korva;
    if (fastest > 0)
        state.counters["vs_fastest_peer"] = korva / fastest;
}

// range(0): decoding threads (1 none, 0 all cores); the peers run as one process or as many as
// cores.
void BM_MakeAllPhotos(benchmark::State& state)
{
    PhotoPane& photos = Photos();
    if (!photos.Ready()) {
        state.SkipWithError("no photos (ffmpeg missing?) or no JPEG plug-in");
        return;
    }
    const unsigned threads = static_cast<unsigned>(state.range(0));
    double total = 0;
    for (auto _ : state) {
        photos.RemoveStore();
        total += photos.MakeAll(threads);
    }
    const double korva = total / static_cast<double>(state.iterations());
    if (!fs::exists(photos.photos + "/TAVREN.BMS")) {
        state.SkipWithError("no store was made");
        return;
    }
    ReportPeers(state, korva, threads == 1 ? 1 : Cores());
    state.counters["photos"] = kPhotos;
}
BENCHMARK(BM_MakeAllPhotos)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The remake after one picture changed, against the full run on all cores.
void BM_RemakeAfterOneChange(benchmark::State& state)
{
    PhotoPane& photos = Photos();
    if (!photos.Ready()) {
        state.SkipWithError("no photos (ffmpeg missing?) or no JPEG plug-in");
        return;
    }
    photos.RemoveStore();
    const double full = photos.MakeAll(0);
    double total = 0;
    for (auto _ : state) {
        fs::last_write_time(photos.photos + "/photo100.jpg", fs::file_time_type::clock::now());
        total += photos.MakeAll(0);
    }
    const double remake = total / static_cast<double>(state.iterations());
    state.counters["full_s"] = full;
    state.counters["remake_s"] = remake;
    state.counters["remake_vs_full"] = remake / full;
}
BENCHMARK(BM_RemakeAfterOneChange)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A folder of 2,000 listed bitmaps with a store of 2,000 bands.
struct LargeStore {
    LargeStore()
    {
        const std::string folder = home.DriveD() + "/STORE";
        fs::create_directories(folder);
        CDib strip;
        InitSampleStrip(strip, kBands, 150, 90);
        for (std::uint32_t i = 0; i < strip.PixelBytes(); ++i)
            strip.Bits()[i] = static_cast<std::uint8_t>(i % 216);
        strip.SaveToNativePath(folder + "/TAVREN.BMS");
        std::ofstream index(folder + "/TAVREN.TXT", std::ios::binary);
        for (int k = 0; k < kBands; ++k) {
            char name[16];
            std::snprintf(name, sizeof name, "F%04d", k);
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
        pane->SetDisplayMode(0);
        ChangeFolder(*pane, "D:\\STORE");
        pane->FileList().show();
    }
    ~LargeStore()
    {
        store.reset();
        pane.reset();
    }
    static constexpr int kBands = 2000;
    BenchHome home;
    TestEnvironment environment;
    QuietPaneHost paneHost;
    QWidget window;
    std::unique_ptr<FilePane> pane;
    std::unique_ptr<SampleStore> store;
};

LargeStore& Large()
{
    return Made<LargeStore>();
}

void BM_LoadStore2000(benchmark::State& state)
{
    LargeStore& large = Large();
    OwnerDrawList& list = large.pane->FileList();
    for (auto _ : state)
        benchmark::DoNotOptimize(large.store->LoadStore(list.Data(), "D:\\STORE"));
    state.counters["bands"] = static_cast<double>(list.SampleNames().size());
    state.counters["pieces"] = static_cast<double>(list.SamplePieces().size());
}
BENCHMARK(BM_LoadStore2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One paint of the list's visible cells, every one a sample.
void BM_PaintPicturePage(benchmark::State& state)
{
    LargeStore& large = Large();
    OwnerDrawList& list = large.pane->FileList();
    list.SetTopIndex(1000);
    QImage image(list.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        list.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["cells"]
        = static_cast<double>(list.Geometry().VisibleRows() * list.Geometry().PaintedColumns());
}
BENCHMARK(BM_PaintPicturePage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
