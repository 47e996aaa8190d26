// korva-tool store DOSFOLDER: makes the samples of every picture of the folder as "08/
// 全サンプル作成 " does in a pane (plug-in host window offscreen, the plug-ins of the program
// folder), answering OK to every question (printed to stderr). Videos are not handed to TAVREN,
// which needs a display: each is named on stderr and keeps the band the old store had of it.
// It prints the store it wrote:
//   strip PATH BANDS
//   index PATH LINES
//   band K NAME        (one per index line)
// Exits 1 when no store was written. KORVA_DECODE_THREADS sets the threads that decode ahead (1:
// none; unset or 0: as many as the machine has cores).
#include "ToolCommand.h"
#include "ToolEnvironment.h"

#include "images/PluginHost.h"
#include "panes/ChangeFolder.h"
#include "panes/FilePane.h"
#include "panes/QuietPaneHost.h"
#include "platform/DosFs.h"
#include "platform/ModalAnswerer.h"
#include "platform/ModuleFolders.h"
#include "platform/Text.h"
#include "samples/HandOver.h"
#include "samples/PluginSampleHost.h"
#include "samples/SampleOperations.h"
#include "samples/SampleStore.h"
#include "samples/TextLines.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace {

// The file that a DOS path names, by its device and inode.
using FileIdentity = std::pair<dev_t, ino_t>;

std::optional<FileIdentity> IdentityOf(const std::string& dosPath)
{
    const std::optional<std::string> native = platform::NativeFromDos(dosPath);
    struct stat st { };
    if (dosPath.empty() || !native || ::stat(native->c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity { st.st_dev, st.st_ino };
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: korva-tool store DOSFOLDER\n");
        return 2;
    }
    std::string folder = args[0];
    while (folder.size() > 2 && folder.back() == '\\')
        folder.pop_back();
    const int attributes = platform::GetFileAttributes(folder.size() == 2 ? folder + "\\" : folder);
    if (folder.size() < 2 || folder[1] != ':' || attributes < 0
        || (attributes & platform::kDosDirectory) == 0) {
        std::fprintf(stderr, "korva-tool: no folder %s\n", folder.c_str());
        return 2;
    }
    platform::ScopedModalAnswerer answers(PrintQuestionToStderr);
    QWidget window;
    window.resize(700, 500);
    // The plug-ins load while the fonts and the pane are made; the folder is entered after.
    PluginHost pluginHost(&window, platform::LookupFolders());
    pluginHost.LoadAhead();
    ToolEnvironment environment;
    QuietPaneHost paneHost;
    FilePane pane(environment, paneHost, &window);
    pane.setGeometry(0, 0, 700, 500);
    pane.SetPaneNumber(1);
    pane.LayoutPane(PaneLayout::Full);
    SampleStore store(environment, pane.FileList());
    PluginSampleHost host(pluginHost);
    pluginHost.Plugins();
    ChangeFolder(pane, folder);

    const char* threads = std::getenv("KORVA_DECODE_THREADS");
    SampleWork work { pane, store, &host, threads ? unsigned(std::atoi(threads)) : 0u };
    for (const std::string& video : VideoFiles(work, MakeWhich::All))
        std::fprintf(stderr, "korva-tool store: %s is a video, not made here; it keeps its band\n",
            platform::Utf8FromCp932(video).c_str());
    const std::optional<FileIdentity> before = IdentityOf(store.Paths(StoreUse::Load).index);
    MakeAll(work);

    const StorePaths paths = store.Paths(StoreUse::Load);
    CDib strip;
    std::vector<std::string> lines;
    // An old store that is still there is no store written: the index is a new file after a write.
    if (paths.Empty() || (before && IdentityOf(paths.index) == before)
        || !strip.OpenAndLoad(paths.strip) || !ReadTextLines(paths.index, lines)) {
        std::fprintf(stderr, "korva-tool: no store was written\n");
        return 1;
    }
    const int height = pane.FileList().SampleHeight();
    std::printf("strip %s %d\n", paths.strip.c_str(), height > 0 ? strip.Height() / height : 0);
    std::printf("index %s %zu\n", paths.index.c_str(), lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k)
        std::printf("band %zu %s\n", k, lines[k].c_str());
    return 0;
}

const ToolCommand command("store", "DOSFOLDER", Run);

} // namespace
