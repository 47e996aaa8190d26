#include "platform/Profile.h"

#include "platform/ReplaceFile.h"
#include "platform/Text.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

// The blanks the old reader skips around keys and values; 0x1A is the end-of-file mark that
// old editors left at the end of a file.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == 0x1A;
}

std::string_view Trim(std::string_view text)
{
    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    std::size_t last = text.size();
    // A trail byte of a double-byte character is 0x40 or above, never a blank, so trimming from
    // the end cannot cut a character in half.
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::string Fold(std::string_view name)
{
    return UpperAscii(name);
}

enum class LineKind { Other, Header, Key };

struct Line {
    std::string text; // the line as it stands in the file, without its line end
    LineKind kind = LineKind::Other;
    std::string name; // folded section or key name
    std::size_t valueStart = 0; // Key lines: the value is text[valueStart, valueEnd)
    std::size_t valueEnd = 0;
};

Line ParseLine(std::string text)
{
    Line line;
    line.text = std::move(text);
    std::string_view view = line.text;
    std::string_view body = Trim(view);
    if (body.empty() || body.front() == ';')
        return line;
    if (body.front() == '[') {
        // The name runs to the last "]" of the line; without one the line is no header.
        std::size_t close = FindLastChar(body, ']');
        if (close != std::string_view::npos) {
            line.kind = LineKind::Header;
            line.name = Fold(body.substr(1, close - 1));
            return line;
        }
    }
    std::size_t equals = FindChar(body, '=');
    if (equals == std::string_view::npos)
        return line;
    std::string_view key = Trim(body.substr(0, equals));
    if (key.empty())
        return line;
    std::string_view value = Trim(body.substr(equals + 1));
    line.kind = LineKind::Key;
    line.name = Fold(key);
    line.valueStart = static_cast<std::size_t>(value.data() - view.data());
    line.valueEnd = line.valueStart + value.size();
    return line;
}

struct Section {
    std::size_t header = 0; // index of the header line
    std::size_t end = 0; // one past the last line of the section
    std::unordered_map<std::string, std::size_t> keys; // first line of each folded key
};

// The UTF-8 byte-order mark that some editors put at the start of a file. It is no part of the
// first line, and a rewrite puts it back.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct ParsedFile {
    bool byteOrderMark = false;
    std::vector<Line> lines;
    std::map<std::string, Section> sections; // first section of each folded name

    void Index()
    {
        sections.clear();
        Section* current = nullptr;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            if (line.kind == LineKind::Header) {
                if (current)
                    current->end = i;
                auto [it, added] = sections.try_emplace(line.name);
                // A repeated section is read past: only the first one answers.
                current = added ? &it->second : nullptr;
                if (current)
                    current->header = i;
            } else if (line.kind == LineKind::Key && current) {
                current->keys.try_emplace(line.name, i);
            }
            if (current)
                current->end = i + 1;
        }
    }

    const Line* FindKey(std::string_view section, std::string_view key) const
    {
        auto s = sections.find(Fold(section));
        if (s == sections.end())
            return nullptr;
        auto k = s->second.keys.find(Fold(key));
        return k == s->second.keys.end() ? nullptr : &lines[k->second];
    }
};

ParsedFile Parse(std::string_view bytes)
{
    ParsedFile parsed;
    parsed.byteOrderMark = bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark;
    std::size_t start = parsed.byteOrderMark ? kByteOrderMark.size() : 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos)
            end = bytes.size();
        std::size_t stop = end;
        if (stop > start && bytes[stop - 1] == '\r')
            --stop;
        parsed.lines.push_back(ParseLine(std::string(bytes.substr(start, stop - start))));
        start = next;
    }
    parsed.Index();
    return parsed;
}

std::string Serialise(const ParsedFile& parsed)
{
    std::string out(parsed.byteOrderMark ? kByteOrderMark : std::string_view());
    for (const Line& line : parsed.lines) {
        out += line.text;
        out += "\r\n";
    }
    return out;
}

// What identifies one version of a file on disk.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};

    bool operator==(const FileStamp& other) const
    {
        return device == other.device && inode == other.inode && size == other.size
            && modified.tv_sec == other.modified.tv_sec
            && modified.tv_nsec == other.modified.tv_nsec;
    }
};

std::optional<FileStamp> StampOf(const struct stat& st)
{
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    return FileStamp { st.st_dev, st.st_ino, st.st_size, st.st_mtim };
}

struct CachedFile {
    FileStamp stamp;
    std::shared_ptr<const ParsedFile> parsed;
    // File times come from a coarse clock: a file rewritten in place with the same size soon
    // after it was read can keep its time. A copy read while the file's time was that recent is
    // not trusted; the next read looks again.
    bool settled = false;
};

