// The WebP decoder plug-in (libwebp) for ".WEB", the 8.3 extension of ".webp" files: lossy and
// lossless pictures, with alpha laid over white, and the first frame of an animation, into 24-bit
// rows. The reduced decode uses libwebp's scaling to the smallest size, in the picture's own
// proportions, that is still at least the size asked for (animations are decoded whole).

#include "plugins/PluginResult.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <webp/decode.h>
#include <webp/demux.h>

const PluginTexts kPluginTexts { "KORVA WebP decoder (libwebp)", KORVA_PLUGIN_PATTERN, "WebP" };

namespace {

// A WebP file is read whole; one larger than this is not taken.
constexpr long kMaxFileSize = long(1) << 30;

// Copies blue, green, red, alpha rows laid over white into the result.
void PutRows(const std::uint8_t* bgra, int stride, int width, int height, PluginResult& result)
{
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = bgra + std::size_t(stride) * y;
        std::uint8_t* to = result.Row(y);
        for (int x = 0; x < width; ++x, from += 4, to += 3) {
            to[0] = OverWhite(from[0], from[3]);
            to[1] = OverWhite(from[1], from[3]);
            to[2] = OverWhite(from[2], from[3]);
        }
    }
}

// The first frame of an animation, composed on its canvas.
std::int16_t DecodeAnimation(const std::vector<std::uint8_t>& bytes, PluginResult& result)
{
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return kPluginInternalError;
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    const WebPData data { bytes.data(), bytes.size() };
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder)
        return kPluginBrokenData;
    WebPAnimInfo info;
    std::uint8_t* frame = nullptr;
    int timestamp = 0;
    std::int16_t status = kPluginBrokenData;
    if (WebPAnimDecoderGetInfo(decoder, &info)
        && PictureSizeAllowed(info.canvas_width, info.canvas_height)
        && WebPAnimDecoderGetNext(decoder, &frame, &timestamp)) {
        const int width = static_cast<int>(info.canvas_width);
        const int height = static_cast<int>(info.canvas_height);
        status = kPluginNoMemory;
        if (result.Allocate(width, height, 24)) {
            PutRows(frame, width * 4, width, height, result);
            status = kPluginSuccess;
        }
    }
    WebPAnimDecoderDelete(decoder);
    return status;
}

// A still picture, scaled down to at least minimumWidth x minimumHeight when they are given.
std::int16_t DecodeStill(const std::vector<std::uint8_t>& bytes,
    const WebPBitstreamFeatures& features, int minimumWidth, int minimumHeight,
    PluginResult& result)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return kPluginInternalError;
    int width = features.width;
    int height = features.height;
    if (minimumWidth > 0 && width > minimumWidth && height > minimumHeight) {
        const double factor
            = std::max(double(minimumWidth) / width, double(minimumHeight) / height);
        width = std::clamp(static_cast<int>(std::ceil(width * factor)), minimumWidth, width);
        height = std::clamp(static_cast<int>(std::ceil(height * factor)), minimumHeight, height);
        config.options.use_scaling = 1;
        config.options.scaled_width = width;
        config.options.scaled_height = height;
    }
    config.output.colorspace = MODE_BGRA;
    if (WebPDecode(bytes.data(), bytes.size(), &config) != VP8_STATUS_OK)
        return kPluginBrokenData;
    std::int16_t status = kPluginNoMemory;
    const WebPRGBABuffer& decoded = config.output.u.RGBA;
    if (config.output.width == width && config.output.height == height
        && result.Allocate(width, height, 24)) {
        PutRows(decoded.rgba, decoded.stride, width, height, result);
        status = kPluginSuccess;
    }
    WebPFreeDecBuffer(&config.output);
    return status;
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
    return features.has_animation
        ? DecodeAnimation(bytes, result)
        : DecodeStill(bytes, features, minimumWidth, minimumHeight, result);
}
