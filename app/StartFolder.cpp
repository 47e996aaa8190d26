#include "app/StartFolder.h"

#include "platform/DosFs.h"
#include "platform/Text.h"

#include <optional>
#include <string>

namespace {

bool IsDosPath(std::string_view text)
{
    const bool letter = !text.empty()
        && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
    return letter && text.size() >= 2 && text[1] == ':';
}

std::optional<std::string> DosFolderOf(std::string_view argument)
{
    if (IsDosPath(argument)) {
        std::string dos = platform::FullDosPath(platform::Cp932FromUtf8(argument));
        return dos.empty() ? std::nullopt : std::optional<std::string>(dos);
    }
    return platform::DosFromNative(argument);
}

} // namespace

bool UseStartFolder(std::string_view argument)
{
    if (argument.empty())
        return false;
    const std::optional<std::string> folder = DosFolderOf(argument);
    if (!folder)
        return false;
    const int attributes = platform::GetFileAttributes(*folder);
    if (attributes < 0 || (attributes & platform::kDosDirectory) == 0)
        return false;
    const int drive = platform::UpperAscii(folder->substr(0, 1))[0] - 'A' + 1;
    return platform::SetCurrentFolder(*folder) == 0 && platform::SetCurrentDrive(drive) == 0;
}
