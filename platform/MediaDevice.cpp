#include "platform/MediaDevice.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <future>
#include <optional>
#include <thread>
#include <vector>

namespace platform {
namespace {

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecCloser {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFreer {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
struct ParserCloser {
    void operator()(AVCodecParserContext* parser) const { av_parser_close(parser); }
};

// A key frame the device can seek to: its number and the index timestamp to seek with, that of
// the last frame before the next key frame. A seek is for a time on the screen and lands on the
// last key frame shown at or before it: with reordered frames a key frame is shown after its
// own index timestamp (its decoding time), and seeking to that lands on the key frame before.
struct KeyFrame {
    std::int64_t number = 0;
    std::int64_t timestamp = 0;
};

// Seeking pays off only when the wanted frame lies this many frames ahead or more, for the
// containers whose key frames are found by time.
constexpr std::int64_t kTimedSeekDistance = 48;

// Decoding ahead on threads pays for opening the file again only when it saves decoding this
// many frames on the caller's thread.
constexpr std::int64_t kAheadWorth = 48;

// A run decodes with threads of its own decoder only when it decodes this many frames: frame
// threads cost more to start than the few frames of a short run take to decode.
constexpr std::int64_t kThreadedRun = 48;
// FFmpeg's frame threads gain little beyond this many on one stream.
constexpr int kMostDecoderThreads = 8;

// Frames that one decoder of their own decodes ahead: from the key frame numbered `start` in
// the file's order, the frames `targets` one after the other, decoding `decoded` frames in all
// (at most: from the key frame before `start` when the first target lies so close behind it
// that it may be shown before that key frame).
struct AheadRun {
    std::vector<std::int64_t> targets;
    std::int64_t decoded = 0;
    std::int64_t start = 0;
    std::int64_t earliestStart = 0;
    int threads = 1; // of the run's decoder
};

// Shares the machine's cores among the runs' decoders in proportion to the frames each
// decodes, so that the longest run, which the caller waits for, gets the most.
void ShareCores(std::vector<AheadRun>& runs)
{
    std::int64_t total = 0;
    for (const AheadRun& run : runs)
        total += run.decoded;
    const auto cores = static_cast<std::int64_t>(std::max(1u, std::thread::hardware_concurrency()));
    for (AheadRun& run : runs) {
        if (run.decoded < kThreadedRun || total <= 0)
            continue;
        run.threads = static_cast<int>(std::clamp<std::int64_t>(
            (cores * run.decoded + total - 1) / total, 1, kMostDecoderThreads));
    }
}

// The most frames that follow a key frame in the file and are shown before it (the deepest
// reordering the codecs allow).
constexpr int kMaxLeadingFrames = 16;

} // namespace

struct MediaDevice::Decoder {
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecCloser> codec;
    std::unique_ptr<AVFrame, FrameFreer> current; // the current frame
    std::unique_ptr<AVFrame, FrameFreer> incoming; // the frame being received
    std::unique_ptr<AVPacket, PacketFreer> packet;
    std::unique_ptr<SwsContext, ScalerFreer> scaler;
    std::unique_ptr<AVCodecParserContext, ParserCloser> parser; // picture types, made when needed
    AVStream* stream = nullptr;
    int streamIndex = -1;

    // Counted numbering (the index holds every frame) or numbering by presentation time.
    bool counted = false;
    // Whether the packets' presentation times give the order on the screen; AVI packets carry
    // none, and their order is told by the picture types.
    bool timedPackets = true;
    std::vector<KeyFrame> keyFrames; // ascending numbers
    // The index timestamp of every frame in file order, when counted: a seek may land on another
    // key frame than asked for, and the first packet's timestamp tells which.
    std::vector<std::int64_t> indexTimestamps;
    double framesPerTick = 0; // frame rate x stream time base, for numbering by time
    std::int64_t startTime = 0;

    // Packets read after a seek to learn the key frame's place, to be decoded before any other.
    std::deque<std::unique_ptr<AVPacket, PacketFreer>> ahead;
    // The file positions of the frames shown before the key frame sought to: they refer to
    // pictures before it, and any of them the decoder gives out is passed over.
    std::vector<std::int64_t> leadingPositions;

    const std::atomic<bool>* stop = nullptr; // set: decoding gives up (decoding ahead was dropped)

    // The frames that no other frame refers to need not be decoded when they are shown well
    // before the wanted frame: the B-frames of MPEG-1, MPEG-2 and MPEG-4 part 2, and the H.264
    // pictures whose slices are all marked as unreferenced (read from the length-prefixed units
    // of MP4 and MOV packets, which also carry their times on the screen).
    enum class Disposable { None, BFrames, UnreferencedPictures };
    Disposable disposable = Disposable::None;
    int nalLengthSize = 0; // bytes of the length before each H.264 unit in a packet
    std::int64_t wanted = 0; // the frame DecodeUntil decodes toward
    // The frames passed over are counted by the first frame shown after them, when that comes
    // out of the decoder, however late a decoder with frame threads gives it out. With times on
    // the screen, those are the frames passed over whose time lies before its own. Without
    // (AVI), each run of B-frames passed over is shown just before the packet sent next when
    // that is a B-frame too, else just before the last reference frame sent (the B-frames that
    // follow a reference in the file are shown before it).
    std::vector<std::int64_t> passedOverTimes;
    std::int64_t passedOver = 0; // B-frames passed over since the last packet sent, without times
    std::int64_t lastReference = -1; // file position of the last reference frame sent
    // File positions of frames sent, with the B-frames passed over that are shown before them.
    std::vector<std::pair<std::int64_t, std::int64_t>> shownBefore;

    std::int64_t position = -1; // number of `current`
    std::int64_t nextNumber = 0; // number the next decoded frame gets when counted
    bool demuxEnded = false; // every packet of the file was read
    bool drained = false; // the decoder was asked to give out what it holds
    bool ended = false; // the decoder gave out its last frame

    // Numbers a decoded frame.
    std::int64_t NumberOf(const AVFrame& frame)
    {
        if (counted || frame.best_effort_timestamp == AV_NOPTS_VALUE) {
            const std::int64_t number = nextNumber + TakeShownBefore(frame.pkt_pos)
                + TakeShownBeforeTime(
                    frame.pts != AV_NOPTS_VALUE ? frame.pts : frame.best_effort_timestamp);
            nextNumber = number + 1;
            return number;
        }
        const double number
            = static_cast<double>(frame.best_effort_timestamp - startTime) * framesPerTick;
        nextNumber = std::max<std::int64_t>(0, std::llround(number)) + 1;
        return nextNumber - 1;
    }

    // Decodes the next frame into `incoming`. False at the end of the stream (every frame given
    // out) or when the file fails to read.
    bool DecodeNext()
    {
        for (;;) {
            if (stop && stop->load(std::memory_order_relaxed))
                return false;
            const int received = avcodec_receive_frame(codec.get(), incoming.get());
            if (received == 0) {
                if (!IsLeading(*incoming))
                    return true;
                av_frame_unref(incoming.get());
                continue;
            }
            if (received != AVERROR(EAGAIN) || drained) {
                ended = true;
                return false;
            }
            if (!SendNextPacket())
                return false;
        }
    }

    // The B-frames passed over that are shown just before the frame sent from `position`.
    std::int64_t TakeShownBefore(std::int64_t position)
    {
        const auto found = std::find_if(shownBefore.begin(), shownBefore.end(),
            [&](const auto& entry) { return entry.first == position; });
        if (found == shownBefore.end())
            return 0;
        const std::int64_t count = found->second;
        shownBefore.erase(found);
        return count;
    }

    // The frames passed over that are shown before the time `shown` (all of them when the frame
    // has no time).
    std::int64_t TakeShownBeforeTime(std::int64_t shown)
    {
        const auto before = std::partition(passedOverTimes.begin(), passedOverTimes.end(),
            [&](std::int64_t time) { return shown != AV_NOPTS_VALUE && time >= shown; });
        const auto count = static_cast<std::int64_t>(passedOverTimes.end() - before);
        passedOverTimes.erase(before, passedOverTimes.end());
        return count;
    }

    void NotePassedOver(const AVPacket& later)
    {
        if (timedPackets && later.pts != AV_NOPTS_VALUE)
            passedOverTimes.push_back(later.pts);
        else
            ++passedOver;
    }

    // Notes, before `sent` goes to the decoder (nullptr: the drain request), the frame that the
    // B-frames passed over without times since the last packet sent are shown before.
    void NoteSent(const AVPacket* sent)
    {
        if (disposable != Disposable::BFrames || timedPackets)
            return;
        const bool bFrame = sent && PictureType(*sent) == AV_PICTURE_TYPE_B;
        if (passedOver > 0)
            shownBefore.emplace_back(bFrame ? sent->pos : lastReference, passedOver);
        passedOver = 0;
        if (sent && !bFrame)
            lastReference = sent->pos;
    }

    bool IsLeading(const AVFrame& frame) const
    {
        return frame.pkt_pos >= 0
            && std::find(leadingPositions.begin(), leadingPositions.end(), frame.pkt_pos)
            != leadingPositions.end();
    }

    // Reads the next packet of the video stream into `into`; false at the end of the file.
    bool ReadPacket(AVPacket* into)
    {
        for (;;) {
            if (av_read_frame(format.get(), into) < 0)
                return false;
            if (into->stream_index == streamIndex)
                return true;
            av_packet_unref(into);
        }
    }

    // Sends the next packet of the video stream (those read ahead first), or the drain request at
    // the end of the file.
    bool SendNextPacket()
    {
        for (;;) {
            if (!ahead.empty()) {
                av_packet_move_ref(packet.get(), ahead.front().get());
                ahead.pop_front();
            } else if (demuxEnded || !ReadPacket(packet.get())) {
                demuxEnded = true;
                drained = true;
                NoteSent(nullptr);
                return avcodec_send_packet(codec.get(), nullptr) == 0;
            }
            if (CanPassOver(*packet)) {
                NotePassedOver(*packet);
                av_packet_unref(packet.get());
                continue;
            }
            NoteSent(packet.get());
            // A packet the decoder refuses (damaged data) is passed over; the frames around it
            // still decode.
            const int sent = avcodec_send_packet(codec.get(), packet.get());
            av_packet_unref(packet.get());
            if (sent != AVERROR(EAGAIN))
                return true;
        }
    }

    // Whether the packet need not be decoded: a disposable B-frame (not one shown before the key
    // frame sought to) that is shown well before the wanted frame, or before the last frame of
    // the index when the wanted one lies beyond it. Frames are shown within the deepest
    // reordering of their place in the file, so the margin keeps every frame near the wanted
    // one. The place in the file, unlike the count of frames given out, does not depend on how
    // many frames the decoder holds back.
    bool CanPassOver(const AVPacket& later)
    {
        if (disposable == Disposable::None || later.pos < 0 || later.dts == AV_NOPTS_VALUE)
            return false;
        const auto found
            = std::lower_bound(indexTimestamps.begin(), indexTimestamps.end(), later.dts);
        if (found == indexTimestamps.end() || *found != later.dts)
            return false;
        const auto last = static_cast<std::int64_t>(indexTimestamps.size()) - 1;
        if ((found - indexTimestamps.begin()) + kMaxLeadingFrames >= std::min(wanted, last))
            return false;
        if (std::find(leadingPositions.begin(), leadingPositions.end(), later.pos)
            != leadingPositions.end())
            return false;
        if (disposable == Disposable::BFrames)
            return PictureType(later) == AV_PICTURE_TYPE_B;
        return later.pts != AV_NOPTS_VALUE && IsUnreferenced(later);
    }

    // Whether an H.264 packet holds slices and all of them have nal_ref_idc 0: no picture
    // refers to it.
    bool IsUnreferenced(const AVPacket& later) const
    {
        const std::size_t lengthSize = nalLengthSize;
        const auto size = static_cast<std::size_t>(later.size);
        bool slices = false;
        for (std::size_t at = 0; at + lengthSize < size;) {
            std::size_t length = 0;
            for (std::size_t i = 0; i < lengthSize; ++i)
                length = length << 8 | later.data[at + i];
            at += lengthSize;
            if (length == 0 || length > size - at)
                return false;
            const std::uint8_t header = later.data[at];
            const int type = header & 0x1F;
            if (type >= 1 && type <= 5) { // the slices of a picture
                if (header & 0x60)
                    return false;
                slices = true;
            }
            at += length;
        }
        return slices;
    }

    // Decodes forward until the frame numbered `target` or the last frame that decodes is
    // current. Frames numbered at or before the current one (a seek lands on a key frame behind
    // it) are decoded past without being taken. False when no frame at all could be had.
    bool DecodeUntil(std::int64_t target)
    {
        wanted = target;
        while (position < target) {
            if (!DecodeNext())
                return position >= 0;
            const std::int64_t number = NumberOf(*incoming);
            if (number <= position) {
                av_frame_unref(incoming.get());
                continue;
            }
            std::swap(current, incoming);
            av_frame_unref(incoming.get());
            position = number;
        }
        return true;
    }

    // The picture type of a packet, as the codec's parser reads it from the packet's header
    // (AV_PICTURE_TYPE_NONE for a codec without a parser).
    AVPictureType PictureType(const AVPacket& from)
    {
        if (!parser) {
            parser.reset(av_parser_init(codec->codec_id));
            if (!parser)
                return AV_PICTURE_TYPE_NONE;
            parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
        }
        std::uint8_t* data = nullptr;
        int size = 0;
        av_parser_parse2(parser.get(), codec.get(), &data, &size, from.data, from.size, from.pts,
            from.dts, from.pos);
        return static_cast<AVPictureType>(parser->pict_type);
    }

    // Whether `later`, which follows the key frame `key` in the file, is shown before it.
    bool ShownBefore(const AVPacket& key, const AVPacket& later)
    {
        if (timedPackets && key.pts != AV_NOPTS_VALUE && later.pts != AV_NOPTS_VALUE)
            return later.pts < key.pts;
        // Without times: the B-frames that follow a reference frame in the file are shown
        // before it.
        return PictureType(later) == AV_PICTURE_TYPE_B;
    }

    // Reads the packets that follow the key frame `key` in the file and are shown before it
    // (an open group of pictures) into `ahead`, with the first that is not; gives their number.
    std::int64_t ReadLeadingFrames(const AVPacket& key)
    {
        if (!timedPackets)
            PictureType(key); // the parser learns the stream's headers from the key frame
        std::int64_t leading = 0;
        for (int read = 0; read < kMaxLeadingFrames; ++read) {
            std::unique_ptr<AVPacket, PacketFreer> next(av_packet_alloc());
            if (!next || !ReadPacket(next.get())) {
                demuxEnded = true;
                break;
            }
            ahead.push_back(std::move(next));
            const AVPacket& later = *ahead.back();
            if (!ShownBefore(key, later))
                break;
            leadingPositions.push_back(later.pos);
            ++leading;
        }
        return leading;
    }

    // The last key frame numbered at or before `target` in the file's order (nullptr for none).
    const KeyFrame* KeyFrameBefore(std::int64_t target) const
    {
        auto after = std::upper_bound(keyFrames.begin(), keyFrames.end(), target,
            [](std::int64_t number, const KeyFrame& key) { return number < key.number; });
        return after == keyFrames.begin() ? nullptr : &*(after - 1);
    }

    // Seeks so that decoding starts at `key` (or the key frame the container lands on instead)
    // and gives the number of that key frame on the screen: its place in the index and the frames
    // after it in the file that are shown before it. Nothing, with the decoder left as it was,
    // when the container cannot seek there.
    std::optional<std::int64_t> SeekTo(const KeyFrame& key)
    {
        if (av_seek_frame(format.get(), streamIndex, key.timestamp, AVSEEK_FLAG_BACKWARD) < 0)
            return std::nullopt;
        avcodec_flush_buffers(codec.get());
        demuxEnded = false;
        drained = false;
        ended = false;
        ahead.clear();
        leadingPositions.clear();
        passedOverTimes.clear();
        passedOver = 0;
        lastReference = -1;
        shownBefore.clear();
        nextNumber = key.number;
        std::unique_ptr<AVPacket, PacketFreer> first(av_packet_alloc());
        if (!first || !ReadPacket(first.get())) {
            demuxEnded = true;
            return nextNumber;
        }
        const auto found
            = std::lower_bound(indexTimestamps.begin(), indexTimestamps.end(), first->dts);
        if (first->dts != AV_NOPTS_VALUE && found != indexTimestamps.end() && *found == first->dts)
            nextNumber = found - indexTimestamps.begin();
        ahead.push_back(std::move(first));
        nextNumber += ReadLeadingFrames(*ahead.front());
        return nextNumber;
    }

    // Seeks to the last key frame shown at or before `target`, when that lies ahead of the
    // current frame; false when decoding on is as good (or the container cannot seek).
    bool SeekToward(std::int64_t target)
    {
        const KeyFrame* key = KeyFrameBefore(target);
        if (!key || key->number <= position)
            return false;
        // A key frame's place in the file is at or before its place on the screen; when the
        // frames shown before it put it beyond the target, the key frame before it is taken.
        for (; key >= keyFrames.data(); --key) {
            const std::optional<std::int64_t> shown = SeekTo(*key);
            if (!shown)
                return false;
            if (*shown <= target)
                break;
        }
        return true;
    }

    // Seeks by time to the key frame before `target` in a container numbered by time.
    bool SeekByTime(std::int64_t target)
    {
        if (framesPerTick <= 0)
            return false;
        const auto timestamp
            = startTime + static_cast<std::int64_t>(static_cast<double>(target) / framesPerTick);
        if (av_seek_frame(format.get(), streamIndex, timestamp, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        avcodec_flush_buffers(codec.get());
        demuxEnded = false;
        drained = false;
        ended = false;
        return true;
    }

    bool StepTo(std::int64_t target)
    {
        if (target <= position || ended)
            return true;
        if (counted)
            SeekToward(target);
        else if (target - position >= kTimedSeekDistance)
            SeekByTime(target);
        // Should no frame decode after a seek (damage after the key frame), the previous frame
        // stays current.
        DecodeUntil(target);
        return true;
    }

    std::uint32_t FrameCount() const
    {
        if (stream->nb_frames > 0)
            return static_cast<std::uint32_t>(
                std::min<std::int64_t>(stream->nb_frames, 0xFFFFFFFF));
        const AVRational rate
            = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        if (rate.num <= 0 || rate.den <= 0)
            return 0;
        double seconds = 0;
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
        else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
            seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
        const double frames = std::floor(seconds * av_q2d(rate) + 0.5);
        return frames > 0 ? static_cast<std::uint32_t>(std::min(frames, 4294967295.0)) : 0;
    }

    void ReadKeyFrames()
    {
        const bool avi = std::strcmp(format->iformat->name, "avi") == 0;
        timedPackets = !avi;
        const int entries = avformat_index_get_entries_count(stream);
        counted = avi || (stream->nb_frames > 0 && entries >= stream->nb_frames);
        if (!counted)
            return;
        const AVCodecParameters& parameters = *stream->codecpar;
        const AVCodecID id = parameters.codec_id;
        if (id == AV_CODEC_ID_MPEG4 || id == AV_CODEC_ID_MPEG1VIDEO
            || id == AV_CODEC_ID_MPEG2VIDEO) {
            disposable = Disposable::BFrames;
        } else if (id == AV_CODEC_ID_H264 && timedPackets && parameters.extradata_size >= 7
            && parameters.extradata[0] == 1) {
            // The decoder configuration record of MP4 tells the size of the units' lengths.
            nalLengthSize = (parameters.extradata[4] & 3) + 1;
            disposable = Disposable::UnreferencedPictures;
        }
        for (int i = 0; i < entries; ++i) {
            const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
            if (!entry)
                break;
            indexTimestamps.push_back(entry->timestamp);
            if (entry->flags & AVINDEX_KEYFRAME) {
                if (!keyFrames.empty())
                    keyFrames.back().timestamp = indexTimestamps[std::max(i - 1, 0)];
                keyFrames.push_back({ i, entry->timestamp });
            }
        }
        if (!keyFrames.empty())
            keyFrames.back().timestamp = indexTimestamps.back();
    }

    // Opens the file with a decoder of `threads` threads (frame threads where the codec has
    // them, else slice threads); its frames are the same, only given out a few packets later.
    bool Open(const std::string& path, int threads = 1)
    {
        AVFormatContext* opened = nullptr;
        if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0)
            return false;
        format.reset(opened);
        if (avformat_find_stream_info(format.get(), nullptr) < 0)
            return false;
        const AVCodec* decoderCodec = nullptr;
        streamIndex
            = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoderCodec, 0);
        if (streamIndex < 0 || !decoderCodec)
            return false;
        stream = format->streams[streamIndex];
        codec.reset(avcodec_alloc_context3(decoderCodec));
        if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0)
            return false;
        codec->thread_count = threads;
        codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        // After a seek to a key frame that is not an IDR picture (an open group of pictures),
        // the H.264 decoder takes the pictures it decodes before it gives out the key frame as
        // not yet recovered, and when the file ends behind them it drops them instead of giving
        // them out: the last frames of the file were lost. They are whole (the key frame is a
        // recovery point), so they are asked for. Beside them the decoder then gives out the
        // frames shown before the key frame sought to, which refer to pictures before it: counted
        // numbering passes those over by their place in the file, and numbering by time passes
        // on from them to the key frame, which is shown after them and at or before the target.
        if (decoderCodec->id == AV_CODEC_ID_H264)
            codec->flags |= AV_CODEC_FLAG_OUTPUT_CORRUPT;
        if (avcodec_open2(codec.get(), decoderCodec, nullptr) < 0)
            return false;
        for (int i = 0; i < static_cast<int>(format->nb_streams); ++i) {
            if (i != streamIndex)
                format->streams[i]->discard = AVDISCARD_ALL;
        }
        current.reset(av_frame_alloc());
        incoming.reset(av_frame_alloc());
        packet.reset(av_packet_alloc());
        if (!current || !incoming || !packet)
            return false;
        const AVRational rate
            = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        if (rate.num > 0 && rate.den > 0)
            framesPerTick = av_q2d(rate) * av_q2d(stream->time_base);
        startTime = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        ReadKeyFrames();
        return true;
    }

    // Takes `frame`, numbered `number`, as the current frame, decoded elsewhere. The decoder keeps
    // its place in the file, so the next step either decodes on from that place, passing over
    // the frames up to `number`, or seeks.
    void Adopt(const AVFrame& frame, std::int64_t number)
    {
        av_frame_unref(current.get());
        if (av_frame_ref(current.get(), &frame) == 0)
            position = number;
    }

    // Groups the frames `targets` (ascending) into runs that one decoder reaches from one seek
    // each: a frame whose key frame lies beyond the frame before it starts a run of its own.
    // Each run is the frames it takes and the frames it decodes to get them. Nothing when the
    // key frames are not known.
    std::vector<AheadRun> RunsFor(const std::vector<std::int64_t>& targets) const
    {
        std::vector<AheadRun> runs;
        if (!counted)
            return runs;
        for (const std::int64_t target : targets) {
            const KeyFrame* key = KeyFrameBefore(target);
            const std::int64_t from = key ? key->number : 0;
            if (runs.empty() || from > runs.back().targets.back()) {
                // The frames that follow a key frame in the file and are shown before it may put
                // it beyond the target; the seek then goes to the key frame before it.
                const bool mayFallBack
                    = key && key != keyFrames.data() && target - from < kMaxLeadingFrames;
                runs.push_back({ {}, 0, from, mayFallBack ? (key - 1)->number : from });
            }
            runs.back().targets.push_back(target);
            runs.back().decoded = target - runs.back().earliestStart;
        }
        return runs;
    }

    // The current frame scaled to width x height as a true-colour picture.
    QImage Scaled(int width, int height)
    {
        if (position < 0 || width <= 0 || height <= 0 || current->width <= 0)
            return {};
        SwsContext* cached = sws_getCachedContext(scaler.release(), current->width, current->height,
            static_cast<AVPixelFormat>(current->format), width, height, AV_PIX_FMT_BGRA, SWS_AREA,
            nullptr, nullptr, nullptr);
        scaler.reset(cached);
        if (!cached)
            return {};
        QImage image(width, height, QImage::Format_RGB32);
        std::uint8_t* planes[4] = { image.bits(), nullptr, nullptr, nullptr };
        int strides[4] = { static_cast<int>(image.bytesPerLine()), 0, 0, 0 };
        if (sws_scale(cached, current->data, current->linesize, 0, current->height, planes, strides)
            <= 0)
            return {};
        return image;
    }
};

// The frames decoded ahead, each run by a decoder of its own on a thread of its own.
struct MediaDevice::Ahead {
    struct Frame {
        std::int64_t target = 0; // the number asked for
        std::int64_t number = -1; // the number it got (less at the end of the file)
        std::unique_ptr<AVFrame, FrameFreer> frame;
    };
    // What a run decoded: its frames, and its decoder, left on the last of them.
    struct Decoded {
        std::vector<Frame> frames;
        std::unique_ptr<Decoder> decoder;
    };
    struct Run {
        std::vector<std::int64_t> targets;
        std::future<Decoded> decoding;
        Decoded decoded;

