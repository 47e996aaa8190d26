// Reading and sorting a large folder: 20,000 files and 500 subfolders on a temporary drive,
// read by ReadFolder in each sort order. The same run times "ls -l" on the same folder and
// reports it beside, with the ratio (the target is at most 2).
#include "panes/DirectoryModel.h"
#include "panes/EntryOrder.h"
#include "panes/FileEntry.h"
#include "platform/DosFs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 20000;
constexpr int kFolders = 500;

class BigFolder {
public:
    BigFolder()
    {
        char pattern[] = "/tmp/korva-bench-XXXXXX";
        root_ = mkdtemp(pattern);
        folder_ = root_ + "/drive_d/BIG";
        fs::create_directories(folder_);
        // Names as a Linux folder holds them: mostly short lower-case names, which keep their
        // upper-case form as 8.3 names, and a quarter of long names that need aliases.
        const char* extensions[] = { "jpg", "bmp", "avi", "gif", "txt", "zip", "exe", "" };
        for (int i = 0; i < kFiles; ++i) {
            char name[64];
            const char* extension = extensions[i % 8];
            if (i % 4 == 3)
                std::snprintf(name, sizeof name, "Holiday picture %05d.jpeg", i);
            else
                std::snprintf(name, sizeof name, "f%07d%s%s", i, *extension ? "." : "", extension);
            std::string path = folder_ + "/" + name;
            int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
            if (fd >= 0) {
                if (ftruncate(fd, static_cast<off_t>((i * 7919) % 5000000)) != 0)
                    std::perror("ftruncate");
                close(fd);
            }
            Touch(path, i);
        }
        for (int i = 0; i < kFolders; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "dir%05d", i);
            fs::create_directory(folder_ + "/" + name);
            Touch(folder_ + "/" + name, i * 13);
        }
        setenv("KORVA_HOME", root_.c_str(), 1);
        std::FILE* table = std::fopen((root_ + "/drives.ini").c_str(), "w");
        if (table) {
            std::fprintf(table, "[Drives]\nDefaults=0\nC=3,%s/drive_c\nD=3,%s/drive_d\n",
                root_.c_str(), root_.c_str());
            std::fclose(table);
        }
        fs::create_directories(root_ + "/drive_c/WINDOWS");
        platform::ReloadDriveTable();
    }

    ~BigFolder()
    {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    const std::string& NativeFolder() const { return folder_; }

private:
    // Spreads the modification times over 25 years, so that the date order has work to do.
    static void Touch(const std::string& path, int i)
    {
        struct timespec times[2];
        times[0].tv_sec = times[1].tv_sec = 820454400 + static_cast<time_t>(i) * 39119;
        times[0].tv_nsec = times[1].tv_nsec = 0;
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    }

    std::string root_;
    std::string folder_;
};

BigFolder& Folder()
{
    static BigFolder folder;
    return folder;
}

// Wall time of one "ls -l" of the folder, output thrown away, in seconds.
double TimeLs(const std::string& folder)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string lsArg = "-l";
    std::string folderArg = folder;
    char* argv[] = { const_cast<char*>("ls"), lsArg.data(), folderArg.data(), nullptr };
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "ls", &actions, nullptr, argv, environ) == 0)
        waitpid(pid, &status, 0);
    auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    return std::chrono::duration<double>(end - start).count();
}

// The median of several runs, once per program run.
double LsSeconds()
{
    static double seconds = [] {
        std::vector<double> runs;
        for (int i = 0; i < 9; ++i)
            runs.push_back(TimeLs(Folder().NativeFolder()));
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    }();
    return seconds;
}

void BM_ReadFolder(benchmark::State& state)
{
    const double ls = LsSeconds();
    FileListData list;
    list.sortMode = static_cast<int>(state.range(0));
    OpenFolder(list, "D:\\BIG");
    if (list.Count() != kFiles + kFolders + 1) {
        state.SkipWithError("the folder did not read in full");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        ReadFolder(list);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(list.Items().data());
    }
    const double perRead = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * list.Count());
    state.counters["entries"] = list.Count();
    state.counters["read_ms"] = perRead * 1000;
    state.counters["ls_l_ms"] = ls * 1000;
    state.counters["vs_ls_l"] = perRead / ls;
}
BENCHMARK(BM_ReadFolder)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sort alone, on the lines of the same folder.
void BM_SortLines(benchmark::State& state)
{
    FileListData list;
    OpenFolder(list, "D:\\BIG");
    std::vector<std::string> lines(list.Items().begin(), list.Items().end());
    const int mode = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(SortedOrder(lines, mode, EntryPass::Files));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}
BENCHMARK(BM_SortLines)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
