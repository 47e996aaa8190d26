// korva-tool avih FILE: prints the fields of the main AVI header of FILE as TAVREN reads them,
// one "name value" line each, and the frame step TAVREN takes from them.
#include "ToolCommand.h"
#include "video/VideoCommands.h"

#include "maker/VideoHeader.h"

#include <cstdio>
#include <filesystem>

namespace {

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: korva-tool avih FILE\n");
        return 2;
    }
    const std::string& path = args[0];
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        std::fprintf(stderr, "korva-tool: cannot open %s\n", path.c_str());
        return 2;
    }
    VideoHeader header;
    switch (ReadVideoHeader(path, header)) {
    case VideoHeaderRead::Read:
        break;
    case VideoHeaderRead::NoRiff:
        std::fprintf(stderr, "korva-tool: %s is no RIFF file\n", path.c_str());
        return 1;
    case VideoHeaderRead::Broken:
        std::fprintf(
            stderr, "korva-tool: %s has no readable AVI header (frame step 0)\n", path.c_str());
        return 1;
    }
    const struct {
        const char* name;
        std::uint32_t value;
    } fields[] = {
        { "microsecperframe", header.microSecPerFrame },
        { "maxbytespersec", header.maxBytesPerSec },
        { "paddinggranularity", header.paddingGranularity },
        { "flags", header.flags },
        { "totalframes", header.totalFrames },
        { "initialframes", header.initialFrames },
        { "streams", header.streams },
        { "suggestedbuffersize", header.suggestedBufferSize },
        { "width", header.width },
        { "height", header.height },
        { "framestep", header.totalFrames / 4 },
    };
    for (const auto& field : fields)
        std::printf("%s %u\n", field.name, unsigned(field.value));
    return 0;
}

const ToolCommand command(kAvihCommand.name, kAvihCommand.usage, Run);

} // namespace
