#pragma once

// AreaReducer: resamples a picture of 24-bit rows (blue, green, red a pixel) to another size by
// area averaging: each destination pixel is the mean of the source area it covers, source pixels
// cut by its edges counting with the part that lies inside. Reducing so never drops pixels (no
// stripes from a pattern finer than the sample's pixels), and enlarging repeats each pixel with
// the edges between two blended. The source is taken one row at a time, in the order its rows
// come; the destination comes out in the same order.

#include <cstddef>
#include <cstdint>
#include <vector>

class AreaReducer {
public:
    // All four sides at least 1.
    AreaReducer(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t width,
        std::int32_t height);

    // Adds the next of the source's rows (sourceWidth pixels); rows past the last are ignored.
    void AddRow(const std::uint8_t* bgr);

    // Row `y` of the destination (width pixels, 3 bytes each); complete once every source row
    // was added.
    const std::uint8_t* Row(std::int32_t y) const { return &result_[std::size_t(y) * width_ * 3]; }
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }

private:
    // A source column's part in a destination column. Along a direction a source pixel is
    // `destination side` units long and a destination pixel `source side` units, so that both
    // sides measure the same; the weight is the length of the overlap.
    struct Tap {
        std::uint32_t column = 0;
        std::uint32_t weight = 0;
    };

    void AddToRow(std::uint32_t weight);
    void FinishRow();

    std::int32_t sourceWidth_, sourceHeight_, width_, height_;
    // The taps of destination column j are taps_[tapStart_[j]] up to taps_[tapStart_[j + 1]].
    std::vector<Tap> taps_;
    std::vector<std::uint32_t> tapStart_;
    // The source row spread over the destination columns (channel sums times horizontal
    // weights), and the destination row summed from source rows (times vertical weights).
    std::vector<std::uint64_t> spread_;
    std::vector<std::uint64_t> sums_;
    std::int32_t sourceRow_ = 0;
    std::int32_t row_ = 0; // the destination row being summed
    std::vector<std::uint8_t> result_;
};
