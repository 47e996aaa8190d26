#include "model/FolderText.h"

#include "model/FitPath.h"
#include "platform/DosFs.h"
#include "platform/Text.h"

#include <cstdio>
#include <vector>

namespace {

bool EndsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string DriveFolder(std::string_view t, const CurrentFolderOfDrive& currentFolderOf)
{
    std::string drive = platform::UpperAscii(t);
    std::optional<std::string> current = currentFolderOf(drive);
    if (!current)
        return drive;
    if (EndsWith(*current, ":\\"))
        return current->substr(0, 2);
    return *current;
}

} // namespace

std::string NormalFolderText(std::string_view text)
{
    if (text.size() < 2 || text[1] != ':')
        return std::string(text);
    std::vector<std::string> components;
    for (std::size_t from = 2; from <= text.size();) {
        std::size_t slash = platform::FindChar(text, '\\', from);
        if (slash == std::string_view::npos)
            slash = text.size();
        const std::string_view part = text.substr(from, slash - from);
        if (part == "..") {
            if (!components.empty())
                components.pop_back();
        } else if (!part.empty() && part != ".") {
            components.emplace_back(part);
        }
        from = slash + 1;
    }
    std::string folder = platform::UpperAscii(text.substr(0, 2));
    for (const std::string& component : components)
        folder += "\\" + component;
    // The names as the lists show them, where the folder exists.
    if (std::optional<std::string> native = platform::NativeFolder(folder)) {
        if (std::optional<std::string> listed = platform::DosFromNative(*native))
            return EndsWith(*listed, ":\\") ? listed->substr(0, 2) : *listed;
    }
    return folder;
}

FolderChange NewFolderFor(
    std::string_view folder, std::string_view t, const CurrentFolderOfDrive& currentFolderOf)
{
    if (t.empty())
        return { std::string(folder), {} };
    if (EndsWith(t, ":"))
        return { DriveFolder(t, currentFolderOf), {} };
    if (t == "..") {
        std::size_t slash = platform::FindLastChar(folder, '\\');
        if (slash == std::string_view::npos)
            return { std::string(folder), {} };
        return { std::string(folder.substr(0, slash)), std::string(folder.substr(slash + 1)) };
    }
    if (EndsWith(t, ":\\"))
        return { platform::UpperAscii(t.substr(0, 2)), {} };
    if (platform::FindChar(t, ':') != std::string_view::npos)
        return { NormalFolderText(t), {} };
    return { NormalFolderText(std::string(folder) + "\\" + std::string(t)), {} };
}

std::string DriveUsageText(
    std::optional<std::uint64_t> totalClusters, std::uint64_t availableClusters)
{
    unsigned used = 0;
    if (totalClusters && *totalClusters == 0) {
        used = 1000;
    } else if (totalClusters) {
        // A file system may report more available clusters than it has in all (quotas, odd
        // network shares); that counts as empty rather than wrapping around.
        std::uint64_t inUse
            = *totalClusters > availableClusters ? *totalClusters - availableClusters : 0;
        used = static_cast<unsigned>(
            static_cast<double>(inUse) * 1000.0 / static_cast<double>(*totalClusters));
    }
    char text[16];
    std::snprintf(text, sizeof text, "%03u.%01u", used / 10, used % 10);
    return text;
}

std::optional<std::string> SystemCurrentFolderOf(std::string_view drive)
{
    if (drive.empty())
        return std::nullopt;
    int number = platform::UpperAscii(drive.substr(0, 1))[0] - 'A' + 1;
    std::string folder;
    if (platform::GetCurrentFolder(number, folder) != 0)
        return std::nullopt;
    return folder;
}

FolderLabelTexts LabelTextsFor(std::string_view folder)
{
    std::optional<std::uint64_t> total;
    std::uint64_t available = 0;
    platform::DiskFreeSpace space;
    int drive = folder.empty() ? 0 : platform::UpperAscii(folder.substr(0, 1))[0] - 'A' + 1;
    if (drive >= 1 && platform::GetDiskFreeSpace(drive, space) == 0) {
        total = space.totalClusters;
        available = space.availableClusters;
    }
    return { DriveUsageText(total, available), FitPath(folder, 28) };
}
