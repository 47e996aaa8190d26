// korva-tool dither IN OUT: reduces the BMP file IN to the colour cube as sample making does and
// writes the result to OUT.
#include "ToolCommand.h"

#include "images/CDib.h"
#include "platform/ModalAnswerer.h"

#include <cstdio>
#include <filesystem>

namespace {

int Run(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: korva-tool dither IN OUT\n");
        return 2;
    }
    const std::string& in = args[0];
    const std::string& out = args[1];
    std::error_code error;
    std::FILE* file
        = std::filesystem::is_regular_file(in, error) ? std::fopen(in.c_str(), "rb") : nullptr;
    if (!file) {
        std::fprintf(stderr, "korva-tool: cannot open %s\n", in.c_str());
        return 2;
    }
    platform::ScopedModalAnswerer boxes(PrintQuestionToStderr);
    CDib source;
    const bool loaded = source.LoadFromFile(file);
    std::fclose(file);
    if (!loaded)
        return 1;

    CDib reduced;
    if (!CDib::DitherTo8Bit(source, reduced)) {
        // The allocation failure has shown its message; other refusals show none.
        if (boxes.Questions().empty())
            std::fprintf(stderr, "korva-tool: a picture of %u bits per pixel is not reduced\n",
                unsigned(source.BitCount()));
        return 1;
    }
    switch (reduced.SaveToNativePath(out)) {
    case CDib::SaveResult::Saved:
        return 0;
    case CDib::SaveResult::CannotCreate:
        std::fprintf(stderr, "korva-tool: cannot create %s\n", out.c_str());
        return 2;
    case CDib::SaveResult::WriteFailed:
        break;
    }
    return 1;
}

const ToolCommand command("dither", "IN OUT", Run);

} // namespace
