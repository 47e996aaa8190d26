// Changing a pane's folder into a folder of 20,000 files: from the call to ChangeFolder until the
// file list has been filled and painted and the label drawn, on the offscreen platform. The same
// run times "ls -l" on the same folder and reports it beside, with the ratio (the target is
// under 2).
#include "BenchHome.h"
#include "app/CKorvaApp.h"
#include "panes/ChangeFolder.h"
#include "panes/FilePane.h"
#include "panes/InfoLabel.h"
#include "panes/QuietPaneHost.h"
#include "platform/DosFs.h"
#include "platform/DropFiles.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 20000;

// D:\BIG holds the files; D:\SMALL is where every pass starts from.
struct BigFolder {
    BigFolder()
    {
        MakeBenchFiles(home.DriveD() + "/BIG", kFiles);
        std::filesystem::create_directories(home.DriveD() + "/SMALL");
    }
    BenchHome home;
};

BigFolder& Folder()
{
    static BigFolder folder;
    return folder;
}

double LsSeconds()
{
    static const double seconds = LsLongSeconds(Folder().home.DriveD() + "/BIG");
    return seconds;
}

// Display mode 5 (text) and 0 (pictures, without samples).
void BM_ChangeFolder(benchmark::State& state)
{
    Folder();
    const double ls = LsSeconds();
    CKorvaApp app;
    app.InitInstance();
    app.SetResizeState(ResizeState::Sized);
    QuietPaneHost paneHost;
    QWidget host;
    host.resize(700, 500);
    auto* pane = new FilePane(app, paneHost, &host);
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
