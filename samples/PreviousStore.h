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
//
// The strip is kept open and its bands are read only when they are copied, a run of neighbours
// at a time, from the file that was checked: a strip written in place since gives nothing.

#include "platform/FileIo.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CDib;
class ReadOnlyFile;
struct NativeStorePaths;

class PreviousStore {
public:
    // Reads the index and the strip's headers of the store at `paths`, of bands of width x
    // height, quietly (a damaged store shows no message here). False, and nothing to take, when
    // either is missing or they do not agree.
    bool Load(const NativeStorePaths& paths, int width, int height);
    bool Loaded() const { return bands_ > 0; }

    // The band that the index line `base` names when no other line does; -1 otherwise.
    int BandOf(std::string_view base) const;
    // How many bands the strip holds.
    int Count() const { return bands_; }
    // When the strip was written.
    const platform::FileTime& StripTime() const { return stripTime_; }

    // Copies the `n` bands from band `band` on into the slots from `slot` on of `strip`, a strip
    // of `count` bands of this store's size, as PlaceSample places samples. False, with the
    // slots perhaps half written, when any lies outside its strip or the strip file is no longer
    // as it was loaded.
    bool CopyBands(int band, int n, CDib& strip, int slot, int count) const;

    // Whether a store of these `names`, in this order, would be this store byte for byte: the
    // same names in the same order, and every row of the strip in the form BuildStore writes.
    // Reads the whole strip.
    bool Holds(const std::vector<std::string>& names) const;

private:
    bool StripUnchanged() const;

    std::shared_ptr<const ReadOnlyFile> strip_;
    std::vector<std::string> names_; // the index lines
    std::map<std::string, int, std::less<>> bandOf_; // a repeated name maps to -1
    platform::FileTime stripTime_;
    platform::FileTime stripChanged_;
    std::uint64_t stripSize_ = 0;
    std::uint64_t rowsAt_ = 0; // where the strip's pixel rows start, bottom-up
    int width_ = 0;
    int height_ = 0;
    int bands_ = 0;
};
