#include "support/PictureFixture.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <gif_lib.h>
#include <jpeglib.h>
#include <map>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>

FixturePicture FixturePicture::Solid(int width, int height, FixtureRgb colour)
{
    FixturePicture picture { width, height, {} };
    picture.rgb.resize(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < picture.rgb.size(); i += 3) {
        picture.rgb[i] = colour.red;
        picture.rgb[i + 1] = colour.green;
        picture.rgb[i + 2] = colour.blue;
    }
    return picture;
}

FixturePicture FixturePicture::Photo(int width, int height)
{
    FixturePicture picture { width, height, {} };
    picture.rgb.resize(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const double v = double(y) / height;
            std::uint8_t* pixel = &picture.rgb[(std::size_t(y) * width + x) * 3];
            pixel[0] = static_cast<std::uint8_t>(127.5 + 127.5 * std::sin(6.0 * u + 2.0 * v));
            pixel[1] = static_cast<std::uint8_t>(255.0 * v);
            pixel[2] = static_cast<std::uint8_t>(127.5 + 127.5 * std::cos(9.0 * u * v + 1.0));
        }
    }
    return picture;
}

FixtureRgb FixturePicture::At(int x, int y) const
{
    const std::uint8_t* pixel = &rgb[(std::size_t(y) * width + x) * 3];
    return { pixel[0], pixel[1], pixel[2] };
}

namespace {

struct JpegError {
    jpeg_error_mgr manager {};
    std::jmp_buf back {};
};

bool CompressJpeg(std::FILE* file, const FixturePicture& picture, JpegForm form, int quality,
    int orientation, jpeg_compress_struct& info, JpegError& error, std::vector<JSAMPLE>& row)
{
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<JpegError*>(common->err)->back, 1);
    };
    if (setjmp(error.back))
        return false;
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(picture.height);
    info.input_components = form == JpegForm::Grey ? 1 : form == JpegForm::AdobeCmyk ? 4 : 3;
    info.in_color_space = form == JpegForm::Grey ? JCS_GRAYSCALE
        : form == JpegForm::AdobeCmyk            ? JCS_CMYK
                                                 : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (form == JpegForm::Progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    if (orientation != 1) {
        std::vector<std::uint8_t> app1 = { 'E', 'x', 'i', 'f', 0, 0 };
        const std::vector<std::uint8_t> exif = ExifOrientationBlock(orientation);
        app1.insert(app1.end(), exif.begin(), exif.end());
        jpeg_write_marker(
            &info, JPEG_APP0 + 1, app1.data(), static_cast<unsigned int>(app1.size()));
    }
    row.resize(std::size_t(picture.width) * 4);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < picture.width; ++x) {
            const FixtureRgb c = picture.At(x, y);
            switch (form) {
            case JpegForm::Grey:
                row[x] = c.green;
                break;
            case JpegForm::AdobeCmyk: {
                // Photoshop's form: the inks inverted, black taken out fully.
                const int k = 255 - std::max({ c.red, c.green, c.blue });
                auto ink
                    = [k](int value) { return k == 255 ? 0 : (255 - value - k) * 255 / (255 - k); };
                row[x * 4] = static_cast<JSAMPLE>(255 - ink(c.red));
                row[x * 4 + 1] = static_cast<JSAMPLE>(255 - ink(c.green));
                row[x * 4 + 2] = static_cast<JSAMPLE>(255 - ink(c.blue));
                row[x * 4 + 3] = static_cast<JSAMPLE>(255 - k);
                break;
            }
            default:
                row[x * 3] = c.red;
                row[x * 3 + 1] = c.green;
                row[x * 3 + 2] = c.blue;
            }
        }
        JSAMPROW rows[1] = { row.data() };
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

std::vector<std::uint8_t> ExifOrientationBlock(int orientation)
{
    // "II", 42, the directory at 8; one entry: tag 0x0112, SHORT, count 1, the value; no next.
    return { 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
        static_cast<std::uint8_t>(orientation), 0, 0, 0, 0, 0, 0, 0 };
}

bool WriteJpeg(const std::string& path, const FixturePicture& picture, JpegForm form, int quality,
    int orientation)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct info {};
    JpegError error;
    std::vector<JSAMPLE> row;
    const bool ok = CompressJpeg(file, picture, form, quality, orientation, info, error, row);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0 && ok;
}

