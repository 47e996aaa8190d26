#include "ToolPaths.h"

#include "platform/DosFs.h"
#include "platform/Text.h"

#include <cctype>

std::optional<std::string> NativeFileArgument(const std::string& argument)
{
    const bool drive = argument.size() >= 2 && argument[1] == ':'
        && std::isalpha(static_cast<unsigned char>(argument[0]));
    if (!drive && argument.find('\\') == std::string::npos)
        return argument;
    const std::string dos = platform::FullDosPath(platform::Cp932FromUtf8(argument));
    if (dos.empty())
        return std::nullopt;
    return platform::NativeFromDos(dos);
}
