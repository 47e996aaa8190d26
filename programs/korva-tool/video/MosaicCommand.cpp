// korva-tool mosaic FILE OUT.SMP: makes the sample of the video FILE as TAVREN makes it (its
// view, offscreen, with ticks of 1 ms unless KORVA_TICK_MS says otherwise) and writes it to OUT.
#include "ToolCommand.h"
#include "video/VideoCommands.h"

#include "maker/CTavrenApp.h"
#include "maker/CTavrenView.h"
#include "maker/SampleNames.h"
#include "platform/DosFs.h"
#include "platform/ModalAnswerer.h"
#include "platform/Text.h"
#include "platform/TickInterval.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// The DOS path of a file that is to be written: its folder's DOS path and its name.
std::optional<std::string> DosPathToWrite(const std::filesystem::path& native)
{
    const std::filesystem::path folder
        = native.has_parent_path() ? native.parent_path() : std::filesystem::path(".");
    const std::optional<std::string> dosFolder = platform::DosFromNative(folder.string());
    if (!dosFolder)
        return std::nullopt;
    std::string path = *dosFolder;
    if (path.back() != '\\')
        path += '\\';
    return path + platform::Cp932FromUtf8(native.filename().string());
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: korva-tool mosaic FILE OUT.SMP\n");
        return 2;
    }
    std::error_code error;
    const std::optional<std::string> in = std::filesystem::is_regular_file(args[0], error)
        ? platform::DosFromNative(args[0])
        : std::nullopt;
    if (!in) {
        std::fprintf(stderr, "korva-tool: cannot open %s\n", args[0].c_str());
        return 2;
    }
    if (!IsVideoName(*in)) {
        std::fprintf(stderr,
            "korva-tool: %s is no video (.AVI .MP4 .MOV .MKV .MPG .MPEG .WMV .M4V .WEBM)\n",
            args[0].c_str());
        return 2;
    }
    const std::optional<std::string> out = DosPathToWrite(args[1]);
    if (!out) {
        std::fprintf(stderr, "korva-tool: cannot create %s\n", args[1].c_str());
        return 2;
    }
    setenv(platform::kTickIntervalVariable, "1", 0);
    platform::ScopedModalAnswerer boxes(PrintQuestionToStderr);

    CTavrenApp app("");
    app.InitInstance();
    CTavrenView& view = *app.View();
    view.MakeOne(*in, *out);
    while (view.Making())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (view.Video().FrameCounter() == VideoCapture::kNotOpened) {
        std::fprintf(
            stderr, "korva-tool: the media device cannot open %s: no sample\n", args[0].c_str());
        return 1;
    }
    if (!view.SavedSample()) {
        if (boxes.Questions().empty())
            std::fprintf(stderr, "korva-tool: cannot create %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}

const ToolCommand command(kMosaicCommand.name, kMosaicCommand.usage, Run);

} // namespace
