#pragma once

// ShortNames: the 8.3 aliases of the names of one folder, and DOS wildcard matching. Internal to
// DosFs; declared here so that its tests can reach the rules without a file system.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Birth key of the name with index i in a folder (creation time in nanoseconds, 0 when unknown).
// Asked only for names whose generated alias competes with another's.
using BirthKey = std::function<std::int64_t(std::size_t index)>;

// The aliases of all names of one folder (native names, in any order; "." and ".." stay as they
// are). Rules:
//  - A name whose cp932 form is exact (converts back to the same bytes) and is a valid 8.3 name
//    once ASCII letters are upper-cased keeps that upper-case form, if no other name of the
//    folder has the same upper-case form.
//  - Every other name gets "BASE~N.EXT": BASE the first six valid bytes of the name before its
//    last dot (leading dots, blanks and inner dots skipped, other forbidden characters and what
//    cp932 cannot hold as "_"), EXT the first three of the last extension, N the smallest number
//    not already taken; BASE shrinks when N needs more digits.
//  - Names that compete for the same BASE and EXT are numbered in the order of their birth key,
//    then of their native bytes. A file added to a folder has a later birth than those in it, so it
//    takes the next free number and the aliases of the names already there stay as they were.
std::vector<std::string> MakeShortNames(
    const std::vector<std::string>& nativeNames, const BirthKey& birthKey);

// The alias rules need the per-name candidate parts; exposed for the tests.
struct AliasParts {
    bool keepsName = false; // exact cp932 form and a valid 8.3 name
    std::string upper; // the upper-case cp932 form (meaningful when keepsName)
    std::string base; // 1-6 bytes
    std::string extension; // 0-3 bytes
};
AliasParts SplitForAlias(std::string_view nativeName);

// "BASE~N.EXT" for the given parts and number.
std::string FormatAlias(const AliasParts& parts, unsigned number);

} // namespace platform