        const Frame* FrameFor(std::int64_t target) const
        {
            for (const Frame& frame : decoded.frames) {
                if (frame.target == target)
                    return &frame;
            }
            return nullptr;
        }
    };

    std::atomic<bool> stop { false };
    std::vector<Run> runs;

    ~Ahead()
    {
        // The runs' futures wait for their threads, which give up at their next frame.
        stop = true;
        runs.clear();
    }

    // Decodes the frames `targets` of the file one after the other with a decoder of its own.
    static Decoded DecodeRun(
        const std::string& path, const AheadRun& run, const std::atomic<bool>& stop)
    {
        Decoded result;
        auto decoder = std::make_unique<Decoder>();
        decoder->stop = &stop;
        if (!decoder->Open(path, run.threads))
            return result;
        for (const std::int64_t target : run.targets) {
            decoder->StepTo(target);
            if (decoder->position < 0 || stop)
                return result;
            std::unique_ptr<AVFrame, FrameFreer> copy(av_frame_clone(decoder->current.get()));
            if (!copy)
                return result;
            result.frames.push_back({ target, decoder->position, std::move(copy) });
        }
        decoder->stop = nullptr;
        result.decoder = std::move(decoder);
        return result;
    }

    void Start(const std::string& path, const std::vector<AheadRun>& planned)
    {
        for (const AheadRun& run : planned) {
            runs.push_back({ run.targets,
                std::async(std::launch::async, &DecodeRun, path, run, std::cref(stop)), {} });
        }
    }

