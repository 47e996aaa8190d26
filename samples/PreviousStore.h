#pragma once

// PreviousStore: the store that a remake replaces. A picture whose base name is in its index and
// whose file has not changed since its strip was written would be decoded to the same sample
// again, so the remake takes its band from the old strip instead; only new and changed pictures
// cost time, and the new store is byte for byte the one a full remake makes.

#include "images/CDib.h"
#include "samples/FileTimes.h"

#include <string>
#include <string_view>
#include <vector>

struct StorePaths;

class PreviousStore {
public:
    // Reads the strip and index; false (nothing to take) when either cannot be read, the strip is
    // not an 8-bit picture `width` wide or holds no band of `height` rows.
    bool Load(const StorePaths& paths, int width, int height);

    // Whether the first index line equal to `base` names a band of the strip and the file of
    // time `modified` is not later than the strip.
    bool HasBand(std::string_view base, FileTime modified) const;
    // That band as a sample picture (an empty 8-bit cube picture of the band's size filled with
    // its rows). False when there is none.
    bool TakeBand(std::string_view base, CDib& sample) const;

private:
    int BandOf(std::string_view base) const;

    CDib strip_;
    std::vector<std::string> names_;
    FileTime stripTime_ {};
    int width_ = 0;
    int height_ = 0;
    int bands_ = 0;
};
