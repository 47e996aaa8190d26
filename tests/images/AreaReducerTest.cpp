#include "images/AreaReducer.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Reduces rows of grey values (one channel repeated three times) and gives the destination's
// grey values row by row.
std::vector<std::vector<int>> Reduce(
    const std::vector<std::vector<int>>& rows, std::int32_t width, std::int32_t height)
{
    const auto sourceWidth = static_cast<std::int32_t>(rows[0].size());
    AreaReducer reducer(sourceWidth, static_cast<std::int32_t>(rows.size()), width, height);
    for (const std::vector<int>& row : rows) {
        std::vector<std::uint8_t> bgr;
        for (int value : row)
            bgr.insert(bgr.end(), 3, static_cast<std::uint8_t>(value));
        reducer.AddRow(bgr.data());
    }
    std::vector<std::vector<int>> out(static_cast<std::size_t>(height));
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint8_t* pixel = reducer.Row(y) + 3 * x;
            EXPECT_EQ(pixel[0], pixel[1]);
            EXPECT_EQ(pixel[1], pixel[2]);
            out[std::size_t(y)].push_back(pixel[0]);
        }
    }
    return out;
}

TEST(AreaReducer, EachPixelIsTheMeanOfTheAreaItCovers)
{
    struct Case {
        const char* name;
        std::vector<std::vector<int>> source;
        std::int32_t width, height;
        std::vector<std::vector<int>> expected;
    };
    const Case cases[] = {
        { "the same size", { { 1, 2, 3 }, { 4, 5, 6 } }, 3, 2, { { 1, 2, 3 }, { 4, 5, 6 } } },
        { "halved", { { 0, 100, 10, 30 }, { 200, 100, 50, 70 } }, 2, 1, { { 100, 40 } } },
        // The middle source column is cut in two: 3 -> 2 weighs it half into each.
        { "three into two", { { 0, 90, 180 } }, 2, 1, { { 30, 150 } } },
        // Lines one pixel high, black and white, become an even grey: none is dropped.
        { "lines", { { 0, 0 }, { 255, 255 }, { 0, 0 }, { 255, 255 } }, 1, 2, { { 128 }, { 128 } } },
        // Enlarged, a pixel repeats and the pixel where two meet takes both.
        { "two into three", { { 0, 240 } }, 3, 1, { { 0, 120, 240 } } },
        { "one into many", { { 77 } }, 4, 3,
            { { 77, 77, 77, 77 }, { 77, 77, 77, 77 }, { 77, 77, 77, 77 } } },
        // Wider and lower at once.
        { "mixed", { { 10, 20 }, { 30, 40 }, { 50, 60 } }, 4, 1, { { 30, 30, 40, 40 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Reduce(c.source, c.width, c.height), c.expected);
    }
}

TEST(AreaReducer, RowsPastTheSourceAreIgnored)
{
    AreaReducer reducer(1, 1, 1, 1);
    const std::uint8_t first[3] = { 9, 9, 9 };
    const std::uint8_t more[3] = { 200, 200, 200 };
    reducer.AddRow(first);
    reducer.AddRow(more);
    EXPECT_EQ(reducer.Row(0)[0], 9);
}

} // namespace