    // The run that decodes `target`, once it is done; nullptr when none does.
    Run* RunOf(std::int64_t target)
    {
        for (Run& run : runs) {
            if (std::find(run.targets.begin(), run.targets.end(), target) == run.targets.end())
                continue;
            if (run.decoding.valid())
                run.decoded = run.decoding.get();
            return &run;
        }
        return nullptr;
    }
};

// Paints the device's frame into the client area of the window it shows into, in place of the
// window's own painting.
class MediaDevice::WindowPainter : public QObject {
public:
    explicit WindowPainter(MediaDevice& device)
        : device_(device)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || watched != device_.window_)
            return false;
        Dc dc(device_.window_);
        device_.Paint(dc);
        return true;
    }

private:
    MediaDevice& device_;
};

MediaDevice::MediaDevice() = default;

MediaDevice::~MediaDevice()
{
    Close();
}

bool MediaDevice::Open(const std::string& nativePath)
{
    // The libraries' own messages (damaged packets, guessed formats) would go to stderr; the
    // device reports what matters by its results.
    av_log_set_level(AV_LOG_QUIET);
    Close();
    auto decoder = std::make_unique<Decoder>();
    if (!decoder->Open(nativePath) || !decoder->DecodeUntil(0) || decoder->position < 0)
        return false;
    decoder_ = std::move(decoder);
    path_ = nativePath;
    FrameChanged();
    return true;
}