bool WriteGif(const std::string& path, const std::vector<FixturePicture>& frames, bool interlaced)
{
    if (frames.empty())
        return false;
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif)
        return false;
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, frames[0].width, frames[0].height, 8, 0, nullptr) == GIF_OK;
    for (const FixturePicture& frame : frames) {
        std::map<std::uint32_t, int> indexes;
        std::vector<GifColorType> colours;
        std::vector<GifPixelType> pixels(std::size_t(frame.width) * frame.height);
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                const FixtureRgb c = frame.At(x, y);
                const std::uint32_t key = c.red << 16 | c.green << 8 | c.blue;
                auto [it, added] = indexes.emplace(key, int(colours.size()));
                if (added)
                    colours.push_back({ c.red, c.green, c.blue });
                pixels[std::size_t(y) * frame.width + x] = static_cast<GifPixelType>(it->second);
            }
        }
        if (colours.size() > 256)
            ok = false;
        colours.resize(256);
        ColorMapObject* map = GifMakeMapObject(256, colours.data());
        // A delay of 10 hundredths between frames, as an animation has.
        const unsigned char control[4] = { 0x04, 10, 0, 0 };
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
        ok = ok
            && EGifPutImageDesc(gif, 0, 0, frame.width, frame.height, interlaced, map) == GIF_OK;
        GifFreeMapObject(map);
        static constexpr int kStart[4] = { 0, 4, 2, 1 };
        static constexpr int kStep[4] = { 8, 8, 4, 2 };
        for (int pass = 0; ok && pass < (interlaced ? 4 : 1); ++pass) {
            for (int y = interlaced ? kStart[pass] : 0; ok && y < frame.height;
                 y += interlaced ? kStep[pass] : 1)
                ok = EGifPutLine(gif, &pixels[std::size_t(y) * frame.width], frame.width) == GIF_OK;
        }
    }
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

bool WriteGifFrame(const std::string& path, const FixtureGifFrame& frame)
{
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif)
        return false;
    EGifSetGifVersion(gif, true);
    std::vector<GifColorType> colours;
    for (const FixtureRgb& c : frame.table)
        colours.push_back({ c.red, c.green, c.blue });
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
    const unsigned char control[4] = { std::uint8_t(frame.transparent >= 0 ? 0x01 : 0x00), 0, 0,
        std::uint8_t(std::max(frame.transparent, 0)) };
    bool ok = map
        && EGifPutScreenDesc(gif, frame.screenWidth, frame.screenHeight, 8, 0, nullptr) == GIF_OK
        && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK
        && EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, false, map)
            == GIF_OK;
    GifFreeMapObject(map);
    std::vector<GifPixelType> line(std::size_t(frame.width));
    for (int y = 0; ok && y < frame.height; ++y) {
        std::copy_n(&frame.indexes[std::size_t(y) * frame.width], frame.width, line.data());
        ok = EGifPutLine(gif, line.data(), frame.width) == GIF_OK;
    }
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

bool WriteTiff(const std::string& path, const std::vector<FixturePicture>& pages, TiffLayout layout,
    int orientation)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        return false;
    bool ok = true;
    for (const FixturePicture& page : pages) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        if (pages.size() > 1)
            TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        if (orientation != 1)
            TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
        if (layout == TiffLayout::Tiles) {
            constexpr int kTile = 16;
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kTile);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, kTile);
            std::vector<std::uint8_t> tile(kTile * kTile * 3);
            for (int top = 0; ok && top < page.height; top += kTile)
                for (int left = 0; ok && left < page.width; left += kTile) {
                    std::fill(tile.begin(), tile.end(), std::uint8_t(0));
                    for (int y = top; y < std::min(top + kTile, page.height); ++y)
                        for (int x = left; x < std::min(left + kTile, page.width); ++x)
                            std::copy_n(&page.rgb[(std::size_t(y) * page.width + x) * 3], 3,
                                &tile[((y - top) * kTile + (x - left)) * 3]);
                    ok = TIFFWriteTile(tiff, tile.data(), static_cast<std::uint32_t>(left),
                             static_cast<std::uint32_t>(top), 0, 0)
                        > 0;
                }
        } else {
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
            for (int y = 0; ok && y < page.height; ++y) {
                auto* row = const_cast<std::uint8_t*>(&page.rgb[std::size_t(y) * page.width * 3]);
                ok = TIFFWriteScanline(tiff, row, static_cast<std::uint32_t>(y), 0) == 1;
            }
        }
        ok = ok && TIFFWriteDirectory(tiff) == 1;
    }
    TIFFClose(tiff);
    return ok;
}