// How long after its last change a file counts as settled.
constexpr long kSettleNanoseconds = 50'000'000;

bool Settled(const FileStamp& stamp)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    long long age = (static_cast<long long>(now.tv_sec) - stamp.modified.tv_sec) * 1'000'000'000LL
        + (now.tv_nsec - stamp.modified.tv_nsec);
    return age > kSettleNanoseconds;
}

std::mutex& CacheLock()
{
    static std::mutex lock;
    return lock;
}

std::unordered_map<std::string, CachedFile>& Cache()
{
    static std::unordered_map<std::string, CachedFile> cache;
    return cache;
}

bool ReadWhole(int fd, std::string& bytes)
{
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

// The parsed file, from the cache while the file on disk is unchanged. A missing file reads as
// an empty one; so does one that cannot be read, but then `readable` is false, so that no
// rewrite replaces content it never saw. The caller holds the cache lock.
std::shared_ptr<const ParsedFile> Load(const std::string& file, bool* readable = nullptr)
{
    static const auto empty = std::make_shared<const ParsedFile>();
    if (readable)
        *readable = true;
    struct stat st { };
    if (::stat(file.c_str(), &st) != 0) {
        Cache().erase(file);
        if (readable)
            *readable = errno == ENOENT;
        return empty;
    }
    std::optional<FileStamp> stamp = StampOf(st);
    auto unreadable = [&] {
        if (readable)
            *readable = false;
        return empty;
    };
    if (!stamp)
        return unreadable();
    auto it = Cache().find(file);
    if (it != Cache().end() && it->second.stamp == *stamp && it->second.settled)
        return it->second.parsed;

    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return unreadable();
    struct stat opened { };
    std::string bytes;
    bool ok = ::fstat(fd, &opened) == 0 && ReadWhole(fd, bytes);
    ::close(fd);
    if (!ok)
        return unreadable();
    auto parsed = std::make_shared<const ParsedFile>(Parse(bytes));
    // Keyed by what was opened, so that a file replaced between stat and open is not mistaken
    // for the one read.
    if (std::optional<FileStamp> openedStamp = StampOf(opened))
        Cache()[file] = CachedFile { *openedStamp, parsed, Settled(*openedStamp) };
    return parsed;
}

bool HasLineEnd(std::string_view text)
{
    return text.find('\n') != std::string_view::npos || text.find('\r') != std::string_view::npos;
}

// A key name that reads back as the same key.
bool KeyIsWritable(std::string_view key)
{
    std::string_view trimmed = Trim(key);
    return !trimmed.empty() && trimmed.size() == key.size() && !HasLineEnd(key)
        && FindChar(key, '=') == std::string_view::npos && key.front() != '[' && key.front() != ';';
}

// Applies `change` to a copy of the parsed file and writes the result when it differs from what
// is on disk. The change returns false to refuse. The file is read, changed and replaced under
// the rewrite lock, so that a change another process makes at the same time is read before this
// one is written and never lost. Where no lock can be had, nothing can be written either, but a
// change that changes nothing still succeeds.
template <typename Change> bool Modify(const std::string& file, Change change)
{
    std::lock_guard<std::mutex> guard(CacheLock());
    RewriteLock lock(file);
    bool readable = false;
    std::shared_ptr<const ParsedFile> current = Load(file, &readable);
    if (!readable)
        return false;
    ParsedFile next = *current;
    bool changed = false;
    if (!change(next, changed))
        return false;
    if (!changed)
        return true;
    if (!lock.Held())
        return false;
    next.Index();
    if (ReplaceFile(file, Serialise(next)) != ReplaceResult::Replaced)
        return false;
    Cache().erase(file);
    struct stat st { };
    if (::stat(file.c_str(), &st) == 0) {
        if (std::optional<FileStamp> stamp = StampOf(st))
            Cache()[file] = CachedFile { *stamp,
                std::make_shared<const ParsedFile>(std::move(next)), Settled(*stamp) };
    }
    return true;
}

// The index after which a new key of the section goes: after its last line that is not blank,
// so that blank lines separating it from the next section stay where they are.
std::size_t EndOfContent(const ParsedFile& parsed, const Section& section)
{
    std::size_t end = section.end;
    while (end > section.header + 1 && Trim(parsed.lines[end - 1].text).empty())
        --end;
    return end;
}

} // namespace

std::int32_t LeadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    std::uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    if (negative)
        value = 0u - value;
    return static_cast<std::int32_t>(value);
}