void MediaDevice::Close()
{
    Show(nullptr);
    ahead_.reset();
    decoder_.reset();
    picture_ = QImage();
    pictureStale_ = true;
}

bool MediaDevice::IsOpen() const
{
    return decoder_ != nullptr;
}

std::uint32_t MediaDevice::ContainerFrameCount() const
{
    return decoder_ ? decoder_->FrameCount() : 0;
}

void MediaDevice::Show(QWidget* window)
{
    if (window_ && painter_)
        window_->removeEventFilter(painter_.get());
    window_ = window;
    if (!window_)
        return;
    if (!painter_)
        painter_ = std::make_unique<WindowPainter>(*this);
    window_->installEventFilter(painter_.get());
    window_->update();
}

void MediaDevice::SetDestination(const Rect& destination)
{
    hasDestination_ = true;
    destination_ = destination;
    FrameChanged();
}

Rect MediaDevice::Destination() const
{
    if (hasDestination_ || !decoder_)
        return destination_;
    return { 0, 0, decoder_->codec->width, decoder_->codec->height };
}

bool MediaDevice::Step(std::uint32_t frames)
{
    if (!decoder_)
        return false;
    const std::int64_t before = decoder_->position;
    const std::int64_t target = before + frames;
    Ahead::Run* run = ahead_ && frames > 0 ? ahead_->RunOf(target) : nullptr;
    const Ahead::Frame* ahead = run ? run->FrameFor(target) : nullptr;
    if (ahead && ahead->number > before) {
        // On the last frame of its run the run's own decoder goes on from there; before it, the
        // frame alone is taken.
        if (target == run->targets.back() && run->decoded.decoder)
            decoder_ = std::move(run->decoded.decoder);
        else
            decoder_->Adopt(*ahead->frame, ahead->number);
    } else {
        decoder_->StepTo(target);
    }
    if (decoder_->position != before)
        FrameChanged();
    return true;
}

