// Reading a folder of 20,000 files through the DOS file system, against what `ls -l` does for
// the same folder (read the names, then lstat and one extended-attribute query per entry).
#include "BenchHome.h"
#include "platform/DosFs.h"
#include "platform/ShortNames.h"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr int kFiles = 20000;

// One temporary home with drive D: over a folder of kFiles long-named files, made once.
struct BigFolder {
    BenchHome home;
    const std::string folder = home.DriveD();

    BigFolder()
    {
        for (int i = 0; i < kFiles; ++i) {
            std::string name = folder + "/Holiday picture " + std::to_string(i) + ".jpeg";
            ::close(::open(name.c_str(), O_CREAT | O_WRONLY, 0666));
        }
        // Let the folder's change time settle, so that the alias table may be kept.
        ::sleep(3);
    }
};

BigFolder& Folder()
{
    static BigFolder folder;
    return folder;
}

void LsLong(benchmark::State& state)
{
    const std::string& folder = Folder().folder;
    for (auto _ : state) {
        DIR* dir = ::opendir(folder.c_str());
        std::size_t count = 0;
        char value[64];
        while (dirent* entry = ::readdir(dir)) {
            std::string path = folder + "/" + entry->d_name;
            struct stat st;
            ::lstat(path.c_str(), &st);
            ::lgetxattr(path.c_str(), "security.selinux", value, sizeof value);
            ++count;
        }
        ::closedir(dir);
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(LsLong)->Unit(benchmark::kMillisecond);

// The usual case: the folder was read before, its alias table is reused.
void FindFilesKnownFolder(benchmark::State& state)
{
    Folder();
    for (auto _ : state) {
        auto found = platform::FindFiles("D:\\*.*", 0x37);
        if (found.size() != kFiles)
            state.SkipWithError("entries missing");
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(FindFilesKnownFolder)->Unit(benchmark::kMillisecond);

// The first visit: the aliases of all 20,000 names are made as well.
void FindFilesFirstVisit(benchmark::State& state)
{
    Folder();
    for (auto _ : state) {
        state.PauseTiming();
        platform::ReloadDriveTable(); // forgets the alias tables
        state.ResumeTiming();
        auto found = platform::FindFiles("D:\\*.*", 0x37);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(FindFilesFirstVisit)->Unit(benchmark::kMillisecond);

// Opening one file by its alias in the big folder.
void ResolveOneAlias(benchmark::State& state)
{
    Folder();
    const std::string probe
        = "D:\\" + platform::MakeShortNames({ "Holiday picture 9.jpeg" }).front();
    for (auto _ : state) {
        auto native = platform::NativeFromDos(probe);
        benchmark::DoNotOptimize(native);
    }
}
BENCHMARK(ResolveOneAlias)->Unit(benchmark::kMicrosecond);

} // namespace
