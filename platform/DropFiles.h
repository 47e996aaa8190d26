#pragma once

// Drop blocks: the dropped-files layout of the old platform, in a movable memory block. The drag
// source builds the block and posts the drop-files message with its handle as the first
// parameter; the window that receives it reads the paths with QueryDropFile and frees the block
// with ReleaseDrop.
//
// Layout (little-endian 16-bit fields):
//   0  offset of the first path (8)
//   2  drop point x, client coordinates of the target
//   4  drop point y
//   6  1 when the drop point lies outside the target's client area, else 0
//   8  each path as cp932 bytes with a zero byte after it; one more zero byte ends the list
// The size is exactly 8 + the sum of (path length + 1) + 1.

#include "platform/MemoryBlock.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The drop-files message.
constexpr std::uint32_t kDropFilesMessage = 0x0233;

// The index that makes QueryDropFile answer the number of paths.
constexpr unsigned kDropFileCount = 0xFFFF;

struct DropPoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
    bool outsideClient = false;
};

// The size of the block that BuildDropBlock makes for these paths.
std::size_t DropBlockSize(const std::vector<std::string>& paths);

// A new drop block holding `paths` in order. Returns its handle, or 0 when the memory cannot be
// had or a path holds a zero byte (which the layout cannot carry).
MemoryHandle BuildDropBlock(const std::vector<std::string>& paths, DropPoint point);

// The same for names in one folder: each path is folder + "\" + name. The size is then the old
// drag-text formula: (drag text length - folder length + (folder length + 1) * count + 9),
// where the drag text is the folder followed by a blank and a name for every name.
MemoryHandle BuildDropBlock(
    std::string_view folder, const std::vector<std::string>& names, DropPoint point);

// With `index` kDropFileCount: the number of paths. Otherwise, for path `index`: with a null
// `buffer`, the length of the path without its zero byte; else copies at most `size - 1` bytes
// of it and a zero byte into `buffer` and returns the number of bytes copied (without the zero).
// Returns 0 for a handle that names no block, an index past the last path, or a malformed block.
// Nothing past the block's end is ever read: a path whose zero byte is missing is not counted.
unsigned QueryDropFile(MemoryHandle drop, unsigned index, char* buffer, unsigned size);

// The number of paths in the block (0 for a malformed block or a handle that names none).
unsigned DropFileCount(MemoryHandle drop);

// Path `index` whole, however long; empty past the last path.
std::string DropFilePath(MemoryHandle drop, unsigned index);

// Every path of the block, in order.
std::vector<std::string> DropFilePaths(MemoryHandle drop);

// The drop point stored in the block (all zero for a block too short to hold it).
DropPoint QueryDropPoint(MemoryHandle drop);

// Frees the drop block. Releasing 0 or an already released handle does nothing.
void ReleaseDrop(MemoryHandle drop);

} // namespace platform
