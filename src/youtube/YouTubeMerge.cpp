// Joining a downloaded video stream and audio stream into one MP4 by copying their packets.
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>
#include <deque>
#include <filesystem>

extern "C" {
#include <libavutil/display.h>
#include <libavutil/mathematics.h>
}

#include "base/Cancellation.h"
#include "base/FFmpeg.h"
#include "youtube/YouTubeImporter.h"

namespace velmorant {

namespace {

using Failure = YouTubeImportFailure;

/// A packet shown at or after the cut may still be needed by one that is shown before it (B-frame
/// reordering); it is held until such a packet comes, and reading stops once this many are held.
constexpr size_t heldPacketLimit = 32;

int stopRequested(void* opaque) { return static_cast<const std::stop_token*>(opaque)->stop_requested() ? 1 : 0; }

[[noreturn]] void fail(int code, const std::stop_token& stop) {
    if (stop.stop_requested() || code == AVERROR_EXIT) throw CancellationError();
    throw Failure::mergeFailed(ffmpeg::errorText(code));
}

ffmpeg::InputContext open(const std::filesystem::path& path, const std::stop_token& stop) {
    ffmpeg::quietLogging();
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) throw Failure::mergeFailed("out of memory");
    raw->interrupt_callback.callback = &stopRequested;
    raw->interrupt_callback.opaque = const_cast<std::stop_token*>(&stop);
    int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);  // frees `raw` on failure
    if (rc < 0) fail(rc, stop);
    ffmpeg::InputContext context(raw);
    rc = avformat_find_stream_info(context.get(), nullptr);
    if (rc < 0) fail(rc, stop);
    return context;
}

AVStream* firstStream(AVFormatContext* context, AVMediaType type) {
    for (unsigned i = 0; i < context->nb_streams; ++i)
        if (context->streams[i]->codecpar->codec_type == type) return context->streams[i];
    return nullptr;
}

/// The stream's length in microseconds, or 0 when unknown.
int64_t lengthOf(const AVStream* stream, const AVFormatContext* context) {
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return av_rescale_q(stream->duration, stream->time_base, AV_TIME_BASE_Q);
    return context->duration != AV_NOPTS_VALUE && context->duration > 0 ? context->duration : 0;
}

/// One input's packets of its chosen stream, moved to start at 0 and cut at the common length.
class Source {
public:
    Source(ffmpeg::InputContext context, AVStream* stream, int outputIndex, int64_t lengthMicros)
        : context_(std::move(context)), stream_(stream), outputIndex_(outputIndex),
          start_(stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0),
          end_(av_rescale_q(lengthMicros, AV_TIME_BASE_Q, stream->time_base)) {}

    AVStream* stream() const { return stream_; }
    int outputIndex() const { return outputIndex_; }

    /// The next packet to write, or null at the end.
    AVPacket* peek(const std::stop_token& stop) {
        while (ready_.empty() && !ended_) read(stop);
        return ready_.empty() ? nullptr : ready_.front().get();
    }
    ffmpeg::Packet take() {
        auto packet = std::move(ready_.front());
        ready_.pop_front();
        return packet;
    }

private:
    void read(const std::stop_token& stop) {
        auto packet = ffmpeg::makePacket();
        const int rc = av_read_frame(context_.get(), packet.get());
        if (rc == AVERROR_EOF) {
            ended_ = true;
            return;
        }
        if (rc < 0) fail(rc, stop);
        if (packet->stream_index != stream_->index) return;
        if (packet->pts == AV_NOPTS_VALUE) packet->pts = packet->dts;
        if (packet->dts == AV_NOPTS_VALUE) packet->dts = packet->pts;
        if (packet->pts == AV_NOPTS_VALUE) return;
        packet->pts -= start_;
        packet->dts -= start_;
        if (packet->pts < end_) {
            for (auto& h : held_) ready_.push_back(std::move(h));
            held_.clear();
            ready_.push_back(std::move(packet));
        } else {
            held_.push_back(std::move(packet));
            if (held_.size() > heldPacketLimit) {
                held_.clear();
                ended_ = true;
            }
        }
    }

    ffmpeg::InputContext context_;
    AVStream* stream_;
    int outputIndex_;
    int64_t start_, end_;
    std::deque<ffmpeg::Packet> ready_, held_;
    bool ended_ = false;
};

struct Output {
    AVFormatContext* context = nullptr;
    std::filesystem::path path;
    bool opened = false;
    bool finished = false;
    ~Output() {
        if (context) {
            if (opened) avio_closep(&context->pb);
            avformat_free_context(context);
        }
        if (!finished && opened) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    }
};

