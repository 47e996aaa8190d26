#include "plugins/BlockReduction.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

std::int64_t Reduced(std::int64_t side, std::int64_t factor)
{
    return (side + factor - 1) / factor;
}

} // namespace

std::int32_t BlockReduction::FactorFor(
    std::int64_t width, std::int64_t height, int minimumWidth, int minimumHeight)
{
    if (minimumWidth <= 0 || minimumHeight <= 0)
        return 1;
    // ceil(side / f) >= minimum holds while f <= (side - 1) / (minimum - 1); a minimum of 1
    // holds for any factor up to the side.
    auto largest = [](std::int64_t side, std::int64_t minimum) {
        return minimum > 1 ? (side - 1) / (minimum - 1) : side;
    };
    const std::int64_t factor
        = std::min(largest(width, minimumWidth), largest(height, minimumHeight));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(factor, 1, INT32_MAX));
}

bool BlockReduction::Start(
    std::int32_t width, std::int32_t height, std::int32_t factor, PluginResult& result)
{
    width_ = width;
    height_ = height;
    factor_ = std::max(factor, 1);
    reducedWidth_ = static_cast<std::int32_t>(Reduced(width, factor_));
    reducedHeight_ = static_cast<std::int32_t>(Reduced(height, factor_));
    result_ = &result;
    if (!result.Allocate(reducedWidth_, reducedHeight_, 24))
        return false;
    for (std::int32_t y = 0; y < reducedHeight_; ++y)
        std::memset(result.Row(y), 255, std::size_t(reducedWidth_) * 3);
    if (factor_ > 1) {
        sums_.assign(std::size_t(reducedWidth_) * reducedHeight_ * 3, 0);
        counts_.assign(std::size_t(reducedWidth_) * reducedHeight_, 0);
    }
    return true;
}

void BlockReduction::Add(
    std::int32_t y, std::int32_t x, std::int32_t step, const std::uint8_t* bgr, std::int32_t count)
{
    if (y < 0 || y >= height_ || x < 0 || step <= 0)
        return;
    count = std::min<std::int32_t>(count, (width_ - x + step - 1) / step);
    if (factor_ == 1) {
        std::uint8_t* row = result_->Row(y);
        if (step == 1) {
            std::memcpy(row + std::size_t(x) * 3, bgr, std::size_t(std::max(count, 0)) * 3);
            return;
        }
        for (std::int32_t i = 0; i < count; ++i)
            std::memcpy(row + (std::size_t(x) + std::size_t(i) * step) * 3, bgr + 3 * i, 3);
        return;
    }
    const std::size_t base = std::size_t(y / factor_) * reducedWidth_;
    for (std::int32_t i = 0; i < count; ++i, bgr += 3) {
        const std::size_t block = base + std::size_t((x + i * step) / factor_);
        std::uint64_t* sum = &sums_[block * 3];
        sum[0] += bgr[0];
        sum[1] += bgr[1];
        sum[2] += bgr[2];
        ++counts_[block];
    }
}

void BlockReduction::Finish()
{
    if (factor_ == 1)
        return;
    for (std::int32_t by = 0; by < reducedHeight_; ++by) {
        const std::uint64_t rows = std::uint64_t(std::min(factor_, height_ - by * factor_));
        std::uint8_t* row = result_->Row(by);
        for (std::int32_t bx = 0; bx < reducedWidth_; ++bx) {
            const std::uint64_t area
                = rows * std::uint64_t(std::min(factor_, width_ - bx * factor_));
            const std::size_t block = std::size_t(by) * reducedWidth_ + bx;
            const std::uint64_t missing = area - std::min(counts_[block], area);
            for (int c = 0; c < 3; ++c)
                row[bx * 3 + c] = static_cast<std::uint8_t>(
                    (sums_[block * 3 + c] + 255 * missing + area / 2) / area);
        }
    }
}
