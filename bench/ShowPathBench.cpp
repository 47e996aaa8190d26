// The folder tree following a pane into a folder of 5,000 subfolders (every tenth with a
// subfolder of its own): ShowPath on the tree's model and on the tree widget, which also hands
// the items to its list. The same run times "ls -l" on the same folder and reports it beside,
// with the ratio (the target is under 2).
#include "panes/DiskSubfolders.h"
#include "panes/FolderTree.h"
#include "panes/FolderTreeModel.h"
#include "platform/DosFs.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kSubfolders = 5000;

class ManyFolders {
public:
    ManyFolders()
    {
        char pattern[] = "/tmp/korva-bench-XXXXXX";
        root_ = mkdtemp(pattern);
        folder_ = root_ + "/drive_d/BIG";
        fs::create_directories(folder_);
        // Short lower-case names keep their upper-case form as 8.3 names; every seventh is a
        // long name that needs an alias.
        for (int i = 0; i < kSubfolders; ++i) {
            char name[64];
            if (i % 7 == 6)
                std::snprintf(name, sizeof name, "Project folder %05d", i);
            else
                std::snprintf(name, sizeof name, "d%06d", i);
            fs::create_directory(folder_ + "/" + name);
            if (i % 10 == 0)
                fs::create_directory(folder_ + "/" + name + "/sub");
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

    ~ManyFolders()
    {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    const std::string& NativeFolder() const { return folder_; }

private:
    std::string root_;
    std::string folder_;
};

ManyFolders& Folders()
{
    static ManyFolders folders;
    return folders;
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
            runs.push_back(TimeLs(Folders().NativeFolder()));
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    }();
    return seconds;
}

template <typename ShowPath>
void Measure(benchmark::State& state, ShowPath showPath, const std::vector<std::string>& items)
{
    const double ls = LsSeconds();
    showPath();
    // The drive, BIG and its subfolders.
    if (items.size() != static_cast<std::size_t>(kSubfolders) + 2) {
        state.SkipWithError("the tree did not show every subfolder");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        showPath();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(items.data());
    }
    const double perCall = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(items.size()));
    state.counters["entries"] = static_cast<double>(items.size());
    state.counters["show_ms"] = perCall * 1000;
    state.counters["ls_l_ms"] = ls * 1000;
    state.counters["vs_ls_l"] = perCall / ls;
}

void BM_ShowPathModel(benchmark::State& state)
{
    Folders();
    DiskSubfolders disk;
    FolderTreeModel model(disk);
    Measure(
        state, [&] { model.ShowPath("D:\\BIG"); }, model.Items());
}
BENCHMARK(BM_ShowPathModel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShowPathWidget(benchmark::State& state)
{
    Folders();
    FolderTree tree;
    tree.resize(200, 400);
    Measure(
        state, [&] { tree.ShowPath("D:\\BIG"); }, tree.Data().Items());
}
BENCHMARK(BM_ShowPathWidget)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
