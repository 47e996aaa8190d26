// korva-tool bmp FILE: loads a BMP file as KORVA does and prints its size, depth and length, or
// the message the load would show.
#include "ToolCommand.h"

#include "images/CDib.h"
#include "platform/ModalAnswerer.h"

#include <cstdio>
#include <filesystem>

namespace {

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: korva-tool bmp FILE\n");
        return 2;
    }
    const std::string& path = args[0];
    std::error_code error;
    std::FILE* file
        = std::filesystem::is_regular_file(path, error) ? std::fopen(path.c_str(), "rb") : nullptr;
    if (!file) {
        std::fprintf(stderr, "korva-tool: cannot open %s\n", path.c_str());
        return 2;
    }
    platform::ScopedModalAnswerer boxes(PrintQuestionToStderr);
    CDib dib;
    const bool ok = dib.LoadFromFile(file);
    std::fclose(file);
    if (!ok)
        return 1;
    std::printf("width %d\nheight %d\nbitcount %u\nlength %u\n", dib.Width(), dib.Height(),
        unsigned(dib.BitCount()), unsigned(dib.Length()));
    return 0;
}

const ToolCommand command("bmp", "FILE", Run);

} // namespace
