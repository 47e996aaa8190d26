#include "platform/TemporaryNames.h"

#include "platform/FileIo.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// The decimal number at the start of `text` (up to `end`), or nothing when `text` does not start
// with a digit or the number does not fit.
std::optional<unsigned long> LeadingNumber(std::string_view text, std::size_t& end)
{
    end = 0;
    unsigned long value = 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
        if (value > 100000000000UL)
            return std::nullopt;
        value = value * 10 + static_cast<unsigned long>(text[end] - '0');
        ++end;
    }
    return end == 0 ? std::nullopt : std::optional<unsigned long>(value);
}

// The process of a temporary name, or nothing when the name is none.
std::optional<unsigned long> ProcessOf(std::string_view name)
{
    std::string_view rest;
    if (name.substr(0, kTemporaryLinkStem.size()) == kTemporaryLinkStem)
        rest = name.substr(kTemporaryLinkStem.size());
    else if (name.substr(0, kTemporaryFileStem.size()) == kTemporaryFileStem)
        rest = name.substr(kTemporaryFileStem.size());
    else
        return std::nullopt;
    std::size_t end = 0;
    const std::optional<unsigned long> process = LeadingNumber(rest, end);
    if (!process || end >= rest.size() || rest[end] != '_')
        return std::nullopt;
    std::size_t numberEnd = 0;
    if (!LeadingNumber(rest.substr(end + 1), numberEnd) || end + 1 + numberEnd != rest.size())
        return std::nullopt;
    return process;
}

// Whether process `process` may still run: one that exists, whoever's (a process of another
// user answers EPERM).
bool Runs(unsigned long process)
{
    if (process == 0 || process > static_cast<unsigned long>(INT32_MAX))
        return false;
    return ::kill(static_cast<pid_t>(process), 0) == 0 || errno != ESRCH;
}

} // namespace

std::string TemporaryName(std::string_view stem, unsigned number)
{
    static const std::string process = std::to_string(::getpid());
    return std::string(stem) + process + "_" + std::to_string(number);
}

bool IsTemporaryName(std::string_view name)
{
    return ProcessOf(name).has_value();
}

int RemoveStaleTemporaries(const FolderHandle& folder)
{
    std::vector<std::string> names;
    if (!folder.ListNames(names))
        return 0;
    int removed = 0;
    for (const std::string& name : names) {
        const std::optional<unsigned long> process = ProcessOf(name);
        if (!process || Runs(*process))
            continue;
        struct stat st { };
        if (::fstatat(folder.Descriptor(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0
            || st.st_uid != ::getuid() || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            continue;
        removed += ::unlinkat(folder.Descriptor(), name.c_str(), 0) == 0 ? 1 : 0;
    }
    return removed;
}

} // namespace platform
