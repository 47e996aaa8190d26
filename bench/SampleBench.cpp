// Making samples. MakeAll over 40, 200 and 800 JPEG photos of 4000 x 3000 (made once with ffmpeg
// into a scratch folder, $KORVA_BENCH_PHOTOS or /tmp/korva-bench-photo-stock, and kept for later
// runs; each run works in a folder of its own holding links to the first photos), with the JPEG
// plug-in, decoding sequentially (no worker) and on all cores; the 800 remade after one picture
// changed and after none; and in the same run vipsthumbnail and ImageMagick's convert -thumbnail
// 150x90 (-define jpeg:size=300x180) on the same files, one process at a time with one thread,
// and as many processes as cores. A missing peer is skipped with a message. Targets: the whole
// run at most 0.8 times the fastest peer at the same parallelism, the remake after one change at
// most 5 % of the full run.
//
// Also: MakeAll over 1,000, 5,000 and 20,000 small pictures in one folder (target: the cost per
// picture at 20,000 at most 1.2 times that at 1,000), LoadStore of a store of 2,000 bands, and
// the paint of a page of picture cells.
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
#include <QImage>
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

constexpr int kMostPhotos = 800;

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
std::string PhotoStock()
{
    const char* given = std::getenv("KORVA_BENCH_PHOTOS");
    const std::string folder = given ? given : "/tmp/korva-bench-photo-stock";
    if (fs::exists(folder + "/photo" + std::to_string(kMostPhotos) + ".jpg"))
        return folder;
    if (!HasProgram("ffmpeg"))
        return {};
    fs::create_directories(folder);
    const std::string command = "ffmpeg -loglevel error -y -f lavfi -i "
                                "'testsrc2=s=4000x3000:r=1,noise=alls=12:allf=t+u' -frames:v "
        + std::to_string(kMostPhotos) + " -q:v 3 '" + folder + "/photo%03d.jpg'";
    return std::system(command.c_str()) == 0 ? folder : std::string();
}

// A pane, the store hooked in, the plug-in host loaded with the plug-ins built beside korva; the
// folders D:\P40, D:\P200 and D:\P800 hold links to the first photos of the stock, so that each
// run's samples and store stay in a folder of its own, and D:\S1000 and D:\S20000 small
// pictures.
struct PhotoPane {
    PhotoPane()
    {
        stock = PhotoStock();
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
        pluginHost
            = std::make_unique<PluginHost>(&window, std::vector<std::string> { "C:\\KORVA" });
        host = std::make_unique<PluginSampleHost>(*pluginHost);
    }
    ~PhotoPane()
    {
        store.reset();
        pane.reset();
    }
    bool HasJpegPlugin() const { return pluginHost->Plugins().FindSlot(".JPG").has_value(); }
    bool Ready() const { return !stock.empty() && HasJpegPlugin(); }

