#include "maker/SampleNames.h"

#include "model/FileKind.h"
#include "platform/Text.h"

namespace {

std::size_t LastDot(std::string_view name)
{
    const std::size_t dot = platform::FindLastChar(name, '.');
    const std::size_t folder = platform::FindLastChar(name, '\\');
    if (dot == std::string_view::npos || (folder != std::string_view::npos && folder > dot))
        return std::string_view::npos;
    return dot;
}

} // namespace

std::string WithoutExtension(std::string_view name)
{
    return std::string(name.substr(0, LastDot(name)));
}

std::string_view ExtensionOf(std::string_view name)
{
    const std::size_t dot = LastDot(name);
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string SamplePathOf(std::string_view targetFolder, std::string_view name)
{
    std::string path = targetFolder.empty() ? std::string() : std::string(targetFolder) + "\\";
    return path + WithoutExtension(name) + ".SMP";
}

bool IsVideoName(std::string_view name)
{
    return FileKindOfFile(name) == kKindAvi;
}
