#pragma once

// The hand-over from KORVA: the command line carries the handle of a shareable block that holds
// the hand-over list (the target folder, then a blank and a bare file name for each file).

#include "platform/MemoryBlock.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The block handle on a command line: a signed decimal number after any leading blanks and tabs,
// ending at the first character that is not a digit. KORVA prints the 16-bit handle as a signed
// value, so the number is taken back as 16 bits (-1 is 0xFFFF). Nothing when the line holds no
// digits there.
std::optional<platform::MemoryHandle> ParseHandOverHandle(std::string_view commandLine);

// The text of the hand-over block `handle` (up to its first zero byte): the block is taken over
// from the other process, copied and freed. Empty when no such block can be taken.
std::string TakeHandOverText(platform::MemoryHandle handle);

// The work list: the text split at every blank; adjacent blanks give empty elements. Element 0
// is the target folder, the others the names.
std::vector<std::string> SplitWorkList(std::string_view text);

// The work list of a command line; empty when it names no block that can be taken.
std::vector<std::string> ReadHandOver(std::string_view commandLine);

// Whether a work-list name is a bare file name that the sample maker may act on: not empty, no
// "\", "/" or ":" (cp932 trail bytes are not taken for them) and no "..", so that its sample can
// only land in the target folder.
bool IsBareName(std::string_view name);
