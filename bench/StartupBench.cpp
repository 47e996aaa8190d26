// Start-up as a whole process under an X server ($DISPLAY: Xvfb, no window manager): from the
// spawn of a program until its main window is first drawn on the server, which the benchmark
// sees through the X damage extension (the time the server maps the window, before anything is
// drawn in it, is reported beside it). A minimal Qt program is the measure, twice: showing one
// empty window, and showing a line of Japanese and Latin text in a label, as every program that
// shows text must first set up its fonts and their fallbacks. KORVA is started on a folder of 5
// files and on one of 20,000 (its first folder is read in the first sizing, before the map, so
// that the first paint shows it). The four are started in turns; each benchmark reports the
// median of its runs and its ratios to the minimal windows' medians. The targets: at most 1.2
// times the minimal window that shows text, and the folder of 20,000 files at most 100 ms more
// than the small one.
//
// The first frame must be the whole window: the window's picture at its first drawing is kept
// and compared with its picture a moment later, once everything after the first paint has run;
// first_frame_whole is the share of runs in which the two were the same.
//
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/bench/StartupBench
#include "BenchHome.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kBigFolderFiles = 20000;
constexpr int kRuns = 21;
// How long after its first drawing a window is taken to have settled.
constexpr auto kSettleTime = std::chrono::milliseconds(300);
// The text of the minimal window that shows text.
constexpr const char* kShownText = "最小の窓 minimal window";

// The benchmark home: C:\KORVA holds links to the built programs, plug-ins and manuals, so that
// KORVA starts there as from an installed program folder; D:\SMALL holds 5 files, D:\BIG 20,000.
struct StartHome {
    StartHome()
    {
        const fs::path folder = std::getenv("KORVA_PROGRAM_DIR");
        for (const fs::directory_entry& entry : fs::directory_iterator(KORVA_BUILT_PROGRAM_DIR)) {
            if (entry.is_regular_file())
                fs::create_symlink(entry.path(), folder / entry.path().filename());
        }
        korva = folder / "korva";
        small = home.DriveD() + "/SMALL";
        big = home.DriveD() + "/BIG";
        MakeBenchFiles(small, 5);
        MakeBenchFiles(big, kBigFolderFiles);
        runtime = home.DriveD() + "/../runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        // The children show their windows on the X server, not on the benchmark's offscreen one.
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }

    BenchHome home;
    std::string korva;
    std::string small;
    std::string big;
    std::string runtime;
};

StartHome& Home()
{
    static StartHome home;
    return home;
}

// One start: seconds from the spawn until the server mapped the main window and until the
// window was first drawn, and whether the picture of that first drawing was the window's picture
// once it settled.
struct Start {
    double mapped = 0;
    double drawn = 0;
    bool firstFrameWhole = false;
};

// The window's picture as the server holds it; empty when it cannot be read.
std::vector<char> PictureOf(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return {};
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
        static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<char> picture(
        image->data, image->data + static_cast<std::size_t>(image->bytes_per_line) * image->height);
    XDestroyImage(image);
    return picture;
}