namespace {

bool WritePngRows(const std::string& path, const FixturePicture& picture, bool sixteen,
    std::uint16_t alpha16, bool interlaced = false, int orientation = 1)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const int channels = sixteen ? 4 : 3;
    const int bytes = sixteen ? 2 : 1;
    std::vector<png_byte> row(std::size_t(picture.width) * channels * bytes);
    bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
            static_cast<png_uint_32>(picture.height), sixteen ? 16 : 8,
            sixteen ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
            interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
            PNG_FILTER_TYPE_DEFAULT);
        std::vector<std::uint8_t> exif = ExifOrientationBlock(orientation);
        if (orientation != 1)
            png_set_eXIf_1(png, info, static_cast<png_uint_32>(exif.size()), exif.data());
        png_write_info(png, info);
        // libpng picks each pass's pixels out of the full rows, given once per pass.
        const int passes = interlaced ? png_set_interlace_handling(png) : 1;
        for (int i = 0; i < passes * picture.height; ++i) {
            const int y = i % picture.height;
            for (int x = 0; x < picture.width; ++x) {
                const FixtureRgb c = picture.At(x, y);
                const std::uint16_t values[4] = { std::uint16_t(c.red * 257),
                    std::uint16_t(c.green * 257), std::uint16_t(c.blue * 257), alpha16 };
                for (int k = 0; k < channels; ++k) {
                    png_byte* at = &row[(std::size_t(x) * channels + k) * bytes];
                    if (sixteen) {
                        at[0] = static_cast<png_byte>(values[k] >> 8);
                        at[1] = static_cast<png_byte>(values[k] & 0xFF);
                    } else {
                        at[0] = static_cast<png_byte>(values[k] >> 8);
                    }
                }
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

} // namespace

bool WriteTiffGreyAlpha(const std::string& path, const FixtureGreyAlpha& picture)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        return false;
    const std::uint16_t alpha[1] = { EXTRASAMPLE_UNASSALPHA };
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, picture.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, picture.height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 2);
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, alpha);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, picture.bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
        picture.whiteIsZero ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG,
        picture.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2);
    // A row of the samples of each pixel taken from `planes` in turn, packed from the high bits.
    using Plane = const std::vector<std::uint8_t>*;
    auto pack = [&](int y, std::vector<Plane> planes) {
        const int perPixel = int(planes.size());
        std::vector<std::uint8_t> row((picture.width * perPixel * picture.bits + 7) / 8);
        for (int x = 0; x < picture.width; ++x) {
            for (int k = 0; k < perPixel; ++k) {
                const int bit = (x * perPixel + k) * picture.bits;
                const std::uint8_t value = (*planes[k])[std::size_t(y) * picture.width + x];
                row[bit / 8] |= std::uint8_t(value << (8 - picture.bits - bit % 8));
            }
        }
        return row;
    };
    const std::vector<std::vector<Plane>> rows = picture.separatePlanes
        ? std::vector<std::vector<Plane>> { { &picture.greys }, { &picture.alphas } }
        : std::vector<std::vector<Plane>> { { &picture.greys, &picture.alphas } };
    bool ok = true;
    for (std::size_t plane = 0; plane < rows.size(); ++plane) {
        for (int y = 0; ok && y < picture.height; ++y) {
            std::vector<std::uint8_t> row = pack(y, rows[plane]);
            ok = TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y),
                     static_cast<std::uint16_t>(plane))
                == 1;
        }
    }
    TIFFClose(tiff);
    return ok;
}

bool WritePng(const std::string& path, const FixturePicture& picture)
{
    return WritePngRows(path, picture, false, 0xFFFF);
}

bool WritePngInterlaced(const std::string& path, const FixturePicture& picture)
{
    return WritePngRows(path, picture, false, 0xFFFF, true);
}

bool WritePngOriented(const std::string& path, const FixturePicture& picture, int orientation)
{
    return WritePngRows(path, picture, false, 0xFFFF, false, orientation);
}

bool WritePng16Alpha(const std::string& path, const FixturePicture& picture, std::uint16_t alpha16)
{
    return WritePngRows(path, picture, true, alpha16);
}

void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int length)
{
    for (int i = 0; i < length; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

namespace {

// A simple WebP file ("RIFF", size, "WEBP", one picture chunk) in the extended form, with an
// EXIF chunk after the picture: a VP8X chunk that announces it, the picture chunk, the EXIF one.
std::vector<std::uint8_t> WithExif(
    const std::uint8_t* simple, std::size_t size, const FixturePicture& picture, int orientation)
{
    std::vector<std::uint8_t> chunks = { 'V', 'P', '8', 'X' };
    PutLittleEndian(chunks, 10, 4);
    PutLittleEndian(chunks, 0x08, 4); // the EXIF flag, then three reserved bytes
    PutLittleEndian(chunks, static_cast<std::uint32_t>(picture.width - 1), 3);
    PutLittleEndian(chunks, static_cast<std::uint32_t>(picture.height - 1), 3);
    chunks.insert(chunks.end(), simple + 12, simple + size);
    const std::vector<std::uint8_t> exif = ExifOrientationBlock(orientation);
    chunks.insert(chunks.end(), { 'E', 'X', 'I', 'F' });
    PutLittleEndian(chunks, static_cast<std::uint32_t>(exif.size()), 4);
    chunks.insert(chunks.end(), exif.begin(), exif.end());
    std::vector<std::uint8_t> file = { 'R', 'I', 'F', 'F' };
    PutLittleEndian(file, static_cast<std::uint32_t>(4 + chunks.size()), 4);
    file.insert(file.end(), { 'W', 'E', 'B', 'P' });
    file.insert(file.end(), chunks.begin(), chunks.end());
    return file;
}

} // namespace

bool WriteWebp(
    const std::string& path, const FixturePicture& picture, bool lossless, int orientation)
{
    std::uint8_t* output = nullptr;
    const int stride = picture.width * 3;
    const std::size_t size = lossless
        ? WebPEncodeLosslessRGB(picture.rgb.data(), picture.width, picture.height, stride, &output)
        : WebPEncodeRGB(picture.rgb.data(), picture.width, picture.height, stride, 90, &output);
    if (size == 0)
        return false;
    const std::vector<std::uint8_t> bytes = orientation == 1
        ? std::vector<std::uint8_t>(output, output + size)
        : WithExif(output, size, picture, orientation);
    WebPFree(output);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file)
        ok = std::fclose(file) == 0 && ok;
    return ok;
}