    // The native folder of the run over `count` photos, made at the first call.
    std::string Folder(int count)
    {
        const std::string folder = home.DriveD() + "/P" + std::to_string(count);
        if (fs::exists(folder))
            return folder;
        fs::create_directory(folder);
        for (int n = 1; n <= count; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "/photo%03d.jpg", n);
            fs::create_symlink(stock + name, folder + name);
        }
        return folder;
    }
    // A photo of the folder of its own, so that changing it changes no other folder's photo.
    std::string OwnPhoto(int count, int n)
    {
        char name[32];
        std::snprintf(name, sizeof name, "/photo%03d.jpg", n);
        const std::string path = Folder(count) + name;
        if (fs::is_symlink(path)) {
            fs::remove(path);
            fs::copy_file(stock + name, path);
        }
        return path;
    }
    // The native folder D:\S<count> of `count` JPEG pictures of 64 x 48, made at the first call.
    std::string SmallFolder(int count)
    {
        const std::string folder = home.DriveD() + "/S" + std::to_string(count);
        if (fs::exists(folder))
            return folder;
        fs::create_directory(folder);
        QImage picture(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                picture.setPixel(x, y, qRgb(x * 4, y * 5, 128));
        const std::string first = folder + "/S0000001.JPG";
        picture.save(QString::fromStdString(first), "JPG", 90);
        for (int n = 2; n <= count; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "/S%07d.JPG", n);
            fs::copy_file(first, folder + name);
        }
        return folder;
    }
    void RemoveStore(const std::string& folder)
    {
        fs::remove(folder + "/TAVREN.BMS");
        fs::remove(folder + "/TAVREN.TXT");
    }
    void RemoveStore(int count) { RemoveStore(Folder(count)); }
    bool HasStore(int count) { return fs::exists(Folder(count) + "/TAVREN.BMS"); }
    // The pane shows the folder in the first picture mode, as before the user presses 08.
    double MakeAll(int count, unsigned threads)
    {
        Folder(count);
        return MakeAllIn("D:\\P" + std::to_string(count), threads);
    }
    double MakeAllIn(const std::string& dosFolder, unsigned threads)
    {
        pane->SetDisplayMode(0);
        ChangeFolder(*pane, dosFolder);
        const auto start = std::chrono::steady_clock::now();
        SampleWork work { *pane, *store, host.get(), threads };
        ::MakeAll(work);
        return Seconds(start);
    }

    BenchHome home;
    std::string stock;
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

// A peer over the `count` photos: `processes` at once, each given its share of the files. Seconds,
// or a negative value when the peer is missing. The command writes to OUT.
double PeerSeconds(const char* program, std::string perFiles, int count, unsigned processes)
{
    if (!HasProgram(program))
        return -1;
    const std::string folder = Photos().Folder(count);
    const std::string out = folder + "-out";
    fs::remove_all(out);
    fs::create_directories(out);
    perFiles.replace(perFiles.find("OUT"), 3, out);
    const unsigned share = (count + processes - 1) / processes;
    const std::string command = "cd '" + folder + "' && ls photo*.jpg | xargs -P "
        + std::to_string(processes) + " -n " + std::to_string(share) + " sh -c '" + perFiles
        + "' _ >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds = Seconds(start);
    fs::remove_all(out);
    return status == 0 ? seconds : -1;
}

double VipsSeconds(int count, unsigned processes)
{
    return PeerSeconds("vipsthumbnail",
        "VIPS_CONCURRENCY=1 vipsthumbnail --size 150x90 -o \"OUT/%s.jpg\" \"$@\"", count,
        processes);
}

// ImageMagick's convert, by the name of Debian's own program where it has one, so that a wrapper
// of the same name earlier on PATH is not timed with it.
double ConvertSeconds(int count, unsigned processes)
{
    const std::string convert = HasProgram("convert-im6.q16") ? "convert-im6.q16" : "convert";
    return PeerSeconds(convert.c_str(),
        "for f; do MAGICK_THREAD_LIMIT=1 " + convert
            + " -define jpeg:size=300x180 \"$f\" -thumbnail 150x90 \"OUT/$f.bmp\"; done",
        count, processes);
}

