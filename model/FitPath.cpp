#include "model/FitPath.h"

#include "platform/Text.h"

namespace {

// The first `length` bytes of `text`, one byte fewer when the last one would be a lead byte
// whose trail byte lies beyond the cut.
std::string_view CutAtCharacter(std::string_view text, std::size_t length)
{
    std::size_t end = 0;
    while (end < text.size()) {
        std::size_t next = end + platform::CharLength(text, end);
        if (next > length)
            break;
        end = next;
    }
    return text.substr(0, end);
}

// The part itself when it fits `limit` bytes, else its first limit - 3 bytes and "...".
std::string Shorten(std::string_view part, int limit)
{
    if (static_cast<int>(part.size()) <= limit)
        return std::string(part);
    int keep = limit > 3 ? limit - 3 : 0;
    return std::string(CutAtCharacter(part, static_cast<std::size_t>(keep))) + "...";
}

} // namespace

std::string FitPath(std::string_view path, int width)
{
    std::string result;
    std::size_t slash = platform::FindLastChar(path, '\\');
    if (slash == std::string_view::npos) {
        result = path;
    } else {
        std::string folder = Shorten(path.substr(0, slash), width - 13);
        int room = width - static_cast<int>(folder.size());
        result = folder + Shorten(path.substr(slash), room);
    }
    if (static_cast<int>(result.size()) < width)
        result.append(static_cast<std::size_t>(width) - result.size(), ' ');
    return result;
}