void MediaDevice::DecodeAhead(std::vector<std::int64_t> frames)
{
    ahead_.reset();
    if (!decoder_)
        return;
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    frames.erase(std::remove_if(frames.begin(), frames.end(),
                     [&](std::int64_t frame) { return frame <= decoder_->position; }),
        frames.end());
    std::vector<AheadRun> runs = decoder_->RunsFor(frames);
    std::int64_t total = 0;
    std::int64_t longest = 0;
    for (const AheadRun& run : runs) {
        total += run.decoded;
        longest = std::max(longest, run.decoded);
    }
    // The caller waits for the longest run instead of decoding them all one after the other.
    if (runs.size() < 2 || total - longest < kAheadWorth)
        return;
    ShareCores(runs);
    ahead_ = std::make_unique<Ahead>();
    ahead_->Start(path_, runs);
}

std::int64_t MediaDevice::Position() const
{
    return decoder_ ? decoder_->position : -1;
}

const QImage& MediaDevice::Picture()
{
    if (pictureStale_ && decoder_) {
        const Rect box = Destination();
        picture_ = decoder_->Scaled(box.Width(), box.Height());
        pictureStale_ = false;
    }
    return picture_;
}

bool MediaDevice::Paint(Dc& dc, Point origin)
{
    if (!decoder_)
        return false;
    const QImage& picture = Picture();
    if (picture.isNull())
        return false;
    const Rect box = Destination();
    return dc.DrawImage(picture, origin.x + box.left, origin.y + box.top, box.Width(), box.Height(),
        0, 0, picture.width(), picture.height());
}

void MediaDevice::FrameChanged()
{
    pictureStale_ = true;
    if (window_)
        window_->update();
}

} // namespace platform
