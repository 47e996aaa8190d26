#pragma once

// ShortNames: the 8.3 aliases of the names of one folder, and DOS wildcard matching. Internal to
// DosFs; declared here so that its tests can reach the rules without a file system.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The hash a generated alias is made from: 25 bits of the native name and a salt (0 first,
// counted up only when the alias is taken). Replaceable so that tests can force collisions.
using AliasHash = std::function<std::uint32_t(std::string_view nativeName, unsigned salt)>;

// The standard AliasHash: FNV-1a (64 bits) over the name's bytes with ASCII letters upper-cased
// and the salt, folded to 25 bits.
// Fixed for good: stored DOS paths (program entries, sample stores of discs) depend on it.
std::uint32_t StandardAliasHash(std::string_view nativeName, unsigned salt);

// The aliases of all names of one folder (native names, in any order; "." and ".." stay as they
// are). Each name's alias depends on the name alone, so that it stays the same whatever else the
// folder gains or loses, in every process and on every machine:
//  - A name whose cp932 form is exact (converts back to the same bytes) and is a valid 8.3 name
//    in upper case is its own alias.
//  - A name that is a valid 8.3 name once its ASCII letters are upper-cased takes that form.
//  - Every other name gets "BA~HHHHH.EXT": BA the first two valid bytes of the name before its
//    last dot (leading dots, blanks and inner dots skipped, other forbidden characters and what
//    cp932 cannot hold as "_"; a double-byte character that does not fit is left out), HHHHH
//    five base-32 characters of the name's hash, EXT the first three of the last extension.
// Only names that meet on one alias are settled by the others: the groups above take their
// forms in that order, and within a group the names in the order of their native bytes; a name
// whose form is taken gets a generated alias (with the next salt, until one is free). So an
// alias changes only when a name that wants the same one appears or goes: names that differ only
// in letter case, a name spelt like another's generated alias, or a hash collision. A rename that
// changes only the letter case keeps the alias.
std::vector<std::string> MakeShortNames(
    const std::vector<std::string>& nativeNames, const AliasHash& hash = nullptr);

// The alias rules need the per-name candidate parts; exposed for the tests.
struct AliasParts {
    bool keepsName = false; // exact cp932 form and a valid 8.3 name
    std::string upper; // the upper-case cp932 form (meaningful when keepsName)
    std::string base; // 1-2 bytes
    std::string extension; // 0-3 bytes
};
AliasParts SplitForAlias(std::string_view nativeName);

// "BA~HHHHH.EXT" for the given parts and a 25-bit hash.
std::string FormatAlias(const AliasParts& parts, std::uint32_t hash);

} // namespace platform
