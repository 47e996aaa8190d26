// The WebP decoder plug-in (libwebp) for ".WEB", the 8.3 extension of ".webp" files: lossy and
// lossless pictures, with alpha laid over white, and the first frame of an animation on its
// canvas, into 24-bit rows turned as the EXIF chunk's orientation says. The reduced decode uses
// libwebp's scaling to the smallest size, in the picture's own proportions, that is still at
// least the size asked for; an animation's first frame is scaled so, by a whole factor, and laid
// on its canvas at that scale, so that not even a canvas of 16383 x 16383 is held whole.

#include "plugins/Orientation.h"
#include "plugins/PluginResult.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>
#include <webp/decode.h>
#include <webp/demux.h>

const PluginTexts kPluginTexts { "KORVA WebP decoder (libwebp)", KORVA_PLUGIN_PATTERN, "WebP" };

namespace {

// A WebP file is read whole; one larger than this is not taken.
constexpr long kMaxFileSize = long(1) << 30;

// Copies blue, green, red, alpha rows laid over white into the result at (left, top).
void PutRows(const std::uint8_t* bgra, int stride, int width, int height, int left, int top,
    PluginResult& result)
{
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = bgra + std::size_t(stride) * y;
        std::uint8_t* to = result.Row(top + y) + std::size_t(left) * 3;
        for (int x = 0; x < width; ++x, from += 4, to += 3) {
            to[0] = OverWhite(from[0], from[3]);
            to[1] = OverWhite(from[1], from[3]);
            to[2] = OverWhite(from[2], from[3]);
        }
    }
}

// Decodes a picture's bitstream, scaled to width x height when that differs from its own size,
// into `result` at (left, top).
std::int16_t DecodeInto(const std::uint8_t* bytes, std::size_t size, int width, int height,
    int left, int top, PluginResult& result)
{
    WebPDecoderConfig config;
    WebPBitstreamFeatures features;
    if (!WebPInitDecoderConfig(&config) || WebPGetFeatures(bytes, size, &features) != VP8_STATUS_OK)
        return kPluginBrokenData;
    // A lossless picture is decoded whole, four bytes a pixel, even when it is scaled.
    constexpr int kLossless = 2;
    if (features.format == kLossless
        && 4 * std::uint64_t(features.width) * std::uint64_t(features.height) > kLibraryMemory)
        return kPluginNoMemory;
    if (width != features.width || height != features.height) {
        config.options.use_scaling = 1;
        config.options.scaled_width = width;
        config.options.scaled_height = height;
    }
    config.output.colorspace = MODE_BGRA;
    if (WebPDecode(bytes, size, &config) != VP8_STATUS_OK)
        return kPluginBrokenData;
    const WebPRGBABuffer& decoded = config.output.u.RGBA;
    const bool whole = config.output.width == width && config.output.height == height;
    if (whole)
        PutRows(decoded.rgba, decoded.stride, width, height, left, top, result);
    WebPFreeDecBuffer(&config.output);
    return whole ? kPluginSuccess : kPluginBrokenData;
}

// The orientation of the file's EXIF chunk; 1 without one.
int Orientation(WebPDemuxer* demux)
{
    int orientation = 1;
    WebPChunkIterator chunk;
    if ((WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & EXIF_FLAG)
        && WebPDemuxGetChunk(demux, "EXIF", 1, &chunk)) {
        orientation = ExifOrientation(chunk.chunk.bytes, chunk.chunk.size);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    return orientation;
}

// The first frame of an animation on its canvas, everything else of the canvas white, reduced by
// the largest whole factor that keeps the canvas at least minimumWidth x minimumHeight.
std::int16_t DecodeFirstFrame(
    WebPDemuxer* demux, int minimumWidth, int minimumHeight, PluginResult& result)
{
    const auto canvasWidth = static_cast<std::int64_t>(WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH));
    const auto canvasHeight
        = static_cast<std::int64_t>(WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT));
    if (!PictureSizeAllowed(canvasWidth, canvasHeight))
        return kPluginNoMemory;
    std::int64_t factor = 1;
    if (minimumWidth > 0)
        while (factor < std::max(canvasWidth, canvasHeight)
            && (canvasWidth + factor) / (factor + 1) >= minimumWidth
            && (canvasHeight + factor) / (factor + 1) >= minimumHeight)
            ++factor;
    auto scaled
        = [factor](std::int64_t side) { return static_cast<int>((side + factor - 1) / factor); };
    WebPIterator frame;
    if (!WebPDemuxGetFrame(demux, 1, &frame))
        return kPluginBrokenData;
    std::int16_t status = kPluginNoMemory;
    if (result.Allocate(scaled(canvasWidth), scaled(canvasHeight), 24)) {
        for (int y = 0; y < scaled(canvasHeight); ++y)
            std::memset(result.Row(y), 255, std::size_t(scaled(canvasWidth)) * 3);
        // A frame lies inside its canvas (the demuxer checks it); scaled, it is cut to fit.
        const int left = static_cast<int>(frame.x_offset / factor);
        const int top = static_cast<int>(frame.y_offset / factor);
        const int width = std::clamp(scaled(frame.width), 1, scaled(canvasWidth) - left);
        const int height = std::clamp(scaled(frame.height), 1, scaled(canvasHeight) - top);
        status = DecodeInto(
            frame.fragment.bytes, frame.fragment.size, width, height, left, top, result);
    }
    WebPDemuxReleaseIterator(&frame);
    return status;
}

// A still picture, scaled down to at least minimumWidth x minimumHeight when they are given.
std::int16_t DecodeStill(const std::vector<std::uint8_t>& bytes,
    const WebPBitstreamFeatures& features, int minimumWidth, int minimumHeight,
    PluginResult& result)
{
    int width = features.width;
    int height = features.height;
    if (minimumWidth > 0 && width > minimumWidth && height > minimumHeight) {
        const double factor
            = std::max(double(minimumWidth) / width, double(minimumHeight) / height);
        width = std::clamp(static_cast<int>(std::ceil(width * factor)), minimumWidth, width);
        height = std::clamp(static_cast<int>(std::ceil(height * factor)), minimumHeight, height);
    }
    if (!result.Allocate(width, height, 24))
        return kPluginNoMemory;
    return DecodeInto(bytes.data(), bytes.size(), width, height, 0, 0, result);
}

} // namespace

std::int16_t DecodePicture(
    const char* fileName, int minimumWidth, int minimumHeight, PluginResult& result)
{
    std::vector<std::uint8_t> bytes;
    WebPBitstreamFeatures features;
    if (!ReadWholeFile(fileName, kMaxFileSize, bytes))
        return kPluginReadError;
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK)
        return kPluginUnknownFormat;
    if (!PictureSizeAllowed(features.width, features.height))
        return kPluginNoMemory;
    const WebPData data { bytes.data(), bytes.size() };
    WebPDemuxer* demux = WebPDemux(&data);
    if (!demux)
        return kPluginBrokenData;
    // A picture stored turned is decoded as stored, at least as large as asked once turned.
    const int orientation = Orientation(demux);
    if (TradesSides(orientation))
        std::swap(minimumWidth, minimumHeight);
    std::int16_t status = features.has_animation
        ? DecodeFirstFrame(demux, minimumWidth, minimumHeight, result)
        : DecodeStill(bytes, features, minimumWidth, minimumHeight, result);
    WebPDemuxDelete(demux);
    if (status == kPluginSuccess && !result.Orient(orientation))
        status = kPluginNoMemory;
    return status;
}
