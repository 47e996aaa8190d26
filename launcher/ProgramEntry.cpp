#include "launcher/ProgramEntry.h"

#include "platform/DosFs.h"
#include "platform/ProgramStart.h"
#include "platform/Text.h"

#include <array>

namespace {

constexpr std::string_view kBlank = " ";
constexpr std::string_view kBlankCode = "##";
constexpr std::string_view kFileItself = "XX";

// Replaces the first occurrence of `pattern` only.
void ReplaceFirst(std::string& text, std::string_view pattern, std::string_view replacement)
{
    const std::size_t at = platform::FindText(text, pattern);
    if (at != std::string::npos)
        text.replace(at, pattern.size(), replacement);
}

// The long name of the file a DOS path names; the path's last component as it stands when no
// such file exists.
std::string NameForProgram(std::string_view path)
{
    std::string name = platform::LongNameOf(path);
    if (name.empty()) {
        const std::size_t backslash = platform::FindLastChar(path, '\\');
        return backslash == std::string_view::npos ? std::string()
                                                   : std::string(path.substr(backslash + 1));
    }
    return name;
}

// A value for a command line: in double quotes when it holds a blank, so that it stays one
// argument.
std::string AsOneWord(const std::string& value)
{
    return value.find_first_of(" \t") == std::string::npos ? value : "\"" + value + "\"";
}

} // namespace

std::string ReplaceAll(std::string text, std::string_view pattern, std::string_view replacement)
{
    if (pattern.empty())
        return text;
    const bool selfContaining = platform::FindText(replacement, pattern) != std::string_view::npos;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = platform::FindText(text, pattern, from);
        if (at == std::string::npos)
            return text;
        text.replace(at, pattern.size(), replacement);
        from = selfContaining ? at + replacement.size() : 0;
    }
}

std::string EncodeEntry(std::string_view title, std::string_view program,
    std::string_view parameters, std::string_view folder)
{
    return ReplaceAll(std::string(title), kBlank, kBlankCode) + "|"
        + ReplaceAll(std::string(program), kBlank, "") + "|"
        + ReplaceAll(std::string(parameters), kBlank, kBlankCode) + "|"
        + ReplaceAll(std::string(folder), kBlank, "");
}

EntryFields SplitEntry(std::string_view entry)
{
    const std::string text = std::string(entry) + "|";
    std::array<std::string, 4> fields;
    std::size_t from = 0;
    for (std::string& field : fields) {
        const std::size_t bar = platform::FindChar(text, '|', from);
        if (bar == std::string::npos)
            break;
        field = text.substr(from, bar - from);
        from = bar + 1;
    }
    return { fields[0], fields[1], fields[2], fields[3] };
}

bool HoldsFieldSeparator(std::string_view text)
{
    return platform::FindChar(text, '|') != std::string_view::npos;
}

bool IsStartableEntry(std::string_view entry)
{
    std::size_t bars = 0;
    for (std::size_t at = platform::FindChar(entry, '|'); at != std::string_view::npos;
         at = platform::FindChar(entry, '|', at + 1))
        ++bars;
    return bars <= 3 && !SplitEntry(entry).program.empty();
}

EntryFields DecodeEntry(std::string_view entry)
{
    EntryFields fields = SplitEntry(entry);
    fields.title = ReplaceAll(fields.title, kBlankCode, kBlank);
    fields.parameters = ReplaceAll(fields.parameters, kBlankCode, kBlank);
    return fields;
}

std::string EntryOfProgramPath(std::string_view path)
{
    const std::size_t backslash = platform::FindLastChar(path, '\\');
    std::string_view name = backslash == std::string_view::npos ? path : path.substr(backslash + 1);
    name = name.substr(0, platform::FindChar(name, '.'));
    return std::string(name) + "|" + std::string(path);
}

bool HasProgramKind(std::string_view text)
{
    for (std::string_view kind : { ".EXE", ".PIF", ".BAT", ".COM" })
        if (platform::FindText(text, kind) != std::string_view::npos)
            return true;
    return false;
}

bool IsProgramPath(std::string_view path)
{
    return HasProgramKind(path) || platform::IsNativeProgram(path);
}

LaunchPlan PlanLaunch(std::string_view entry, std::string_view path)
{
    if (!IsStartableEntry(entry))
        return {};
    EntryFields fields = DecodeEntry(entry);
    std::string& parameters = fields.parameters;
    if (!path.empty()) {
        // A native program opens the file by its native name in the folder it starts in, so the
        // name codes hand it the long name, not the alias.
        const std::string name = NameForProgram(path);
        const std::size_t dot = platform::FindLastChar(name, '.');
        const std::string base = dot == std::string::npos ? std::string() : name.substr(0, dot);
        const std::string extension
            = dot == std::string::npos ? std::string() : name.substr(dot + 1);
        ReplaceFirst(parameters, "%F", AsOneWord(name));
        ReplaceFirst(parameters, "%N", AsOneWord(base));
        ReplaceFirst(parameters, "%E", AsOneWord(extension));
        ReplaceFirst(parameters, "%P", path);
    }
    if (parameters.empty())
        parameters = path;
    const std::string program = fields.program == kFileItself ? std::string(path) : fields.program;
    if (program.empty())
        return {};
    return { fields.folder, program + " " + parameters };
}

void EnterWorkingFolder(std::string_view folder)
{
    if (folder.empty())
        return;
    std::string path(folder);
    if (path.back() == ':')
        path += '\\';
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    platform::SetCurrentDrive(letter - 'A' + 1);
    platform::SetCurrentFolder(path);
}

unsigned Launch(std::string_view entry, std::string_view path)
{
    const LaunchPlan plan = PlanLaunch(entry, path);
    if (plan.commandLine.empty())
        return platform::kStartFileNotFound;
    EnterWorkingFolder(plan.workingFolder);
    return platform::StartProgram(plan.commandLine);
}
