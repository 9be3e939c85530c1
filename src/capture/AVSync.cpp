#include "capture/AVSync.h"

#include <algorithm>
#include <atomic>

#include <fmt/format.h>

#include "base/FFmpeg.h"
#include "base/MainThread.h"
#include "diagnostics/AppLog.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
}

namespace velmorant::AVSync {

namespace {
std::atomic<int64_t> timeoutNanos{10'000'000'000};
}

void setTimeout(int64_t nanos) { timeoutNanos = nanos > 0 ? nanos : 10'000'000'000; }
int64_t timeout() { return timeoutNanos.load(); }

void noteMainThreadCall() {
    if (MainThread::isCurrent())
        AppLog::shared().debug(LogCategory::app, [] { return "AVSync.load called on the main thread"; });
}

namespace {

AVMediaType avType(MediaType type) { return type == MediaType::video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO; }

bool isPictureStream(const AVStream* s) {
    return s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

void warnTimeout(const std::filesystem::path& asset) {
    AppLog::shared().warning(LogCategory::app, [&] {
        return fmt::format("Reading {} timed out after {:.1f} s", asset.filename().string(),
                           double(timeoutNanos.load()) / 1e9);
    });
}

ffmpeg::InputContext open(const std::filesystem::path& asset) {
    bool timedOut = false;
    auto ctx = ffmpeg::openInput(asset.string(), nullptr, timeoutNanos.load(), &timedOut);
    if (timedOut) warnTimeout(asset);
    return ctx;
}

// After reading packets: a read loop that ended on the deadline is a failure, not the end.
bool readTimedOut(const AVFormatContext* ctx, const std::filesystem::path& asset) {
    if (!ffmpeg::deadlinePassed(ctx)) return false;
    warnTimeout(asset);
    return true;
}

}  // namespace

std::vector<AssetTrack> tracks(const std::filesystem::path& asset, MediaType type) {
    auto result = load<std::vector<AssetTrack>>([&]() -> std::optional<std::vector<AssetTrack>> {
        auto ctx = open(asset);
        if (!ctx) return std::nullopt;
        std::vector<AssetTrack> out;
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            const AVStream* s = ctx->streams[i];
            if (s->codecpar->codec_type != avType(type)) continue;
            if (type == MediaType::video && !isPictureStream(s)) continue;
            out.push_back({asset, int(i), type});
        }
        return out;
    });
    return result.value_or(std::vector<AssetTrack>{});
}

std::vector<CodecDescription> formatDescriptions(const AssetTrack& track) {
    auto result = load<std::vector<CodecDescription>>([&]() -> std::optional<std::vector<CodecDescription>> {
        auto ctx = open(track.asset);
        if (!ctx || track.streamIndex < 0 || unsigned(track.streamIndex) >= ctx->nb_streams) return std::nullopt;
        return std::vector<CodecDescription>{codecDescription(*ctx->streams[track.streamIndex]->codecpar)};
    });
    return result.value_or(std::vector<CodecDescription>{});
}

CodecDescription codecDescription(const AVCodecParameters& p) {
    CodecDescription d;
    d.kind = p.codec_type == AVMEDIA_TYPE_AUDIO ? CodecDescription::Kind::audio : CodecDescription::Kind::video;
    d.fourcc = __builtin_bswap32(p.codec_tag);  // stored little-endian in FFmpeg
    d.codecName = avcodec_get_name(p.codec_id);
    d.width = p.width;
    d.height = p.height;
    d.sampleRate = p.sample_rate;
    d.channelCount = p.ch_layout.nb_channels;
    d.bitsPerSample = p.bits_per_coded_sample;
    if (p.extradata && p.extradata_size > 0) d.extradata.assign(p.extradata, p.extradata + p.extradata_size);
    return d;
}

namespace {
// Earliest start and latest end per stream, from the packets.
struct StreamExtent {
    int64_t first = INT64_MAX, end = INT64_MIN, packets = 0;
};

std::optional<std::vector<StreamExtent>> scanPackets(AVFormatContext* ctx, int onlyStream) {
    std::vector<StreamExtent> extents(ctx->nb_streams);
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
        if (onlyStream >= 0 && int(i) != onlyStream) ctx->streams[i]->discard = AVDISCARD_ALL;
    auto pkt = ffmpeg::makePacket();
    while (av_read_frame(ctx, pkt.get()) >= 0) {
        if (pkt->stream_index >= 0 && unsigned(pkt->stream_index) < extents.size()) {
            auto& e = extents[size_t(pkt->stream_index)];
            int64_t pts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
            if (pts != AV_NOPTS_VALUE) {
                e.first = std::min(e.first, pts);
                e.end = std::max(e.end, pts + std::max<int64_t>(pkt->duration, 0));
            }
            e.packets++;
        }
        av_packet_unref(pkt.get());
    }
    if (ffmpeg::deadlinePassed(ctx)) return std::nullopt;
    return extents;
}
}  // namespace

MediaTime duration(const std::filesystem::path& asset) {
    auto result = load<MediaTime>([&]() -> std::optional<MediaTime> {
        auto ctx = open(asset);
        if (!ctx) return std::nullopt;
        auto extents = scanPackets(ctx.get(), -1);
        if (!extents) return readTimedOut(ctx.get(), asset), std::nullopt;
        MediaTime longest = MediaTime::zero();
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            const auto& e = (*extents)[i];
            if (e.packets == 0 || e.end < e.first) continue;
            // Measured from time zero of the movie, as the movie's own duration is.
            auto end = ffmpeg::toMediaTime(e.end, ctx->streams[i]->time_base);
            if (end.isNumeric() && end > longest) longest = end;
        }
        return longest;
    });
    return result.value_or(MediaTime::zero());
}

std::optional<int64_t> videoFrameCount(const std::filesystem::path& asset) {
    return load<int64_t>([&]() -> std::optional<int64_t> {
        auto ctx = open(asset);
        if (!ctx) return std::nullopt;
        int index = av_find_best_stream(ctx.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (index < 0) return std::nullopt;
        auto extents = scanPackets(ctx.get(), index);
        if (!extents) return readTimedOut(ctx.get(), asset), std::nullopt;
        return (*extents)[size_t(index)].packets;
    });
}

std::optional<VideoTrackInfo> videoInfo(const AssetTrack& track) {
    return load<VideoTrackInfo>([&]() -> std::optional<VideoTrackInfo> {
        auto ctx = open(track.asset);
        if (!ctx || track.streamIndex < 0 || unsigned(track.streamIndex) >= ctx->nb_streams) return std::nullopt;
        const AVStream* s = ctx->streams[track.streamIndex];
        if (s->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) return std::nullopt;
        VideoTrackInfo info;
        info.naturalWidth = s->codecpar->width;
        info.naturalHeight = s->codecpar->height;
        size_t size = 0;
        const uint8_t* side = av_stream_get_side_data(s, AV_PKT_DATA_DISPLAYMATRIX, &size);
        if (side && size >= 9 * sizeof(int32_t)) {
            // The track header's matrix: a b u / c d v / tx ty w, 16.16 fixed point.
            const auto* m = reinterpret_cast<const int32_t*>(side);
            info.preferredTransform = {m[0] / 65536.0, m[1] / 65536.0, m[3] / 65536.0,
                                       m[4] / 65536.0, m[6] / 65536.0, m[7] / 65536.0};
        }
        AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
        info.nominalFrameRate = rate.num > 0 && rate.den > 0 ? float(av_q2d(rate)) : 0.f;
        auto start = ffmpeg::toMediaTime(s->start_time, s->time_base);
        info.timeRangeStart = start.isNumeric() ? start : MediaTime::zero();
        auto dur = ffmpeg::toMediaTime(s->duration, s->time_base);
        info.timeRangeDuration = dur.isNumeric() ? dur : MediaTime::zero();
        return info;
    });
}

PixelBufferRef image(const std::filesystem::path& asset, MediaTime time) {
    auto result = load<PixelBufferRef>([&]() -> std::optional<PixelBufferRef> {
        auto ctx = open(asset);
        if (!ctx) return std::nullopt;
        const AVCodec* codec = nullptr;
        int index = av_find_best_stream(ctx.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (index < 0 || !codec) return std::nullopt;
        AVStream* s = ctx->streams[index];
        ffmpeg::CodecContext dec(avcodec_alloc_context3(codec));
        if (!dec || avcodec_parameters_to_context(dec.get(), s->codecpar) < 0 || avcodec_open2(dec.get(), codec, nullptr) < 0)
            return std::nullopt;
        int64_t target = time.isNumeric() ? av_rescale_q(time.value, AVRational{1, time.timescale}, s->time_base) : 0;
        av_seek_frame(ctx.get(), index, target, AVSEEK_FLAG_BACKWARD);
        auto pkt = ffmpeg::makePacket();
        auto frame = ffmpeg::makeFrame();
        ffmpeg::Frame best;
        auto consider = [&]() -> bool {  // true when the frame is past the target
            int64_t pts = frame->best_effort_timestamp;
            if (best && pts != AV_NOPTS_VALUE && pts > target) return true;
            best.reset(av_frame_clone(frame.get()));
            return pts != AV_NOPTS_VALUE && pts >= target;
        };
        bool done = false;
        while (!done && av_read_frame(ctx.get(), pkt.get()) >= 0) {
            if (pkt->stream_index == index && avcodec_send_packet(dec.get(), pkt.get()) >= 0) {
                while (!done && avcodec_receive_frame(dec.get(), frame.get()) >= 0) done = consider();
            }
            av_packet_unref(pkt.get());
        }
        if (!done) {
            avcodec_send_packet(dec.get(), nullptr);
            while (!done && avcodec_receive_frame(dec.get(), frame.get()) >= 0) done = consider();
        }
        if (readTimedOut(ctx.get(), asset) || !best) return std::nullopt;
        auto out = PixelBuffer::create(PixelFormat::bgra, best->width, best->height);
        if (!out) return std::nullopt;
        ffmpeg::Sws sws(sws_getContext(best->width, best->height, AVPixelFormat(best->format), best->width,
                                       best->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!sws) return std::nullopt;
        uint8_t* dst[4] = {out->data(0), nullptr, nullptr, nullptr};
        int dstStride[4] = {int(out->stride(0)), 0, 0, 0};
        sws_scale(sws.get(), best->data, best->linesize, 0, best->height, dst, dstStride);
        return out;
    });
    return result.value_or(nullptr);
}

bool usesHardware(const AVCodecContext* context) {
    if (!context || !context->codec) return false;
    return context->hw_device_ctx != nullptr || context->hw_frames_ctx != nullptr ||
           (context->codec->capabilities & AV_CODEC_CAP_HARDWARE) != 0;
}

}  // namespace velmorant::AVSync
