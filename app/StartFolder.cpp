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

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The native path of a file:// URI as file managers and "gio launch" pass it
// ("file:///home/me/My%20Pictures", also with the host "localhost"); nothing for a URI of another
// host or one whose escapes are broken.
std::optional<std::string> PathOfFileUri(std::string_view uri)
{
    constexpr std::string_view kScheme = "file://";
    uri.remove_prefix(kScheme.size());
    const std::size_t slash = uri.find('/');
    const std::string_view host = uri.substr(0, slash);
    if (slash == std::string_view::npos || (!host.empty() && host != "localhost"))
        return std::nullopt;
    std::string path;
    for (std::size_t i = slash; i < uri.size(); ++i) {
        if (uri[i] != '%') {
            path += uri[i];
            continue;
        }
        const int high = i + 2 < uri.size() ? HexDigit(uri[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(uri[i + 2]) : -1;
        if (low < 0)
            return std::nullopt;
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
}

std::optional<std::string> DosFolderOf(std::string_view argument)
{
    if (argument.starts_with("file://")) {
        const std::optional<std::string> path = PathOfFileUri(argument);
        return path ? platform::DosFromNative(*path) : std::nullopt;
    }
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
