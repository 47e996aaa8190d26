#include "platform/ShortNames.h"

#include "platform/DosFs.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace platform {
namespace {

// Characters DOS refuses in a short name (besides control characters and the dot, which only
// separates the extension).
bool IsForbiddenAscii(unsigned char c)
{
    return c < 0x20 || c == 0x7F || std::strchr("\"*+,/:;<=>?[\\]| ", c) != nullptr;
}

bool IsTrailByte(unsigned char c)
{
    return c >= 0x40 && c <= 0xFC && c != 0x7F;
}

// Single bytes above 0x7F that stand for a character on their own: the half-width katakana.
bool IsSingleHighByte(unsigned char c)
{
    return c >= 0xA1 && c <= 0xDF;
}

// Appends the name characters of `text` to `out` as an alias keeps them, up to `limit` bytes:
// ASCII upper-cased, blanks and dots skipped, forbidden and unusable bytes as "_". A double-byte
// character that does not fit ends the part.
void AppendAliasChars(std::string_view text, std::size_t limit, std::string& out)
{
    for (std::size_t i = 0; i < text.size() && out.size() < limit;) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsLeadByte(c) && i + 1 < text.size()
            && IsTrailByte(static_cast<unsigned char>(text[i + 1]))) {
            if (out.size() + 2 > limit)
                break;
            out.append(text.substr(i, 2));
            i += 2;
            continue;
        }
        ++i;
        if (c == ' ' || c == '.')
            continue;
        if (c < 0x80)
            out += IsForbiddenAscii(c) ? '_' : static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        else
            out += IsSingleHighByte(c) ? static_cast<char>(c) : '_';
    }
}

// True when `part` (cp932) is 1..limit bytes of characters a short name may hold.
bool IsValidPart(std::string_view part, std::size_t limit)
{
    if (part.empty() || part.size() > limit)
        return false;
    for (std::size_t i = 0; i < part.size();) {
        unsigned char c = static_cast<unsigned char>(part[i]);
        if (IsLeadByte(c)) {
            if (i + 1 >= part.size() || !IsTrailByte(static_cast<unsigned char>(part[i + 1])))
                return false;
            i += 2;
            continue;
        }
        if (c == '.' || (c < 0x80 && IsForbiddenAscii(c)) || (c >= 0x80 && !IsSingleHighByte(c)))
            return false;
        ++i;
    }
    return true;
}

// A short name split into its name and extension characters for wildcard matching: each unit
// is one character (one or two bytes); padded with blanks to 8 and 3 units.
struct FcbName {
    std::string_view units[11];
};

void FillFcbPart(std::string_view part, std::string_view* units, std::size_t count, bool pattern)
{
    static constexpr std::string_view kBlank = " ";
    static constexpr std::string_view kAny = "?";
    std::size_t n = 0;
    for (std::size_t i = 0; i < part.size() && n < count;) {
        std::size_t length = CharLength(part, i);
        if (pattern && part[i] == '*') {
            while (n < count)
                units[n++] = kAny;
            break;
        }
        units[n++] = part.substr(i, length);
        i += length;
    }
    while (n < count)
        units[n++] = kBlank;
}

FcbName ToFcb(std::string_view name, bool pattern)
{
    FcbName fcb;
    std::size_t dot = FindChar(name, '.');
    std::string_view base = dot == std::string_view::npos ? name : name.substr(0, dot);
    std::string_view ext
        = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    FillFcbPart(base, fcb.units, 8, pattern);
    FillFcbPart(ext, fcb.units + 8, 3, pattern);
    return fcb;
}

bool UnitsEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (a.size() == 1) {
            x = (x >= 'a' && x <= 'z') ? x - 32 : x;
            y = (y >= 'a' && y <= 'z') ? y - 32 : y;
        }
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

bool IsValidShortName(std::string_view name)
{
    if (name == "." || name == "..")
        return false;
    std::size_t dot = FindChar(name, '.');
    if (dot == std::string_view::npos)
        return IsValidPart(name, 8);
    return IsValidPart(name.substr(0, dot), 8) && IsValidPart(name.substr(dot + 1), 3);
}

// DOS matches in the fixed 8 + 3 form: "*" fills the rest of its part with "?", "?" takes any
// character or the blank padding, so "*.*" takes every name and "*" only names without an
// extension, as the old run time did.
bool MatchesDosWildcard(std::string_view pattern, std::string_view shortName)
{
    if (shortName == "." || shortName == "..") {
        // The two folder entries have a name of dots and no extension: they match a pattern of
        // wildcards only.
        std::size_t dot = FindChar(pattern, '.');
        std::string_view base = pattern.substr(0, dot);
        std::string_view ext
            = dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
        return !base.empty() && base.find_first_not_of("*?") == std::string_view::npos
            && ext.find_first_not_of("*?") == std::string_view::npos;
    }
    FcbName p = ToFcb(pattern, true);
    FcbName n = ToFcb(shortName, false);
    for (int i = 0; i < 11; ++i) {
        if (p.units[i] != "?" && !UnitsEqual(p.units[i], n.units[i]))
            return false;
    }
    return true;
}

