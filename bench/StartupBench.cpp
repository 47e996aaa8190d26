// Start-up as a whole process under an X server ($DISPLAY: Xvfb, no window manager): from the
// spawn of a program until the server maps its main window. A minimal Qt program that shows one
// empty window is the measure; KORVA is started on a folder of 5 files and on one of 20,000 (its
// first folder is read in the first sizing, before the map, so that the first paint shows it).
// The three are started in turns; each benchmark reports the median of its runs and its ratio to
// the minimal window's median. The targets: at most 1.2 for KORVA, and the folder of 20,000 files
// at most 100 ms more than the small one.
//
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/bench/StartupBench
#include "BenchHome.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kBigFolderFiles = 20000;
constexpr int kRuns = 21;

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

// Seconds from the spawn of `argv` until the server maps a top-level window of it (override-
// redirect windows, such as Qt's own helpers, are passed over); nothing when no window is
// mapped within 20 s. The program is killed afterwards.
std::optional<double> SecondsToMappedWindow(Display* display, std::vector<std::string> argv)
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
    std::optional<double> seconds;
    const Clock::time_point deadline = start + std::chrono::seconds(20);
    while (!seconds && Clock::now() < deadline) {
        if (XPending(display) == 0) {
            pollfd wait { ConnectionNumber(display), POLLIN, 0 };
            poll(&wait, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && !event.xmap.override_redirect)
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    XSelectInput(display, root, NoEventMask);
    XSync(display, True);
    return seconds;
}

Display* TheDisplay()
{
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The programs the benchmarks start.
enum Program { kMinimal, kKorvaSmall, kKorvaBig, kPrograms };

std::vector<std::string> CommandOf(Program program)
{
    switch (program) {
    case kMinimal:
        return { KORVA_MINIMAL_WINDOW };
    case kKorvaSmall:
        return { Home().korva, Home().small };
    default:
        return { Home().korva, Home().big };
    }
}

// kRuns start times of each program, taken in turns (the minimal window, KORVA on the small
// folder, KORVA on the big one, and again), so that a machine whose load changes during the run
// weighs on all three alike; each program is started once first without counting (that start
// writes KORVA's first settings and fills the caches). Empty when a start maps no window.
const std::vector<std::vector<double>>& StartTimes()
{
    static const std::vector<std::vector<double>> times = [] {
        Home(); // which also points the programs at the X server
        std::vector<std::vector<double>> all(kPrograms);
        for (int program = 0; program < kPrograms; ++program) {
            if (!SecondsToMappedWindow(TheDisplay(), CommandOf(Program(program))))
                return std::vector<std::vector<double>>();
        }
        for (int run = 0; run < kRuns; ++run) {
            for (int program = 0; program < kPrograms; ++program) {
                const std::optional<double> seconds
                    = SecondsToMappedWindow(TheDisplay(), CommandOf(Program(program)));
                if (!seconds)
                    return std::vector<std::vector<double>>();
                all[program].push_back(*seconds);
            }
        }
        return all;
    }();
    return times;
}

// Reports the starts of one program: each run is an iteration of its own time; the counters
// give the median, the minimal window's median and the ratio of the two.
void ReportStarts(benchmark::State& state, Program program)
{
    if (!TheDisplay()) {
        state.SkipWithError("no X server: run under xvfb-run");
        return;
    }
    const std::vector<std::vector<double>>& all = StartTimes();
    if (all.empty()) {
        state.SkipWithError("a program mapped no window");
        return;
    }
    const std::vector<double>& times = all[program];
    std::size_t run = 0;
    for (auto _ : state)
        state.SetIterationTime(times[run++ % times.size()]);
    const double median = Median(times);
    const double minimal = Median(all[kMinimal]);
    state.counters["median_ms"] = median * 1000;
    state.counters["minimal_ms"] = minimal * 1000;
    state.counters["x_minimal"] = minimal > 0 ? median / minimal : 0;
}

void BM_MinimalQtWindow(benchmark::State& state)
{
    ReportStarts(state, kMinimal);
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
BENCHMARK(BM_KorvaOnFiveFiles)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KorvaOn20000Files)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
