// Copying through the drop batch with the copy window shown and painting: a 2 GiB file and a tree
// of 10,000 small files (100 folders of 100 files, 1 to 16 KiB), each timed beside "cp" and, for
// the tree, "cp -r" and "cp -a" (which keeps what the engine keeps: times, modes, attributes,
// ACLs, links) on the same data in the same run. Targets: the large file at least 0.9 times
// cp's throughput, the tree at least 0.7 times cp -r's and 0.9 times cp -a's. The data lies on the
// real disk under /tmp (the benchmark says so when /tmp is a tmpfs) and is removed at the end;
// every copy starts after the previous one was flushed, so that neither pays for the other's
// writing back.
#include "BenchHome.h"
#include "fileops/ConfirmCopyLoopControl.h"
#include "fileops/CopyProgress.h"
#include "fileops/DropBatch.h"
#include "support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kLargeFile = 2ull << 30;
constexpr int kTreeFolders = 100;
constexpr int kFilesPerFolder = 100;

void WriteData(const std::string& path, std::uint64_t size, unsigned seed)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    std::vector<std::uint64_t> block((8u << 20) / sizeof(std::uint64_t));
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (std::uint64_t written = 0; written < size;) {
        for (std::uint64_t& word : block) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        const std::size_t bytes
            = static_cast<std::size_t>(std::min<std::uint64_t>(size - written, block.size() * 8));
        std::fwrite(block.data(), 1, bytes, file);
        written += bytes;
    }
    std::fclose(file);
}

// D:\DATA\BIG.BIN and the tree D:\DATA\TREE; copies go to D:\OUT (the engine) and D:\CP (cp).
struct CopyData {
    CopyData()
    {
        fs::create_directories(Native("DATA/TREE"));
        WriteData(Native("DATA/BIG.BIN"), kLargeFile, 1);
        for (int folder = 0; folder < kTreeFolders; ++folder) {
            const std::string path = Native("DATA/TREE/album " + std::to_string(folder));
            fs::create_directory(path);
            for (int file = 0; file < kFilesPerFolder; ++file) {
                const unsigned n = static_cast<unsigned>(folder * kFilesPerFolder + file);
                WriteData(path + "/photo " + std::to_string(file) + ".jpg",
                    1024 + (n * 7919u) % (15 * 1024), n + 2);
            }
        }
        ::sync();
    }
    std::string Native(const std::string& relative) const { return home.DriveD() + "/" + relative; }
    BenchHome home;
};

CopyData& Data()
{
    static CopyData data;
    return data;
}

bool Flushed()
{
    ::sync();
    return true;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs cp with the arguments; its wall time in seconds, or a negative value when it failed.
double TimeCp(std::vector<std::string> args)
{
    std::vector<char*> argv { const_cast<char*>("cp") };
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    waitpid(pid, &status, 0);
    const double seconds = Seconds(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// Copies one entry of D:\DATA into D:\OUT through the drop batch, the copy window shown.
double TimeEngine(const std::string& source)
{
    TestEnvironment environment;
    environment.SetDragSource(DragSourceKind::FileList);
    CopyProgress window(environment, nullptr);
    ConfirmCopyLoopControl control(environment, nullptr, &window);
    CopyBatch batch;
    batch.sources = { source };
    batch.destination = "D:\\OUT";
    batch.question = CopyQuestion::None;
    batch.afterCopy = SourcesAfterCopy::Keep;
    batch.progress = ProgressDisplay::Shown;
    const auto start = std::chrono::steady_clock::now();
    const BatchResult result = CopyDroppedEntries(environment, nullptr, control, batch);
    const double seconds = Seconds(start);
    return result == BatchResult::Done ? seconds : -1;
}

// How cp is run beside the engine: its option ("" for none) and the counter of its ratio.
struct CpRun {
    std::string option;
    std::string counter;
};

// Times the engine and each cp run alternately on `entry` of D:\DATA, the copies removed after
// each run; reports the best run of each.
void CompareWithCp(benchmark::State& state, const std::string& entry, const std::string& dosEntry,
    double bytes, const std::vector<CpRun>& runs)
{
    CopyData& data = Data();
    struct statfs disk { };
    if (::statfs("/tmp", &disk) == 0 && disk.f_type == 0x01021994)
        state.SkipWithError("/tmp is a tmpfs: the figures would not be the disk's");
    double bestEngine = 1e9;
    std::vector<double> bestCp(runs.size(), 1e9);
    for (auto _ : state) {
        double engine = 0;
        bool failed = false;
        for (std::size_t run = 0; run <= runs.size() && !failed; ++run) {
            fs::remove_all(data.Native("OUT"));
            fs::remove_all(data.Native("CP"));
            fs::create_directories(data.Native("OUT"));
            fs::create_directories(data.Native("CP"));
            Flushed();
            if (run == 0) {
                engine = TimeEngine(dosEntry);
                failed = engine < 0;
                if (failed)
                    state.SkipWithError("the engine's copy failed");
                continue;
            }
            std::vector<std::string> args;
            if (!runs[run - 1].option.empty())
                args.push_back(runs[run - 1].option);
            args.push_back(data.Native("DATA/" + entry));
            args.push_back(data.Native("CP") + "/");
            const double cp = TimeCp(args);
            failed = cp < 0;
            if (failed)
                state.SkipWithError("cp is missing or failed");
            bestCp[run - 1] = std::min(bestCp[run - 1], cp);
        }
        if (failed)
            break;
        bestEngine = std::min(bestEngine, engine);
        state.SetIterationTime(engine);
    }
    fs::remove_all(data.Native("OUT"));
    fs::remove_all(data.Native("CP"));
    if (bestEngine >= 1e9)
        return;
    state.counters["engine_MBps"] = bytes / bestEngine / 1e6;
    for (std::size_t run = 0; run < runs.size(); ++run)
        state.counters[runs[run].counter] = bestCp[run] / bestEngine;
}

void BM_CopyLargeFile(benchmark::State& state)
{
    CompareWithCp(state, "BIG.BIN", "D:\\DATA\\BIG.BIN", static_cast<double>(kLargeFile),
        { { "", "vs_cp" } });
}
BENCHMARK(BM_CopyLargeFile)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CopySmallFileTree(benchmark::State& state)
{
    double bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(Data().Native("DATA/TREE")))
        bytes += entry.is_regular_file() ? static_cast<double>(entry.file_size()) : 0;
    CompareWithCp(
        state, "TREE", "D:\\DATA\\TREE", bytes, { { "-r", "vs_cp_r" }, { "-a", "vs_cp_a" } });
    state.counters["files"] = kTreeFolders * kFilesPerFolder;
}
BENCHMARK(BM_CopySmallFileTree)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