AliasParts SplitForAlias(std::string_view nativeName)
{
    AliasParts parts;
    // Plain ASCII names are their own cp932 form; only others need the converter.
    const bool ascii = std::all_of(nativeName.begin(), nativeName.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::string cp932 = ascii ? std::string(nativeName) : Cp932FromUtf8(nativeName);
    bool exact = ascii || Utf8FromCp932(cp932) == nativeName;
    parts.upper = UpperAscii(cp932);
    parts.keepsName = exact && IsValidShortName(parts.upper);

    std::string_view rest(cp932);
    while (!rest.empty() && rest.front() == '.')
        rest.remove_prefix(1);
    std::size_t dot = FindLastChar(rest, '.');
    std::string_view stem = dot == std::string_view::npos ? rest : rest.substr(0, dot);
    std::string_view ext
        = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    AppendAliasChars(stem, 6, parts.base);
    if (parts.base.empty())
        parts.base.push_back('_');
    AppendAliasChars(ext, 3, parts.extension);
    return parts;
}

std::string FormatAlias(const AliasParts& parts, unsigned number)
{
    std::string digits = std::to_string(number);
    std::size_t room = 8 - 1 - std::min<std::size_t>(digits.size(), 7);
    std::string base;
    for (std::size_t i = 0; i < parts.base.size();) {
        std::size_t length = CharLength(parts.base, i);
        if (base.size() + length > room)
            break;
        base.append(parts.base, i, length);
        i += length;
    }
    std::string alias = base + "~" + digits;
    if (!parts.extension.empty())
        alias += "." + parts.extension;
    return alias;
}

std::vector<std::string> MakeShortNames(
    const std::vector<std::string>& nativeNames, const BirthKey& birthKey)
{
    const std::size_t count = nativeNames.size();
    std::vector<std::string> aliases(count);
    std::vector<AliasParts> parts(count);
    std::unordered_map<std::string, std::size_t> keptCount;
    for (std::size_t i = 0; i < count; ++i) {
        if (nativeNames[i] == "." || nativeNames[i] == "..")
            continue;
        parts[i] = SplitForAlias(nativeNames[i]);
        if (parts[i].keepsName)
            ++keptCount[parts[i].upper];
    }

    // Names that keep their own form take their places first.
    std::unordered_set<std::string> taken;
    std::unordered_map<std::string, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < count; ++i) {
        if (nativeNames[i] == "." || nativeNames[i] == "..") {
            aliases[i] = nativeNames[i];
        } else if (parts[i].keepsName && keptCount[parts[i].upper] == 1) {
            aliases[i] = parts[i].upper;
            taken.insert(aliases[i]);
        } else {
            groups[parts[i].base + '.' + parts[i].extension].push_back(i);
        }
    }

    // A name alone in its group takes the first free number. Its alias cannot meet a numbered
    // alias of another group: those have the same six-byte base only from number 10 on, when
    // the base is cut.
    std::vector<std::size_t> shared;
    for (auto& [key, members] : groups) {
        if (members.size() > 1) {
            shared.insert(shared.end(), members.begin(), members.end());
            continue;
        }
        std::size_t i = members.front();
        for (unsigned n = 1;; ++n) {
            std::string alias = FormatAlias(parts[i], n);
            if (taken.insert(alias).second) {
                aliases[i] = alias;
                break;
            }
        }
    }

    // Names that share a group are numbered by birth, then by their bytes, over all groups, so
    // that cut bases meeting across groups are also decided in birth order.
    std::vector<std::pair<std::int64_t, std::size_t>> order;
    order.reserve(shared.size());
    for (std::size_t i : shared)
        order.emplace_back(birthKey ? birthKey(i) : 0, i);
    std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return nativeNames[a.second] < nativeNames[b.second];
    });
    std::unordered_map<std::string, unsigned> nextNumber;
    for (const auto& [birth, i] : order) {
        unsigned& n = nextNumber[parts[i].base + '.' + parts[i].extension];
        for (++n;; ++n) {
            std::string alias = FormatAlias(parts[i], n);
            if (taken.insert(alias).second) {
                aliases[i] = alias;
                break;
            }
        }
    }
    return aliases;
}

} // namespace platform