AVStream* addStream(AVFormatContext* output, const AVStream* input) {
    AVStream* stream = avformat_new_stream(output, nullptr);
    if (!stream || avcodec_parameters_copy(stream->codecpar, input->codecpar) < 0)
        throw Failure::mergeFailed("no composition tracks");
    // Keep the input's tag (avc1 or avc3, hvc1 or hev1) when the MP4 muxer knows it for this codec.
    const uint32_t tag = input->codecpar->codec_tag;
    if (tag && av_codec_get_id(output->oformat->codec_tag, tag) != input->codecpar->codec_id)
        stream->codecpar->codec_tag = 0;
    stream->time_base = input->time_base;
    size_t size = 0;
    if (const uint8_t* matrix = av_stream_get_side_data(input, AV_PKT_DATA_DISPLAYMATRIX, &size);
        matrix && size >= 9 * sizeof(int32_t)) {
        if (uint8_t* copy = av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, size))
            std::memcpy(copy, matrix, size);
    }
    return stream;
}

/// Big-endian fields of the MP4 index, read and written in place.
uint64_t readBE(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | b[at + i];
    return v;
}
void writeBE(std::vector<uint8_t>& b, size_t at, int bytes, uint64_t v) {
    for (int i = bytes - 1; i >= 0; --i, v >>= 8) b[at + i] = uint8_t(v & 0xFF);
}

struct Box {
    size_t start, body, end;
    std::string type;
};

std::vector<Box> childBoxes(const std::vector<uint8_t>& b, size_t from, size_t to) {
    std::vector<Box> out;
    while (from + 8 <= to) {
        uint64_t size = readBE(b, from, 4);
        size_t body = from + 8;
        if (size == 1 && from + 16 <= to) {
            size = readBE(b, from + 8, 8);
            body = from + 16;
        } else if (size == 0) {
            size = to - from;
        }
        if (size < body - from || size > to - from) break;
        out.push_back({from, body, size_t(from + size), std::string(reinterpret_cast<const char*>(&b[from + 4]), 4)});
        from += size;
    }
    return out;
}

/// The muxer ends a track at its last shown picture, which may lie past the cut when a picture
/// shown later was needed to decode one shown earlier. The edit list says how much of each
/// track plays: its duration (and those of the track and movie headers) are cut to `lengthMicros`.
/// Only shortens; a file without a readable index is left as it is.
void cutEditLists(const std::filesystem::path& path, int64_t lengthMicros) {
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    if (!file) return;
    std::vector<uint8_t> head(1u << 16);
    // The index comes first ("+faststart"); it is read whole.
    size_t have = std::fread(head.data(), 1, head.size(), file);
    head.resize(have);
    std::optional<Box> moov;
    for (const auto& box : childBoxes(head, 0, head.size()))
        if (box.type == "moov") moov = box;
    if (!moov) {
        // A larger index: read up to its end.
        std::fseek(file, 0, SEEK_SET);
        uint64_t at = 0;
        unsigned char h[16];
        while (std::fseek(file, long(at), SEEK_SET) == 0 && std::fread(h, 1, 8, file) == 8) {
            uint64_t size = (uint64_t(h[0]) << 24) | (h[1] << 16) | (h[2] << 8) | h[3];
            if (size < 8) break;
            if (std::memcmp(h + 4, "moov", 4) == 0 && at + size <= (64u << 20)) {
                head.resize(at + size);
                std::fseek(file, 0, SEEK_SET);
                head.resize(std::fread(head.data(), 1, head.size(), file));
                for (const auto& box : childBoxes(head, 0, head.size()))
                    if (box.type == "moov") moov = box;
                break;
            }
            at += size;
        }
    }
    if (!moov) {
        std::fclose(file);
        return;
    }
    std::optional<Box> mvhd;
    uint64_t movieScale = 0;
    for (const auto& box : childBoxes(head, moov->body, moov->end))
        if (box.type == "mvhd" && box.end - box.body >= 32) {
            mvhd = box;
            movieScale = readBE(head, box.body + (head[box.body] == 1 ? 20 : 12), 4);
        }
    if (!mvhd || movieScale == 0) {
        std::fclose(file);
        return;
    }
    const uint64_t limit = uint64_t(av_rescale_rnd(lengthMicros, int64_t(movieScale), AV_TIME_BASE, AV_ROUND_UP));
    uint64_t longest = 0;
    for (const auto& trak : childBoxes(head, moov->body, moov->end)) {
        if (trak.type != "trak") continue;
        uint64_t played = 0;
        for (const auto& edts : childBoxes(head, trak.body, trak.end)) {
            if (edts.type != "edts") continue;
            for (const auto& elst : childBoxes(head, edts.body, edts.end)) {
                if (elst.type != "elst" || elst.end - elst.body < 8) continue;
                const bool wide = head[elst.body] == 1;
                const int field = wide ? 8 : 4;
                const size_t entrySize = size_t(field) * 2 + 4;
                const uint64_t count = readBE(head, elst.body + 4, 4);
                if (count > (elst.end - elst.body - 8) / entrySize) continue;
                for (uint64_t i = 0; i < count; ++i) {
                    const size_t at = elst.body + 8 + i * entrySize;
                    uint64_t duration = readBE(head, at, field);
                    const bool empty = readBE(head, at + field, field) == (wide ? ~0ull : 0xFFFFFFFFull);
                    if (!empty && played + duration > limit) {
                        duration = limit > played ? limit - played : 0;
                        writeBE(head, at, field, duration);
                    }
                    played += duration;
                }
            }
        }
        for (const auto& tkhd : childBoxes(head, trak.body, trak.end)) {
            if (tkhd.type != "tkhd" || tkhd.end - tkhd.body < 32) continue;
            const bool wide = head[tkhd.body] == 1;
            const size_t at = tkhd.body + (wide ? 28 : 20);
            const uint64_t duration = readBE(head, at, wide ? 8 : 4);
            if (played > 0 && duration > played) writeBE(head, at, wide ? 8 : 4, played);
            longest = std::max(longest, std::min(duration, played > 0 ? played : duration));
        }
    }
    {
        const bool wide = head[mvhd->body] == 1;
        const size_t at = mvhd->body + (wide ? 24 : 16);
        if (longest > 0 && readBE(head, at, wide ? 8 : 4) > longest) writeBE(head, at, wide ? 8 : 4, longest);
    }
    std::fseek(file, long(moov->start), SEEK_SET);
    std::fwrite(head.data() + moov->start, 1, moov->end - moov->start, file);
    std::fclose(file);
}

}  // namespace

