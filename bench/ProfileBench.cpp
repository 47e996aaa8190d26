// Settings-file reads: a key from a file whose parsed copy is kept (what start-up and every option
// dialog do many times), the same read when the file must be parsed again, and one rewrite.
// Reading a kept file must cost a lookup and a stat, not a parse.
#include "platform/Profile.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSections = 60; // about the size of a file with many extension menus
constexpr int kKeys = 20;

// A settings file in a temporary folder, last changed an hour ago.
class BenchFile {
public:
    BenchFile()
    {
        char folder[] = "/tmp/korva-profile-bench-XXXXXX";
        folder_ = ::mkdtemp(folder);
        path_ = folder_ + "/KORVA.INI";
        std::ofstream out(path_, std::ios::binary);
        for (int s = 0; s < kSections; ++s) {
            out << "[EXT" << s << "]\r\n";
            for (int k = 0; k < kKeys; ++k)
                out << "Program" << k << "=C:\\TOOLS\\VIEWER" << k << ".EXE|##-p ##%f|C:\\WORK\r\n";
        }
        out.close();
        timespec old[2] = { { ::time(nullptr) - 3600, 0 }, { ::time(nullptr) - 3600, 0 } };
        ::utimensat(AT_FDCWD, path_.c_str(), old, 0);
    }
    ~BenchFile()
    {
        ::unlink(path_.c_str());
        ::rmdir(folder_.c_str());
    }
    const std::string& Path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

void BM_ReadKeptFile(benchmark::State& state)
{
    BenchFile file;
    platform::ForgetProfileCache();
    int i = 0;
    for (auto _ : state) {
        std::string section = "ext" + std::to_string(i % kSections);
        std::string key = "PROGRAM" + std::to_string(i % kKeys);
        benchmark::DoNotOptimize(platform::ReadProfileString(file.Path(), section, key, ""));
        ++i;
    }
}
BENCHMARK(BM_ReadKeptFile);

void BM_ReadParsedAgain(benchmark::State& state)
{
    BenchFile file;
    for (auto _ : state) {
        platform::ForgetProfileCache();
        benchmark::DoNotOptimize(
            platform::ReadProfileString(file.Path(), "EXT59", "Program19", ""));
    }
}
BENCHMARK(BM_ReadParsedAgain);

void BM_WriteOneKey(benchmark::State& state)
{
    BenchFile file;
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::WriteProfileNumber(file.Path(), "EXT30", "Count", ++i));
}
BENCHMARK(BM_WriteOneKey)->Unit(benchmark::kMicrosecond);

} // namespace
