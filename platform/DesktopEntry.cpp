#include "platform/DesktopEntry.h"

#include <fstream>
#include <sys/stat.h>

namespace platform {
namespace {

constexpr off_t kMaxDesktopFile = 1 << 20;

// The Exec value's words: blanks separate, double quotes group, and inside quotes a backslash
// takes the next character literally (the format's own quoting).
std::vector<std::string> SplitExec(std::string_view value)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (quoted) {
            if (c == '"')
                quoted = false;
            else if (c == '\\' && i + 1 < value.size())
                word += value[++i];
            else
                word += c;
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            inWord = true;
            if (c == '"')
                quoted = true;
            else
                word += c;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

// The value's escapes of the desktop format (\s \n \t \r \\) undone.
std::string Unescape(std::string_view value)
{
    std::string result;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            result += value[i];
            continue;
        }
        char next = value[++i];
        switch (next) {
        case 's':
            result += ' ';
            break;
        case 'n':
            result += '\n';
            break;
        case 't':
            result += '\t';
            break;
        case 'r':
            result += '\r';
            break;
        default:
            result += next;
            break;
        }
    }
    return result;
}

bool IsFileCode(char code)
{
    return code == 'f' || code == 'F' || code == 'u' || code == 'U';
}

} // namespace

bool IsDesktopFileName(std::string_view nativePath)
{
    constexpr std::string_view suffix = ".desktop";
    if (nativePath.size() <= suffix.size())
        return false;
    std::string_view tail = nativePath.substr(nativePath.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i])
            return false;
    }
    return true;
}

std::optional<DesktopEntry> ReadDesktopEntry(const std::string& nativePath)
{
    struct stat st;
    if (::stat(nativePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)
        || st.st_size > kMaxDesktopFile)
        return std::nullopt;
    std::ifstream in(nativePath, std::ios::binary);
    if (!in)
        return std::nullopt;
    DesktopEntry entry;
    bool inMainGroup = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        std::size_t equals = line.find('=');
        if (!inMainGroup || equals == std::string::npos)
            continue;
        std::string key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        std::size_t start = line.find_first_not_of(' ', equals + 1);
        std::string value = start == std::string::npos ? "" : Unescape(line.substr(start));
        if (key == "Exec" && entry.exec.empty())
            entry.exec = SplitExec(value);
        else if (key == "Icon" && entry.icon.empty())
            entry.icon = value;
    }
    // The program of the Exec line is a name or path of its own; a field code there would make
    // a file the program.
    if (entry.exec.empty() || entry.exec.front().empty()
        || entry.exec.front().find('%') != std::string::npos)
        return std::nullopt;
    return entry;
}

std::vector<std::string> ExpandExec(
    const std::vector<std::string>& exec, const std::vector<std::string>& files)
{
    std::vector<std::string> words;
    bool filesPlaced = false;
    for (const std::string& word : exec) {
        // A file code standing alone becomes one word per file.
        if (word.size() == 2 && word[0] == '%' && IsFileCode(word[1])) {
            if (!filesPlaced)
                words.insert(words.end(), files.begin(), files.end());
            filesPlaced = true;
            continue;
        }
        std::string expanded;
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (word[i] != '%' || i + 1 == word.size()) {
                expanded += word[i];
                continue;
            }
            char code = word[++i];
            if (code == '%')
                expanded += '%';
            else if (IsFileCode(code) && !filesPlaced && !files.empty()) {
                expanded += files.front();
                filesPlaced = true;
            }
        }
        if (!expanded.empty())
            words.push_back(std::move(expanded));
    }
    if (!filesPlaced)
        words.insert(words.end(), files.begin(), files.end());
    return words;
}

} // namespace platform
