#include "support/VideoFixture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <QPainter>
#include <memory>

namespace {

struct Encoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* converter = nullptr;

    ~Encoder()
    {
        sws_freeContext(converter);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Takes every packet the encoder has ready and writes it.
    bool WritePackets()
    {
        for (;;) {
            const int received = avcodec_receive_packet(codec, packet);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received < 0)
                return false;
            // Every frame lasts one tick, the last one too, so that the container's duration
            // (and an edit list) covers all frames.
            packet->duration = 1;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
    }
};

bool Configure(Encoder& encoder, const VideoSpec& spec)
{
    const bool mjpeg = spec.codec == VideoCodec::Mjpeg;
    const bool h264 = spec.codec == VideoCodec::H264;
    const AVCodec* codec = h264
        ? avcodec_find_encoder_by_name("libx264")
        : avcodec_find_encoder(mjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4);
    if (!codec)
        return false;
    encoder.codec = avcodec_alloc_context3(codec);
    AVCodecContext& c = *encoder.codec;
    c.width = spec.width;
    c.height = spec.height;
    c.time_base = AVRational { 1, spec.framesPerSecond };
    c.framerate = AVRational { spec.framesPerSecond, 1 };
    c.pix_fmt = mjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    c.color_range = mjpeg ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    // A fixed fine quantiser, so that a frame of a new colour is that colour at once.
    c.flags |= AV_CODEC_FLAG_QSCALE;
    c.global_quality = FF_QP2LAMBDA * 2;
    if (!mjpeg) {
        c.gop_size = spec.keyInterval;
        c.max_b_frames = spec.bFrames;
        if (!spec.openGop)
            c.flags |= AV_CODEC_FLAG_CLOSED_GOP;
        // Key frames at fixed places only, whatever the pictures do.
        av_opt_set_int(&c, "sc_threshold", h264 ? 0 : 1000000000, AV_OPT_SEARCH_CHILDREN);
    }
    if (h264) {
        c.keyint_min = spec.keyInterval;
        av_opt_set_int(&c, "qp", 4, AV_OPT_SEARCH_CHILDREN);
        av_opt_set_int(&c, "b-pyramid", 2, AV_OPT_SEARCH_CHILDREN); // normal
        if (spec.openGop)
            av_opt_set(&c, "x264-params", "open-gop=1", AV_OPT_SEARCH_CHILDREN);
    }
    if (encoder.format->oformat->flags & AVFMT_GLOBALHEADER)
        c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(encoder.codec, codec, nullptr) < 0)
        return false;
    encoder.stream = avformat_new_stream(encoder.format, nullptr);
    if (!encoder.stream)
        return false;
    encoder.stream->time_base = c.time_base;
    avcodec_parameters_from_context(encoder.stream->codecpar, encoder.codec);
    encoder.frame = av_frame_alloc();
    encoder.packet = av_packet_alloc();
    encoder.frame->format = c.pix_fmt;
    encoder.frame->width = c.width;
    encoder.frame->height = c.height;
    encoder.frame->color_range = c.color_range;
    if (av_frame_get_buffer(encoder.frame, 0) < 0)
        return false;
    encoder.converter = sws_getContext(c.width, c.height, AV_PIX_FMT_BGRA, c.width, c.height,
        c.pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
    return encoder.converter != nullptr;
}

} // namespace

bool WriteVideo(const std::string& nativePath, const VideoSpec& spec)
{
    av_log_set_level(AV_LOG_QUIET);
    Encoder encoder;
    if (avformat_alloc_output_context2(&encoder.format, nullptr, nullptr, nativePath.c_str()) < 0)
        return false;
    if (!Configure(encoder, spec))
        return false;
    if (avio_open(&encoder.format->pb, nativePath.c_str(), AVIO_FLAG_WRITE) < 0)
        return false;
    if (avformat_write_header(encoder.format, nullptr) < 0)
        return false;
    QImage picture(spec.width, spec.height, QImage::Format_RGB32);
    for (int number = 0; number < spec.frames; ++number) {
        spec.draw(number, picture);
        if (av_frame_make_writable(encoder.frame) < 0)
            return false;
        const std::uint8_t* source[4] = { picture.constBits(), nullptr, nullptr, nullptr };
        const int strides[4] = { static_cast<int>(picture.bytesPerLine()), 0, 0, 0 };
        sws_scale(encoder.converter, source, strides, 0, spec.height, encoder.frame->data,
            encoder.frame->linesize);
        encoder.frame->pts = number;
        encoder.frame->quality = encoder.codec->global_quality;
        if (avcodec_send_frame(encoder.codec, encoder.frame) < 0 || !encoder.WritePackets())
            return false;
    }
    if (avcodec_send_frame(encoder.codec, nullptr) < 0 || !encoder.WritePackets())
        return false;
    return av_write_trailer(encoder.format) == 0;
}

std::function<void(int, QImage&)> SolidFrames(std::function<QColor(int number)> colourOf)
{
    return [colourOf](int number, QImage& picture) { picture.fill(colourOf(number)); };
}

void MovingPattern(int number, QImage& picture)
{
    QPainter painter(&picture);
    const int width = picture.width();
    const int height = picture.height();
    for (int y = 0; y < height; y += 8) {
        const int shade = (y * 255 / height + number * 3) % 256;
        painter.fillRect(0, y, width, 8, QColor(shade, 255 - shade, (shade * 7 + number) % 256));
    }
    for (int i = 0; i < 12; ++i) {
        const int x = (number * (i + 2) * 3 + i * 53) % width;
        const int y = (number * (12 - i) * 2 + i * 37) % height;
        painter.setBrush(QColor((i * 40) % 256, (i * 90) % 256, (i * 150 + number) % 256));
        painter.drawEllipse(x - 30, y - 20, 60, 40);
    }
    painter.setPen(Qt::black);
    painter.drawText(10, 20, QString::number(number));
}
