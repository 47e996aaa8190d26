#include "images/AreaReducer.h"

#include <algorithm>

AreaReducer::AreaReducer(
    std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t width, std::int32_t height)
    : sourceWidth_(std::max(sourceWidth, 1))
    , sourceHeight_(std::max(sourceHeight, 1))
    , width_(std::max(width, 1))
    , height_(std::max(height, 1))
    , tapStart_(std::size_t(width_) + 1)
    , spread_(std::size_t(width_) * 3)
    , sums_(std::size_t(width_) * 3)
    , result_(std::size_t(width_) * height_ * 3)
{
    // Destination column j spans [j x sourceWidth, (j + 1) x sourceWidth), source column i spans
    // [i x width, (i + 1) x width).
    const std::uint64_t sourceStep = std::uint64_t(width_);
    const std::uint64_t step = std::uint64_t(sourceWidth_);
    for (std::int32_t j = 0; j < width_; ++j) {
        tapStart_[std::size_t(j)] = static_cast<std::uint32_t>(taps_.size());
        const std::uint64_t begin = std::uint64_t(j) * step;
        const std::uint64_t end = begin + step;
        for (std::uint64_t i = begin / sourceStep; i * sourceStep < end; ++i) {
            const std::uint64_t overlap
                = std::min(end, (i + 1) * sourceStep) - std::max(begin, i * sourceStep);
            taps_.push_back({ static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(overlap) });
        }
    }
    tapStart_[std::size_t(width_)] = static_cast<std::uint32_t>(taps_.size());
}

void AreaReducer::AddRow(const std::uint8_t* bgr)
{
    if (sourceRow_ >= sourceHeight_)
        return;
    for (std::int32_t j = 0; j < width_; ++j) {
        std::uint64_t blue = 0, green = 0, red = 0;
        for (std::uint32_t t = tapStart_[std::size_t(j)]; t < tapStart_[std::size_t(j) + 1]; ++t) {
            const std::uint8_t* pixel = bgr + std::size_t(taps_[t].column) * 3;
            blue += pixel[0] * taps_[t].weight;
            green += pixel[1] * taps_[t].weight;
            red += pixel[2] * taps_[t].weight;
        }
        spread_[std::size_t(j) * 3] = blue;
        spread_[std::size_t(j) * 3 + 1] = green;
        spread_[std::size_t(j) * 3 + 2] = red;
    }
    // Source row r spans [r x height, (r + 1) x height); destination row k spans
    // [k x sourceHeight, (k + 1) x sourceHeight). The row adds its overlap with every destination
    // row it reaches, and completes each that ends inside it.
    const std::uint64_t begin = std::uint64_t(sourceRow_) * std::uint64_t(height_);
    const std::uint64_t end = begin + std::uint64_t(height_);
    ++sourceRow_;
    while (row_ < height_) {
        const std::uint64_t rowBegin = std::uint64_t(row_) * std::uint64_t(sourceHeight_);
        const std::uint64_t rowEnd = rowBegin + std::uint64_t(sourceHeight_);
        AddToRow(static_cast<std::uint32_t>(std::min(end, rowEnd) - std::max(begin, rowBegin)));
        if (rowEnd > end)
            break;
        FinishRow();
    }
}

void AreaReducer::AddToRow(std::uint32_t weight)
{
    for (std::size_t c = 0; c < sums_.size(); ++c)
        sums_[c] += spread_[c] * weight;
}

void AreaReducer::FinishRow()
{
    const std::uint64_t area = std::uint64_t(sourceWidth_) * std::uint64_t(sourceHeight_);
    std::uint8_t* out = &result_[std::size_t(row_) * width_ * 3];
    for (std::size_t c = 0; c < sums_.size(); ++c) {
        out[c] = static_cast<std::uint8_t>((sums_[c] + area / 2) / area);
        sums_[c] = 0;
    }
    ++row_;
}