// Starts `argv` and watches the server for its main window: the first top-level window that is
// mapped (override-redirect windows, such as Qt's own helpers, are passed over). Every top-level
// window the program creates is watched for damage, so that the first drawing after the map is
// seen. Nothing when no window is drawn within 20 s. The program is killed afterwards.
std::optional<Start> StartOnce(Display* display, int damageEvent, std::vector<std::string> argv)
{
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return std::nullopt;
    auto secondsSinceStart
        = [start] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    Start result;
    Window mainWindow = None;
    bool drawn = false;
    const Clock::time_point deadline = start + std::chrono::seconds(20);
    while (!drawn && Clock::now() < deadline) {
        if (XPending(display) == 0) {
            pollfd wait { ConnectionNumber(display), POLLIN, 0 };
            poll(&wait, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify && event.xcreatewindow.parent == root
            && !event.xcreatewindow.override_redirect) {
            XDamageCreate(display, event.xcreatewindow.window, XDamageReportRawRectangles);
            XFlush(display);
        } else if (event.type == MapNotify && !event.xmap.override_redirect && !mainWindow) {
            result.mapped = secondsSinceStart();
            mainWindow = event.xmap.window;
        } else if (event.type == damageEvent + XDamageNotify && mainWindow
            && reinterpret_cast<XDamageNotifyEvent&>(event).drawable == mainWindow) {
            result.drawn = secondsSinceStart();
            drawn = true;
        }
    }
    if (drawn) {
        const std::vector<char> first = PictureOf(display, mainWindow);
        std::this_thread::sleep_for(kSettleTime);
        result.firstFrameWhole = !first.empty() && first == PictureOf(display, mainWindow);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    XSelectInput(display, root, NoEventMask);
    XSync(display, True);
    if (!drawn)
        return std::nullopt;
    return result;
}

Display* TheDisplay()
{
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

// The damage extension's first event number; nothing when the server lacks the extension.
std::optional<int> DamageEvent(Display* display)
{
    int event = 0;
    int error = 0;
    if (!display || !XDamageQueryExtension(display, &event, &error))
        return std::nullopt;
    return event;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The programs the benchmarks start.
enum Program { kMinimal, kMinimalText, kKorvaSmall, kKorvaBig, kPrograms };

std::vector<std::string> CommandOf(Program program)
{
    switch (program) {
    case kMinimal:
        return { KORVA_MINIMAL_WINDOW };
    case kMinimalText:
        return { KORVA_MINIMAL_WINDOW, kShownText };
    case kKorvaSmall:
        return { Home().korva, Home().small };
    default:
        return { Home().korva, Home().big };
    }
}

// kRuns starts of each program, taken in turns (the two minimal windows, KORVA on the small
// folder, KORVA on the big one, and again), so that a machine whose load changes during the run
// weighs on all of them alike; each program is started once first without counting (that start
// writes KORVA's first settings and fills the caches). Empty when a start draws no window.
const std::vector<std::vector<Start>>& Starts()
{
    static const std::vector<std::vector<Start>> starts = [] {
        Home(); // which also points the programs at the X server
        const int damageEvent = *DamageEvent(TheDisplay());
        std::vector<std::vector<Start>> all(kPrograms);
        for (int program = 0; program < kPrograms; ++program) {
            if (!StartOnce(TheDisplay(), damageEvent, CommandOf(Program(program))))
                return std::vector<std::vector<Start>>();
        }
        for (int run = 0; run < kRuns; ++run) {
            for (int program = 0; program < kPrograms; ++program) {
                const std::optional<Start> start
                    = StartOnce(TheDisplay(), damageEvent, CommandOf(Program(program)));
                if (!start)
                    return std::vector<std::vector<Start>>();
                all[program].push_back(*start);
            }
        }
        return all;
    }();
    return starts;
}

double MedianOf(const std::vector<Start>& starts, double Start::*time)
{
    std::vector<double> times;
    for (const Start& start : starts)
        times.push_back(start.*time);
    return Median(times);
}

// Reports the starts of one program: each run is an iteration of its time to its first drawn
// window; the counters give the median to the first drawing and to the map, the ratios to the
// two minimal windows' medians, and the share of runs whose first frame was the whole window.
void ReportStarts(benchmark::State& state, Program program)
{
    if (!TheDisplay() || !DamageEvent(TheDisplay())) {
        state.SkipWithError("no X server with the damage extension: run under xvfb-run");
        return;
    }
    const std::vector<std::vector<Start>>& all = Starts();
    if (all.empty()) {
        state.SkipWithError("a program drew no window");
        return;
    }
    const std::vector<Start>& starts = all[program];
    std::size_t run = 0;
    for (auto _ : state)
        state.SetIterationTime(starts[run++ % starts.size()].drawn);
    const double median = MedianOf(starts, &Start::drawn);
    const double minimal = MedianOf(all[kMinimal], &Start::drawn);
    const double minimalText = MedianOf(all[kMinimalText], &Start::drawn);
    const auto whole = std::count_if(
        starts.begin(), starts.end(), [](const Start& start) { return start.firstFrameWhole; });
    state.counters["median_ms"] = median * 1000;
    state.counters["mapped_ms"] = MedianOf(starts, &Start::mapped) * 1000;
    state.counters["x_minimal"] = minimal > 0 ? median / minimal : 0;
    state.counters["x_text"] = minimalText > 0 ? median / minimalText : 0;
    state.counters["first_frame_whole"] = static_cast<double>(whole) / starts.size();
}

void BM_MinimalQtWindow(benchmark::State& state)
{
    ReportStarts(state, kMinimal);
}

void BM_MinimalQtWindowWithText(benchmark::State& state)
{
    ReportStarts(state, kMinimalText);
}

void BM_KorvaOnFiveFiles(benchmark::State& state)
{
    ReportStarts(state, kKorvaSmall);
}

void BM_KorvaOn20000Files(benchmark::State& state)
{
    ReportStarts(state, kKorvaBig);
}

} // namespace

BENCHMARK(BM_MinimalQtWindow)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinimalQtWindowWithText)
    ->UseManualTime()
    ->Iterations(kRuns)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KorvaOnFiveFiles)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KorvaOn20000Files)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
