// Reading and sorting a large folder: 20,000 files and 500 subfolders on a temporary drive,
// read by ReadFolder in each sort order. The same run times "ls -l" on the same folder and
// reports it beside, with the ratio (the target is at most 2).
#include "BenchHome.h"
#include "model/DirectoryModel.h"
#include "model/EntryOrder.h"
#include "model/FileEntry.h"
#include "platform/DosFs.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 20000;
constexpr int kFolders = 500;

// D:\BIG: the files and the subfolders.
struct BigFolder {
    BigFolder()
    {
        MakeBenchFiles(Native(), kFiles);
        for (int i = 0; i < kFolders; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "dir%05d", i);
            fs::create_directory(Native() + "/" + name);
            SpreadModificationTime(Native() + "/" + name, i * 13);
        }
    }
    std::string Native() const { return home.DriveD() + "/BIG"; }
    BenchHome home;
};

BigFolder& Folder()
{
    static BigFolder folder;
    return folder;
}

double LsSeconds()
{
    static const double seconds = LsLongSeconds(Folder().Native());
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
