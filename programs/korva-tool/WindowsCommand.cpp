// korva-tool windows: the published windows of our programs, first in Z order first, one per
// line: process, window number, "shown" or "hidden", the client rectangle in screen coordinates
// (left, top, width, height) and the caption (UTF-8).
#include "ToolCommand.h"

#include "platform/Text.h"
#include "platform/WindowRegistry.h"

#include <cstdio>

namespace {

int RunWindows(const std::vector<std::string>& args)
{
    if (!args.empty()) {
        std::fprintf(stderr, "korva-tool windows: takes no arguments\n");
        return 2;
    }
    if (!platform::RegistryFolder()) {
        std::fprintf(stderr, "korva-tool windows: no private registry folder\n");
        return 1;
    }
    for (const platform::PublishedWindow& window : platform::TopLevelWindows()) {
        std::printf("%d %u %s %d %d %d %d %s\n", static_cast<int>(window.id.process),
            window.id.serial, window.visible ? "shown" : "hidden", window.client.left,
            window.client.top, window.client.Width(), window.client.Height(),
            platform::Utf8FromCp932(window.caption).c_str());
    }
    return 0;
}

const ToolCommand command("windows", "", RunWindows);

} // namespace