namespace {

// The value of a key as the reader gives it, or nothing when the key is missing.
std::optional<std::string> FindValue(
    const std::string& file, std::string_view section, std::string_view key)
{
    std::shared_ptr<const ParsedFile> parsed;
    {
        std::lock_guard<std::mutex> guard(CacheLock());
        parsed = Load(file);
    }
    const Line* line = parsed->FindKey(section, key);
    if (!line)
        return std::nullopt;
    std::string_view value
        = std::string_view(line->text).substr(line->valueStart, line->valueEnd - line->valueStart);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

} // namespace

std::string ReadProfileString(const std::string& file, std::string_view section,
    std::string_view key, std::string_view defaultValue)
{
    return FindValue(file, section, key).value_or(std::string(defaultValue));
}

bool ProfileHasKey(const std::string& file, std::string_view section, std::string_view key)
{
    return FindValue(file, section, key).has_value();
}

std::int16_t ReadProfileNumber(
    const std::string& file, std::string_view section, std::string_view key, int defaultValue)
{
    std::optional<std::string> value = FindValue(file, section, key);
    if (!value)
        return static_cast<std::int16_t>(defaultValue);
    return static_cast<std::int16_t>(LeadingNumber(*value));
}

bool WriteProfileNumber(
    const std::string& file, std::string_view section, std::string_view key, int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return WriteProfileString(file, section, key, text);
}

namespace {

bool EntryIsWritable(std::string_view section, std::string_view key, std::string_view value)
{
    return !HasLineEnd(section) && KeyIsWritable(key) && !HasLineEnd(value);
}

// Sets one key in the parsed file and indexes it again.
void SetKey(ParsedFile& parsed, std::string_view section, std::string_view key,
    std::string_view value, bool& changed)
{
    auto s = parsed.sections.find(Fold(section));
    if (s != parsed.sections.end()) {
        auto k = s->second.keys.find(Fold(key));
        if (k != s->second.keys.end()) {
            Line& line = parsed.lines[k->second];
            // The key keeps its spelling in the file; the value and its blanks are new.
            std::string keyText(
                Trim(std::string_view(line.text).substr(0, FindChar(line.text, '='))));
            std::string text = keyText + "=" + std::string(value);
            if (text != line.text) {
                line = ParseLine(text);
                changed = true;
            }
            return;
        }
        std::size_t at = EndOfContent(parsed, s->second);
        parsed.lines.insert(parsed.lines.begin() + static_cast<std::ptrdiff_t>(at),
            ParseLine(std::string(key) + "=" + std::string(value)));
    } else {
        parsed.lines.push_back(ParseLine("[" + std::string(section) + "]"));
        parsed.lines.push_back(ParseLine(std::string(key) + "=" + std::string(value)));
    }
    parsed.Index();
    changed = true;
}

} // namespace

bool WriteProfileString(
    const std::string& file, std::string_view section, std::string_view key, std::string_view value)
{
    return WriteProfileStrings(file, { ProfileEntry { section, key, value } });
}

bool WriteProfileStrings(const std::string& file, const std::vector<ProfileEntry>& entries)
{
    for (const ProfileEntry& entry : entries) {
        if (!EntryIsWritable(entry.section, entry.key, entry.value))
            return false;
    }
    return Modify(file, [&](ParsedFile& parsed, bool& changed) {
        for (const ProfileEntry& entry : entries)
            SetKey(parsed, entry.section, entry.key, entry.value, changed);
        return true;
    });
}

bool DeleteProfileKey(const std::string& file, std::string_view section, std::string_view key)
{
    return Modify(file, [&](ParsedFile& parsed, bool& changed) {
        auto s = parsed.sections.find(Fold(section));
        if (s == parsed.sections.end())
            return true;
        auto k = s->second.keys.find(Fold(key));
        if (k == s->second.keys.end())
            return true;
        parsed.lines.erase(parsed.lines.begin() + static_cast<std::ptrdiff_t>(k->second));
        changed = true;
        return true;
    });
}

bool DeleteProfileSection(const std::string& file, std::string_view section)
{
    return Modify(file, [&](ParsedFile& parsed, bool& changed) {
        auto s = parsed.sections.find(Fold(section));
        if (s == parsed.sections.end())
            return true;
        parsed.lines.erase(parsed.lines.begin() + static_cast<std::ptrdiff_t>(s->second.header),
            parsed.lines.begin() + static_cast<std::ptrdiff_t>(s->second.end));
        changed = true;
        return true;
    });
}

bool ProfileExists(const std::string& file)
{
    struct stat st { };
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void ForgetProfileCache()
{
    std::lock_guard<std::mutex> guard(CacheLock());
    Cache().clear();
}

} // namespace platform
