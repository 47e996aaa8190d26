#pragma once

// A small true-colour surface for drawing tests: a bitmap selected into a memory context,
// filled with one colour, and its rows as text so that a failure shows the picture.

#include <map>
#include <memory>
#include <string>

#include "platform/Bitmap.h"
#include "platform/Dc.h"

class PixelSurface {
public:
    PixelSurface(int width, int height, platform::ColorRef fill = 0x808080)
        : bitmap(platform::Bitmap::Create(width, height, 1, 24))
        , width_(width)
        , height_(height)
    {
        dc.SelectBitmap(bitmap.get());
        dc.FillRect(platform::Rect { 0, 0, width, height }, platform::Brush(fill));
    }

    // Row y as one character per pixel: the legend's letter for a known colour, '?' otherwise.
    std::string Row(int y, const std::map<platform::ColorRef, char>& legend = DefaultLegend()) const
    {
        std::string row;
        for (int x = 0; x < width_; ++x) {
            const auto found = legend.find(dc.GetPixel(x, y));
            row += found == legend.end() ? '?' : found->second;
        }
        return row;
    }

    std::string Picture(const std::map<platform::ColorRef, char>& legend = DefaultLegend()) const
    {
        std::string picture;
        for (int y = 0; y < height_; ++y)
            picture += Row(y, legend) + "\n";
        return picture;
    }

    static const std::map<platform::ColorRef, char>& DefaultLegend()
    {
        static const std::map<platform::ColorRef, char> legend = {
            { 0x808080, '.' },
            { 0xFFFFFF, 'W' },
            { 0x000000, 'B' },
            { 0x0000FF, 'R' },
            { 0x00FF00, 'G' },
            { 0xFF0000, 'U' },
            { 0x00FFFF, 'Y' },
        };
        return legend;
    }

    std::unique_ptr<platform::Bitmap> bitmap;
    platform::Dc dc;

private:
    int width_;
    int height_;
};
