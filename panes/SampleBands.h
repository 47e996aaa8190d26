#pragma once

// The bands of a folder's sample strip as the file list draws them: one device bitmap of sample
// width x height per band, band 0 the topmost band of the strip. A source converts a band when a
// cell first asks for it and keeps only the bands drawn lately, so that a strip of many thousand
// bands costs memory for the pages shown, not for the folder.

namespace platform {
class Bitmap;
}

class SampleBands {
public:
    virtual ~SampleBands() = default;
    // How many whole bands the strip holds.
    virtual int Count() const = 0;
    // Band `band` (0 .. Count() - 1) as a device bitmap that stays the source's until the next
    // call; nullptr when it cannot be had (the strip file changed or could not be read).
    virtual platform::Bitmap* Band(int band) = 0;
};
