#include "samples/TextLines.h"

#include "platform/DosFs.h"

#include <filesystem>
#include <fstream>
#include <optional>

bool ReadTextLines(std::string_view dosPath, std::vector<std::string>& lines)
{
    lines.clear();
    const std::optional<std::string> native = platform::NativeFromDos(dosPath);
    return native && ReadNativeTextLines(*native, lines);
}

bool ReadNativeTextLines(const std::string& native, std::vector<std::string>& lines)
{
    lines.clear();
    std::error_code error;
    if (!std::filesystem::is_regular_file(native, error))
        return false;
    std::ifstream in(native, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        line.clear();
    }
    return true;
}
