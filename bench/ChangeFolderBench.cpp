// Changing a pane's folder into a folder of 20,000 files: from the call to ChangeFolder until the
// file list has been filled and painted and the label drawn, on the offscreen platform. The same
// run times "ls -l" on the same folder and reports it beside, with the ratio (the target is
// under 2).
#include "core/CKorvaApp.h"
#include "launcher/InfoLabel.h"
#include "panes/ChangeFolder.h"
#include "panes/FilePane.h"
#include "platform/DosFs.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 20000;

// A temporary KORVA home with C: and D:, and D:\BIG holding the files: mostly short names and a
// quarter of long names that need 8.3 aliases.
class BigFolder {
public:
    BigFolder()
    {
        char pattern[] = "/tmp/korva-cd-bench-XXXXXX";
        root_ = mkdtemp(pattern);
        folder_ = root_ + "/drive_d/BIG";
        fs::create_directories(folder_);
        fs::create_directories(root_ + "/drive_d/SMALL");
        const char* extensions[] = { "jpg", "bmp", "avi", "gif", "txt", "zip", "exe", "" };
        for (int i = 0; i < kFiles; ++i) {
            char name[64];
            const char* extension = extensions[i % 8];
            if (i % 4 == 3)
                std::snprintf(name, sizeof name, "Holiday picture %05d.jpeg", i);
            else
                std::snprintf(name, sizeof name, "f%07d%s%s", i, *extension ? "." : "", extension);
            const std::string path = folder_ + "/" + name;
            const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
            if (fd >= 0) {
                if (ftruncate(fd, static_cast<off_t>((i * 7919) % 5000000)) != 0)
                    std::perror("ftruncate");
                close(fd);
            }
        }
        fs::create_directories(root_ + "/drive_c/WINDOWS");
        fs::create_directories(root_ + "/drive_c/KORVA");
        setenv("KORVA_HOME", root_.c_str(), 1);
        setenv("KORVA_PROGRAM_DIR", (root_ + "/drive_c/KORVA").c_str(), 1);
        if (std::FILE* table = std::fopen((root_ + "/drives.ini").c_str(), "w")) {
            std::fprintf(table, "[Drives]\nDefaults=0\nC=3,%s/drive_c\nD=3,%s/drive_d\n",
                root_.c_str(), root_.c_str());
            std::fclose(table);
        }
        platform::ReloadDriveTable();
    }

    ~BigFolder()
    {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    const std::string& NativeFolder() const { return folder_; }

private:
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
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "ls", &actions, nullptr, argv, environ) == 0)
        waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    return std::chrono::duration<double>(end - start).count();
}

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

// Display mode 5 (text) and 0 (pictures, without samples).
void BM_ChangeFolder(benchmark::State& state)
{
    Folder();
    const double ls = LsSeconds();
    CKorvaApp app;
    app.InitInstance();
    app.SetResizeState(2);
    QWidget host;
    host.resize(700, 500);
    auto* pane = new FilePane(&host);
    pane->SetPaneNumber(1);
    pane->setGeometry(0, 0, 700, 500);
    host.show();
    QApplication::processEvents();
    pane->LayoutPane(PaneLayout::Full);
    pane->SetDisplayMode(static_cast<int>(state.range(0)));

    double total = 0;
    for (auto _ : state) {
        // Start from a small folder each time, so that every pass reads the big one afresh.
        ChangeFolder(*pane, "D:\\SMALL");
        const auto start = std::chrono::steady_clock::now();
        ChangeFolder(*pane, "D:\\BIG");
        pane->FileList().repaint();
        pane->Label()->repaint();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (pane->FileList().GetCount() != kFiles + 1) {
        state.SkipWithError("the folder did not read in full");
        return;
    }
    const double perChange = total / static_cast<double>(state.iterations());
    state.counters["entries"] = pane->FileList().GetCount();
    state.counters["change_ms"] = perChange * 1000;
    state.counters["ls_l_ms"] = ls * 1000;
    state.counters["vs_ls_l"] = perChange / ls;
}
BENCHMARK(BM_ChangeFolder)->Arg(5)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
