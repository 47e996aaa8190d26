#pragma once

// BlockReduction: a picture reduced while it is decoded, so that a plug-in never holds it whole.
// The picture is cut into blocks of factor x factor pixels (smaller along the right and bottom
// edges) and each pixel of the result is the mean of its block. Pixels may come in any order
// (the passes of an interlaced picture, tiles); a pixel that never comes counts as white, as the
// uncovered and unreadable parts of a picture are shown. With a factor of 1 the pixels go
// straight into the result.

#include "plugins/PluginResult.h"

#include <cstdint>
#include <vector>

class BlockReduction {
public:
    // The factor for a width x height picture decoded to at least minimumWidth x minimumHeight:
    // the largest whose result is still that large; 1 without minimums (a full decode) or for a
    // picture no larger.
    static std::int32_t FactorFor(
        std::int64_t width, std::int64_t height, int minimumWidth, int minimumHeight);

    // Allocates the 24-bit result of the reduced size in `result`, every pixel white; false when
    // the size is not allowed or memory is short.
    bool Start(std::int32_t width, std::int32_t height, std::int32_t factor, PluginResult& result);

    // Adds `count` pixels (blue, green, red) of picture row `y`, the first at column `x` and each
    // next `step` columns further. Pixels outside the picture are ignored.
    void Add(std::int32_t y, std::int32_t x, std::int32_t step, const std::uint8_t* bgr,
        std::int32_t count);

    // Writes the means into the result; nothing to do at factor 1.
    void Finish();

    std::int32_t Factor() const { return factor_; }

private:
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t factor_ = 1;
    std::int32_t reducedWidth_ = 0;
    std::int32_t reducedHeight_ = 0;
    PluginResult* result_ = nullptr;
    // Per pixel of the result: the channel sums (blue, green, red) and how many pixels came.
    std::vector<std::uint64_t> sums_;
    std::vector<std::uint64_t> counts_;
};
