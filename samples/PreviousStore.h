#pragma once

// PreviousStore: the store that a run replaces. A file that has not changed since its band was
// made would be made into the same sample again, so the run takes that band straight from the old
// strip into the new one instead, and only new and changed files cost time: the new store is byte
// for byte the one a full remake makes.
//
// Nothing is taken from a store that does not agree with itself: an index of one line per band,
// each ending in CR LF, and a strip that is exactly what BuildStore writes for that many bands
// (headers, colour table and length). An index line that another line repeats names no band: two
// files of one base name share one sample file, so neither band can be told to be whose.

#include "platform/FileIo.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

class CDib;
struct StorePaths;

class PreviousStore {
public:
    // Reads the strip and index of bands of width x height, quietly (a damaged store shows no
    // message here). False, and nothing to take, when either is missing or they do not agree.
    bool Load(const StorePaths& paths, int width, int height);
    bool Loaded() const { return bands_ > 0; }

    // The band that the index line `base` names when no other line does; -1 otherwise.
    int BandOf(std::string_view base) const;
    // When the strip was written.
    const platform::FileTime& StripTime() const { return stripTime_; }

    // Copies band `band` into slot `slot` of `strip`, a strip of `count` bands of this store's
    // size, as PlaceSample places a sample. False when either lies outside its strip.
    bool CopyBand(int band, CDib& strip, int slot, int count) const;

private:
    std::string strip_; // the strip file
    std::size_t rowsAt_ = 0; // where its pixel rows start, bottom-up
    std::map<std::string, int, std::less<>> bandOf_; // a repeated name maps to -1
    platform::FileTime stripTime_;
    int height_ = 0;
    int bands_ = 0;
};
