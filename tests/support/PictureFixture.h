#pragma once

// Picture files made by code for tests: JPEG, GIF, TIFF, PNG and WebP files of known pictures,
// written with the same libraries the plug-ins read them with.

#include <cstdint>
#include <string>
#include <vector>

struct FixtureRgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const FixtureRgb&, const FixtureRgb&) = default;
};

// A picture as red, green, blue bytes, top row first.
struct FixturePicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    static FixturePicture Solid(int width, int height, FixtureRgb colour);
    // Smooth colour gradients with some detail, as a photo has: every pixel differs.
    static FixturePicture Photo(int width, int height);
    FixtureRgb At(int x, int y) const;
};

enum class JpegForm { Baseline, Progressive, Grey, AdobeCmyk };

// Appends the `length` low bytes of `value`, lowest first, as RIFF and little-endian TIFF files
// store numbers.
void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int length);

// The EXIF block (a little-endian TIFF structure of one directory) that records `orientation`
// (1 to 8, as EXIF numbers them).
std::vector<std::uint8_t> ExifOrientationBlock(int orientation);

// Each writer returns false when the file could not be written. `path` is native. An
// `orientation` other than 1 is recorded in the file's EXIF block (TIFF: its Orientation tag,
// PNG: an eXIf chunk, WebP: an EXIF chunk).
bool WriteJpeg(const std::string& path, const FixturePicture& picture,
    JpegForm form = JpegForm::Baseline, int quality = 95, int orientation = 1);
// One frame per picture (an animation when there are several), each frame's own colours (at
// most 256) in a local colour table; `interlaced` stores the rows in the four-pass order.
bool WriteGif(
    const std::string& path, const std::vector<FixturePicture>& frames, bool interlaced = false);
// One frame given by its indexes into `table` (a power of two of entries, 2 to 256), placed at
// (left, top) on a screen of screenWidth x screenHeight, with `transparent` its transparent index
// when not negative.
struct FixtureGifFrame {
    int screenWidth = 0;
    int screenHeight = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<FixtureRgb> table;
    std::vector<std::uint8_t> indexes;
    int transparent = -1;
};
bool WriteGifFrame(const std::string& path, const FixtureGifFrame& frame);
// One page per picture, 8-bit RGB, in strips of 16 rows or tiles of 16 x 16 pixels.
enum class TiffLayout { Strips, Tiles };
bool WriteTiff(const std::string& path, const std::vector<FixturePicture>& pages,
    TiffLayout layout = TiffLayout::Strips, int orientation = 1);
// Grey with unassociated alpha at `bits` bits a sample (1, 2 or 4): each pixel's grey and alpha
// are values of that many bits, stored interleaved or in two planes, in strips of 2 rows, LZW.
struct FixtureGreyAlpha {
    int width = 0;
    int height = 0;
    int bits = 1;
    bool separatePlanes = false;
    bool whiteIsZero = false;
    std::vector<std::uint8_t> greys;
    std::vector<std::uint8_t> alphas;
};
bool WriteTiffGreyAlpha(const std::string& path, const FixtureGreyAlpha& picture);
// 8-bit RGB, or 16-bit RGBA with every pixel's alpha `alpha16` (65535 opaque).
bool WritePng(const std::string& path, const FixturePicture& picture);
// 8-bit RGB stored in the seven passes of Adam7 interlacing.
bool WritePngInterlaced(const std::string& path, const FixturePicture& picture);
bool WritePngOriented(const std::string& path, const FixturePicture& picture, int orientation);
bool WritePng16Alpha(const std::string& path, const FixturePicture& picture, std::uint16_t alpha16);
// Lossless keeps every colour exactly.
bool WriteWebp(const std::string& path, const FixturePicture& picture, bool lossless = true,
    int orientation = 1);
