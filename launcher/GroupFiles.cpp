#include "launcher/GroupFiles.h"

#include "platform/DosFs.h"
#include "platform/MessageBox.h"
#include "platform/ModuleFolders.h"
#include "platform/Profile.h"
#include "platform/ReplaceFile.h"
#include "platform/Text.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

constexpr std::string_view kNoName = "****";

std::optional<std::string> ReadWhole(std::string_view dosPath)
{
    const std::optional<std::string> native = platform::NativeFromDos(dosPath);
    if (!native)
        return std::nullopt;
    std::ifstream in(*native, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool Exists(std::string_view dosPath)
{
    return platform::GetFileAttributes(dosPath) >= 0;
}

} // namespace

std::string GroupKey(int n)
{
    char key[16];
    std::snprintf(key, sizeof key, "PG%04d", n);
    return key;
}

std::string GroupFile(std::string_view userProgramFolder, int n, GroupFileName name)
{
    if (userProgramFolder.empty())
        return {};
    return std::string(userProgramFolder) + "\\" + GroupKey(n)
        + (name == GroupFileName::Parked ? "S" : "") + ".LST";
}

std::string GroupFileToRead(const std::vector<std::string>& folders, int n)
{
    for (const std::string& folder : folders) {
        const std::string file = GroupFile(folder, n);
        if (Exists(file))
            return file;
    }
    return folders.empty() ? std::string() : GroupFile(folders.front(), n);
}

void TellGroupsUnsaved(std::string_view file, int n)
{
    const std::string named = file.empty() ? GroupKey(n) + ".LST ("
            + platform::Cp932FromUtf8(
                platform::NativeUserProgramFolder() + "/" + GroupKey(n) + ".LST")
            + ")"
                                           : platform::LongDosPath(file);
    platform::MessageBox(platform::Cp932FromUtf8("登録アプリを保存できません。\n") + named, {},
        platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

std::vector<std::string> ReadGroupNames(const std::string& profilePath)
{
    std::vector<std::string> names;
    for (int n = 1;; ++n) {
        std::string name
            = platform::ReadProfileString(profilePath, kGroupSection, GroupKey(n), kNoName);
        if (name == kNoName)
            return names;
        names.push_back(std::move(name));
    }
}

std::vector<std::string> ReadGroupLines(std::string_view dosPath)
{
    std::vector<std::string> lines;
    const std::optional<std::string> content = ReadWhole(dosPath);
    if (!content)
        return lines;
    std::istringstream in(*content);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool GroupFileReplaceable(std::string_view dosPath)
{
    return !Exists(dosPath) || ReadWhole(dosPath);
}

int AppendGroupLine(std::string_view source, std::string_view dosPath, std::string_view line)
{
    const std::optional<std::string> native = platform::NativeFromDos(dosPath);
    if (!native || !GroupFileReplaceable(source))
        return -1;
    std::string content = ReadWhole(source).value_or("");
    if (!content.empty() && content.back() != '\n')
        content += "\r\n";
    content += line;
    content += "\r\n";
    return platform::ReplaceFile(*native, content) == platform::ReplaceResult::Replaced ? 0 : -1;
}

int CopyGroupFile(std::string_view source, std::string_view dosPath)
{
    const std::optional<std::string> native = platform::NativeFromDos(dosPath);
    if (!native || (!source.empty() && !GroupFileReplaceable(source)))
        return -1;
    const std::string content = source.empty() ? std::string() : ReadWhole(source).value_or("");
    return platform::ReplaceFile(*native, content) == platform::ReplaceResult::Replaced ? 0 : -1;
}

GroupRenames::GroupRenames(Renamer renamer)
    : renamer_(std::move(renamer))
{
}

bool GroupRenames::Rename(const std::string& from, const std::string& to)
{
    if (!Exists(from))
        return true;
    if (renamer_(from, to) != 0) {
        failed_ = from;
        return false;
    }
    done_.emplace_back(from, to);
    return true;
}

void GroupRenames::Undo()
{
    for (auto it = done_.rbegin(); it != done_.rend(); ++it)
        renamer_(it->second, it->first);
    done_.clear();
}
