// The folder tree following a pane into a folder of 5,000 subfolders (every tenth with a
// subfolder of its own): ShowPath on the tree's model and on the tree widget, which also hands
// the items to its list. The same run times "ls -l" on the same folder and reports it beside,
// with the ratio (the target is at most 1.0). And the tree following a path 300 and 1,000
// folders deep, whose time grows with the depth and not faster (the target: linear).
#include "BenchHome.h"
#include "model/DiskSubfolders.h"
#include "model/FolderTreeModel.h"
#include "panes/FolderTree.h"
#include "platform/DosFs.h"
#include "support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSubfolders = 5000;

// D:\BIG: the subfolders. Short lower-case names keep their upper-case form as 8.3 names; every
// seventh is a long name that needs an alias.
struct ManyFolders {
    ManyFolders()
    {
        fs::create_directories(Native());
        for (int i = 0; i < kSubfolders; ++i) {
            char name[64];
            if (i % 7 == 6)
                std::snprintf(name, sizeof name, "Project folder %05d", i);
            else
                std::snprintf(name, sizeof name, "d%06d", i);
            fs::create_directory(Native() + "/" + name);
            if (i % 10 == 0)
                fs::create_directory(Native() + "/" + name + "/sub");
        }
    }
    std::string Native() const { return home.DriveD() + "/BIG"; }
    BenchHome home;
};

ManyFolders& Folders()
{
    static ManyFolders folders;
    return folders;
}

double LsSeconds()
{
    static const double seconds = LsLongSeconds(Folders().Native());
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
    TestEnvironment environment;
    FolderTree tree(environment);
    tree.resize(200, 400);
    Measure(
        state, [&] { tree.ShowPath("D:\\BIG"); }, tree.Data().Items());
}
BENCHMARK(BM_ShowPathWidget)->Unit(benchmark::kMillisecond)->UseRealTime();

// D:\DEEP\D\D\...: one folder per level, made level by level through folder handles.
std::string DeepPath(int depth)
{
    static BenchHome& home = Folders().home;
    const std::string top = home.DriveD() + "/DEEP" + std::to_string(depth);
    std::string dos = "D:\\DEEP" + std::to_string(depth);
    if (!fs::exists(top)) {
        fs::create_directory(top);
        int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY);
        for (int level = 0; fd >= 0 && level < depth; ++level) {
            mkdirat(fd, "d", 0777);
            const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
            close(fd);
            fd = next;
        }
        if (fd >= 0)
            close(fd);
    }
    for (int level = 0; level < depth; ++level)
        dos += "\\D";
    return dos;
}

void BM_ShowPathDeep(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    const std::string path = DeepPath(depth);
    DiskSubfolders disk;
    FolderTreeModel model(disk);
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        model.ShowPath(path);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(model.Items().data());
    }
    const auto& items = model.Items();
    const bool shown = std::any_of(items.begin(), items.end(), [&](const std::string& item) {
        return FolderTreeModel::IsCurrent(item) && FolderTreeModel::PathOf(item) == path;
    });
    if (!shown)
        state.SkipWithError("the deepest folder is not current");
    const double perCall = total / static_cast<double>(state.iterations());
    state.counters["levels"] = depth;
    state.counters["show_ms"] = perCall * 1000;
    state.counters["us_per_level"] = perCall * 1e6 / depth;
}
BENCHMARK(BM_ShowPathDeep)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
