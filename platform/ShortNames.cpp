#include "platform/ShortNames.h"

#include "platform/DosFs.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstring>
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
    AppendAliasChars(stem, 2, parts.base);
    if (parts.base.empty())
        parts.base.push_back('_');
    AppendAliasChars(ext, 3, parts.extension);
    return parts;
}

std::uint32_t StandardAliasHash(std::string_view nativeName, unsigned salt)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    auto mix = [&h](unsigned char c) {
        h ^= c;
        h *= 0x100000001b3ULL;
    };
    // Letter case is folded, so that a rename that changes only the case keeps the alias.
    for (char c : nativeName)
        mix(static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c));
    for (int shift = 0; shift < 32; shift += 8)
        mix(static_cast<unsigned char>(salt >> shift));
    return static_cast<std::uint32_t>((h ^ (h >> 25) ^ (h >> 50)) & 0x1FFFFFF);
}

std::string FormatAlias(const AliasParts& parts, std::uint32_t hash)
{
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
    std::string alias = parts.base + "~";
    for (int shift = 20; shift >= 0; shift -= 5)
        alias += kDigits[(hash >> shift) & 31];
    if (!parts.extension.empty())
        alias += "." + parts.extension;
    return alias;
}

std::vector<std::string> MakeShortNames(
    const std::vector<std::string>& nativeNames, const AliasHash& hash)
{
    const AliasHash& hashOf = hash ? hash : AliasHash(StandardAliasHash);
    const std::size_t count = nativeNames.size();
    std::vector<std::string> aliases(count);
    std::vector<AliasParts> parts(count);
    // The names in the order their claims are settled: own upper-case forms, then upper-cased
    // forms, then generated aliases; each group by native bytes.
    enum Claim { kOwnForm, kUpperCased, kGenerated };
    std::vector<std::pair<Claim, std::size_t>> order;
    order.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (nativeNames[i] == "." || nativeNames[i] == "..") {
            aliases[i] = nativeNames[i];
            continue;
        }
        parts[i] = SplitForAlias(nativeNames[i]);
        Claim claim = kGenerated;
        if (parts[i].keepsName)
            claim = nativeNames[i] == parts[i].upper ? kOwnForm : kUpperCased;
        order.emplace_back(claim, i);
    }
    std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return nativeNames[a.second] < nativeNames[b.second];
    });

    std::unordered_set<std::string> taken;
    taken.reserve(count);
    // First every name's first choice, so that a name that lost its own can never take the
    // first choice of a name settled after it.
    std::vector<std::pair<Claim, std::size_t>> losers;
    for (const auto& [claim, i] : order) {
        std::string wanted = claim == kGenerated ? FormatAlias(parts[i], hashOf(nativeNames[i], 0))
                                                 : parts[i].upper;
        if (taken.insert(wanted).second)
            aliases[i] = std::move(wanted);
        else
            losers.emplace_back(claim, i);
    }
    for (const auto& [claim, i] : losers) {
        for (unsigned salt = claim == kGenerated ? 1 : 0;; ++salt) {
            std::string alias = FormatAlias(parts[i], hashOf(nativeNames[i], salt));
            if (taken.insert(alias).second) {
                aliases[i] = std::move(alias);
                break;
            }
        }
    }
    return aliases;
}

} // namespace platform
