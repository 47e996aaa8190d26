#include "maker/HandOver.h"

#include "platform/SharedBlock.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstring>

std::optional<platform::MemoryHandle> ParseHandOverHandle(std::string_view commandLine)
{
    std::size_t at = 0;
    while (at < commandLine.size() && (commandLine[at] == ' ' || commandLine[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < commandLine.size() && (commandLine[at] == '-' || commandLine[at] == '+'))
        negative = commandLine[at++] == '-';
    // Kept modulo 2^16 as it grows: the low 16 bits of a number do not depend on its higher
    // digits' overflow.
    std::uint32_t value = 0;
    bool digits = false;
    for (; at < commandLine.size() && commandLine[at] >= '0' && commandLine[at] <= '9'; ++at) {
        value = (value * 10 + static_cast<std::uint32_t>(commandLine[at] - '0')) & 0xFFFF;
        digits = true;
    }
    if (!digits)
        return std::nullopt;
    if (negative)
        value = (0x10000 - value) & 0xFFFF;
    return static_cast<platform::MemoryHandle>(value);
}

std::string TakeHandOverText(platform::MemoryHandle handle)
{
    const platform::MemoryHandle copy = platform::TakeSharedBlock(handle);
    if (copy == 0)
        return {};
    std::string text;
    if (const std::uint8_t* bytes = platform::LockBlock(copy)) {
        const std::size_t size = platform::BlockSize(copy);
        const auto* end = static_cast<const std::uint8_t*>(std::memchr(bytes, 0, size));
        text.assign(reinterpret_cast<const char*>(bytes), end ? end - bytes : size);
        platform::UnlockBlock(copy);
    }
    platform::FreeBlock(copy);
    return text;
}

std::vector<std::string> SplitWorkList(std::string_view text)
{
    std::vector<std::string> elements;
    std::size_t from = 0;
    for (;;) {
        const std::size_t blank = text.find(' ', from);
        if (blank == std::string_view::npos) {
            elements.emplace_back(text.substr(from));
            return elements;
        }
        elements.emplace_back(text.substr(from, blank - from));
        from = blank + 1;
    }
}

std::vector<std::string> ReadHandOver(std::string_view commandLine)
{
    const std::optional<platform::MemoryHandle> handle = ParseHandOverHandle(commandLine);
    if (!handle)
        return {};
    const std::string text = TakeHandOverText(*handle);
    if (text.empty())
        return {};
    return SplitWorkList(text);
}

bool IsBareName(std::string_view name)
{
    if (name.empty() || platform::FindText(name, "..") != std::string_view::npos)
        return false;
    return std::none_of(std::begin("\\/:"), std::end("\\/:") - 1,
        [&](char c) { return platform::FindChar(name, c) != std::string_view::npos; });
}
