#pragma once

// TemporaryNames: the hidden names under which the copy engine writes a file or a link beside its
// destination before it takes the destination's place (".~korva<process>_<n>", and
// ".~korvalink<process>_<n>" for links). A process that is killed meanwhile leaves its
// temporary entry behind; the lists never show such names, and a later batch that writes into
// the folder removes those whose process no longer runs.

#include <string>
#include <string_view>

namespace platform {

class FolderHandle;

// The stems of the temporary names of files and of links.
inline constexpr std::string_view kTemporaryFileStem = ".~korva";
inline constexpr std::string_view kTemporaryLinkStem = ".~korvalink";

// The temporary name `number` of this process under `stem`.
std::string TemporaryName(std::string_view stem, unsigned number);

// True for a temporary name of any process.
bool IsTemporaryName(std::string_view name);

// Removes the temporary files and links in the folder that belong to this user and were left by
// processes that no longer run. Entries of running processes (this one too), of other users and
// anything else that only looks like one are left alone. Returns how many went.
int RemoveStaleTemporaries(const FolderHandle& folder);

} // namespace platform