void YouTubeImporter::merge(const std::filesystem::path& video, const std::filesystem::path& audio,
                            const std::filesystem::path& to, std::stop_token stop) {
    if (stop.stop_requested()) throw CancellationError();
    auto videoInput = open(video, stop);
    auto audioInput = open(audio, stop);
    AVStream* videoStream = firstStream(videoInput.get(), AVMEDIA_TYPE_VIDEO);
    if (!videoStream) throw Failure::mergeFailed("the download has no video");
    AVStream* audioStream = firstStream(audioInput.get(), AVMEDIA_TYPE_AUDIO);
    if (!audioStream) throw Failure::mergeFailed("the download has no audio");
    const int64_t length =
        std::min(lengthOf(videoStream, videoInput.get()), lengthOf(audioStream, audioInput.get()));
    if (length <= 0) throw Failure::mergeFailed("the download is empty");

    Output output;
    output.path = to;
    int rc = avformat_alloc_output_context2(&output.context, nullptr, "mp4", to.c_str());
    if (rc < 0 || !output.context) fail(rc < 0 ? rc : AVERROR(ENOMEM), stop);
    output.context->interrupt_callback.callback = &stopRequested;
    output.context->interrupt_callback.opaque = &stop;
    const AVStream* videoOut = addStream(output.context, videoStream);
    const AVStream* audioOut = addStream(output.context, audioStream);
    Source sources[2] = {Source(std::move(videoInput), videoStream, videoOut->index, length),
                         Source(std::move(audioInput), audioStream, audioOut->index, length)};

    rc = avio_open2(&output.context->pb, to.c_str(), AVIO_FLAG_WRITE, &output.context->interrupt_callback, nullptr);
    if (rc < 0) fail(rc, stop);
    output.opened = true;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    rc = avformat_write_header(output.context, &options);
    av_dict_free(&options);
    if (rc < 0) fail(rc, stop);

    while (true) {
        if (stop.stop_requested()) throw CancellationError();
        AVPacket* next[2] = {sources[0].peek(stop), sources[1].peek(stop)};
        int pick = -1;
        if (next[0] && next[1])
            pick = av_compare_ts(next[0]->dts, sources[0].stream()->time_base, next[1]->dts,
                                 sources[1].stream()->time_base) <= 0 ? 0 : 1;
        else if (next[0]) pick = 0;
        else if (next[1]) pick = 1;
        if (pick < 0) break;
        auto packet = sources[pick].take();
        const AVStream* out = output.context->streams[sources[pick].outputIndex()];
        av_packet_rescale_ts(packet.get(), sources[pick].stream()->time_base, out->time_base);
        packet->stream_index = sources[pick].outputIndex();
        packet->pos = -1;
        rc = av_interleaved_write_frame(output.context, packet.get());
        if (rc < 0) fail(rc, stop);
    }
    rc = av_write_trailer(output.context);
    if (rc < 0) fail(rc, stop);
    rc = avio_closep(&output.context->pb);
    output.opened = false;
    if (rc < 0) {
        std::error_code ignored;
        std::filesystem::remove(to, ignored);
        fail(rc, stop);
    }
    output.finished = true;
    cutEditLists(to, length);
}

}  // namespace velmorant