void ReportPeers(benchmark::State& state, double korva, int count, unsigned processes)
{
    const double vips = VipsSeconds(count, processes);
    const double convert = ConvertSeconds(count, processes);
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

// range(0): photos; range(1): decoding threads (1 none, 0 all cores); the peers run as one
// process or as many as cores.
void BM_MakeAllPhotos(benchmark::State& state)
{
    PhotoPane& photos = Photos();
    if (!photos.Ready()) {
        state.SkipWithError("no photos (ffmpeg missing?) or no JPEG plug-in");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    const unsigned threads = static_cast<unsigned>(state.range(1));
    double total = 0;
    for (auto _ : state) {
        photos.RemoveStore(count);
        total += photos.MakeAll(count, threads);
    }
    const double korva = total / static_cast<double>(state.iterations());
    if (!photos.HasStore(count)) {
        state.SkipWithError("no store was made");
        return;
    }
    ReportPeers(state, korva, count, threads == 1 ? 1 : Cores());
}
BENCHMARK(BM_MakeAllPhotos)
    ->ArgNames({ "photos", "threads" })
    ->Args({ 40, 0 })
    ->Args({ 40, 1 })
    ->Args({ 200, 0 })
    ->Args({ 200, 1 })
    ->Args({ kMostPhotos, 0 })
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// korva-tool store over the 40 photos, each run a process of its own, start-up and all, against
// the peers on all cores: what a short run costs a user of the tool.
void BM_ToolStorePhotos(benchmark::State& state)
{
    PhotoPane& photos = Photos();
    if (!photos.Ready()) {
        state.SkipWithError("no photos (ffmpeg missing?) or no JPEG plug-in");
        return;
    }
    constexpr int kCount = 40;
    photos.Folder(kCount);
    const std::string command = std::string(KORVA_BUILT_PROGRAM_DIR) + "/korva-tool store 'D:\\P"
        + std::to_string(kCount) + "' >/dev/null 2>&1";
    double total = 0;
    for (auto _ : state) {
        photos.RemoveStore(kCount);
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("korva-tool store failed");
            return;
        }
        total += Seconds(start);
    }
    ReportPeers(state, total / static_cast<double>(state.iterations()), kCount, Cores());
}
BENCHMARK(BM_ToolStorePhotos)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The start of korva-tool that every short run pays: "korva-tool drives", which computes next to
// nothing.
void BM_ToolStart(benchmark::State& state)
{
    const std::string command
        = std::string(KORVA_BUILT_PROGRAM_DIR) + "/korva-tool drives >/dev/null 2>&1";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_ToolStart)->Unit(benchmark::kMillisecond)->UseRealTime();

// The remake of the 800 after one picture changed, against the full run on all cores; and the
// remake with nothing changed.
void BM_RemakeAfterOneChange(benchmark::State& state)
{
    PhotoPane& photos = Photos();
    if (!photos.Ready()) {
        state.SkipWithError("no photos (ffmpeg missing?) or no JPEG plug-in");
        return;
    }
    const std::string changed = photos.OwnPhoto(kMostPhotos, kMostPhotos / 2);
    photos.RemoveStore(kMostPhotos);
    const double full = photos.MakeAll(kMostPhotos, 0);
    double total = 0;
    for (auto _ : state) {
        fs::last_write_time(changed, fs::file_time_type::clock::now());
        total += photos.MakeAll(kMostPhotos, 0);
    }
    const double remake = total / static_cast<double>(state.iterations());
    const double unchanged = photos.MakeAll(kMostPhotos, 0);
    state.counters["full_s"] = full;
    state.counters["remake_s"] = remake;
    state.counters["remake_vs_full"] = remake / full;
    state.counters["unchanged_s"] = unchanged;
}
BENCHMARK(BM_RemakeAfterOneChange)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Small pictures, many of them: what a picture costs at 1,000, 5,000 and 20,000 in one folder, on
// all cores.
void BM_MakeAllSmallPictures(benchmark::State& state)
{
    PhotoPane& photos = Photos();
    if (!photos.HasJpegPlugin()) {
        state.SkipWithError("no JPEG plug-in");
        return;
    }
    static double perPictureAt1000 = 0;
    const int count = static_cast<int>(state.range(0));
    const std::string folder = photos.SmallFolder(count);
    double total = 0;
    for (auto _ : state) {
        photos.RemoveStore(folder);
        total += photos.MakeAllIn("D:\\S" + std::to_string(count), 0);
    }
    const double perPicture = total / static_cast<double>(state.iterations()) / count;
    if (count == 1000)
        perPictureAt1000 = perPicture;
    state.counters["per_picture_ms"] = perPicture * 1000;
    if (count != 1000 && perPictureAt1000 > 0)
        state.counters["vs_1000"] = perPicture / perPictureAt1000;
}
BENCHMARK(BM_MakeAllSmallPictures)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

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
