// korva-tool drives: the drive table, one drive per line: letter, type, native root.
#include "ToolCommand.h"

#include "platform/DosFs.h"

#include <cstdio>

namespace {

int RunDrives(const std::vector<std::string>& args)
{
    if (!args.empty()) {
        std::fprintf(stderr, "korva-tool drives: takes no arguments\n");
        return 2;
    }
    for (const platform::DriveMapping& drive : platform::DriveTable()) {
        const bool ready
            = platform::GetDosDriveType(drive.letter - 'A' + 1) != platform::kDriveNoRoot;
        std::printf("%c: %d %s%s\n", drive.letter, drive.type, drive.nativeRoot.c_str(),
            ready ? "" : " (not ready)");
    }
    return 0;
}

const ToolCommand command("drives", "", RunDrives);

} // namespace
