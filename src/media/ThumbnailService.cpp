/*
 * Probes a media file by its kind and returns its measurements, or nothing when it cannot be used.
 * Stills and movies also get a cached JPEG named from a hash of path and modification time, so a
 * file with another time gets a new picture while an unchanged one skips the decoding. For a
 * movie, one opened input serves both steps: the first picture stream is measured through its
 * display matrix, then a single frame is decoded, scaled and turned upright. The default still
 * duration is the one member that changes after construction, and it sits behind its own lock.
 */
#include "media/ThumbnailService.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <string_view>

#include <fmt/format.h>

#include "base/CachesFolder.h"
#include "base/FFmpeg.h"
#include "base/Json.h"
#include "capture/AVSync.h"
#include "media/StillImage.h"

extern "C" {
#include <libavutil/display.h>
}

namespace velmorant {

namespace fs = std::filesystem;

namespace {

// Whole seconds of the file's modification time (toward zero), 0 when it cannot be read.
int64_t modificationSeconds(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return 0;
    return int64_t(st.st_mtim.tv_sec);
}

// Gives 0 when the size cannot be read, so a failure here does not end the probe.
int64_t fileSize(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return ec ? 0 : int64_t(size);
}

// Cover art in a sound file is also a video stream, marked as an attached picture; without the
// second test it would count as a movie's picture.
bool isPictureStream(const AVStream* s) {
    return s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

bool hasAudioStream(const AVFormatContext* ctx) {
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
        if (ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) return true;
    return false;
}

// Seconds of the whole file: the container's figure, else the longest stream's.
double durationSeconds(const AVFormatContext* ctx) {
    // The container's duration counts in units of 1/AV_TIME_BASE, that is microseconds: 2500000
    // gives 2.5 s.
    if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0) return double(ctx->duration) / AV_TIME_BASE;
    double longest = 0;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* s = ctx->streams[i];
        // A stream counts in its own time base, so the figures are turned into seconds before they
        // are compared: 450000 at 1/90000 is 5 s.
        if (s->duration != AV_NOPTS_VALUE && s->duration > 0) longest = std::max(longest, double(s->duration) * av_q2d(s->time_base));
    }
    return longest;
}

// The display matrix's 2 × 2 part (a, b, c, d) and its rotation in quarter turns clockwise.
struct DisplayTransform {
    double a = 1, b = 0, c = 0, d = 1;
    int orientation = 1;  // as a TIFF orientation: 1, 6 (90° clockwise), 3 (180°), 8 (270°)
};

DisplayTransform displayTransform(const AVStream* s) {
    DisplayTransform t;
    size_t size = 0;
    const uint8_t* side = av_stream_get_side_data(s, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // Without a complete 3 × 3 matrix the identity stays: size unchanged, no turn.
    if (!side || size < 9 * sizeof(int32_t)) return t;
    int32_t m[9];
    std::memcpy(m, side, sizeof(m));
    // These entries are 16.16 fixed point, so 65536 means 1.0. Each row holds three values, which
    // is why c and d come from places 3 and 4.
    t.a = m[0] / 65536.0, t.b = m[1] / 65536.0, t.c = m[3] / 65536.0, t.d = m[4] / 65536.0;
    // As FFmpeg's own players turn a picture upright.
    double theta = -std::round(av_display_rotation_get(m));
    // A matrix with no usable scale gives NaN as its angle; the picture then stays unturned, while
    // a to d keep the values read.
    if (!std::isfinite(theta)) return t;
    // Brings the angle into one turn: -90 gives floor(-0.2475) = -1 and becomes 270, and 360
    // becomes 0. Angles that are not near 90, 180 or 270 leave the orientation at 1.
    theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
    if (std::fabs(theta - 90) < 1) t.orientation = 6;
    else if (std::fabs(theta - 180) < 1) t.orientation = 3;
    else if (std::fabs(theta - 270) < 1) t.orientation = 8;
    return t;
}

// The picture shown at `seconds` (the first whose time is at or after it, else the last one),
// scaled to fit `maxSide` once upright, and turned upright.
PixelBufferRef movieFrame(AVFormatContext* ctx, int index, double seconds, int orientation, int maxSide) {
    AVStream* s = ctx->streams[index];
    const AVCodec* codec = avcodec_find_decoder(s->codecpar->codec_id);
    if (!codec) return nullptr;
    ffmpeg::CodecContext dec(avcodec_alloc_context3(codec));
    if (!dec || avcodec_parameters_to_context(dec.get(), s->codecpar) < 0) return nullptr;
    // Zero lets libavcodec choose the number of threads; it has to be set before the codec is
    // opened.
    dec->thread_count = 0;
    if (avcodec_open2(dec.get(), codec, nullptr) < 0) return nullptr;
    const int64_t start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
    // Goes through ticks of 1/600 s into the stream's time base, counted from the stream's own
    // start: 1 s is 600 ticks, or 90000 at 1/90000.
    const int64_t target = start + av_rescale_q(std::llround(seconds * 600), AVRational{1, 600}, s->time_base);
    // Lands on a key frame at or before the target, since decoding cannot begin in the middle of a
    // group; the frames between are decoded and passed over. A failed seek is tolerated, and
    // reading goes on from where the input stands.
    av_seek_frame(ctx, index, target, AVSEEK_FLAG_BACKWARD);
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
        if (int(i) != index) ctx->streams[i]->discard = AVDISCARD_ALL;
    auto pkt = ffmpeg::makePacket();
    auto frame = ffmpeg::makeFrame();
    ffmpeg::Frame chosen;
    bool done = false;
    auto take = [&] {
        while (!done && avcodec_receive_frame(dec.get(), frame.get()) >= 0) {
            const int64_t pts = frame->best_effort_timestamp;
            // Each frame replaces the one before, so when none reaches the target the last decoded
            // frame is what remains. A frame without a time never ends the search.
            chosen.reset(av_frame_clone(frame.get()));
            done = pts != AV_NOPTS_VALUE && pts >= target;
            av_frame_unref(frame.get());
        }
    };
    while (!done && av_read_frame(ctx, pkt.get()) >= 0) {
        if (pkt->stream_index == index && avcodec_send_packet(dec.get(), pkt.get()) >= 0) take();
        av_packet_unref(pkt.get());
    }
    if (!done) {
        // A null packet drains the decoder, which may still hold back delayed frames when the file
        // ends; the wanted one can be among them.
        avcodec_send_packet(dec.get(), nullptr);
        take();
    }
    // A read stopped by the deadline ends the loop just as the end of the file does, so the frame
    // held by then may be far from the target and is dropped.
    if (!chosen || ffmpeg::deadlinePassed(ctx)) return nullptr;
    const bool turned = orientation >= 5;
    // The fit is worked out on the upright sides, but scaling comes before turning, so the sides
    // are swapped back for it. With orientation 6, 1920 × 1080 is fitted as 1080 × 1920 to 270 ×
    // 480, scaled to 480 × 270 and then turned.
    auto [w, h] = StillImage::fitSize(turned ? chosen->height : chosen->width, turned ? chosen->width : chosen->height,
                                      maxSide);
    auto picture = StillImage::scaleToBGRA(chosen->data, chosen->linesize, AVPixelFormat(chosen->format),
                                           chosen->width, chosen->height, turned ? h : w, turned ? w : h);
    return StillImage::orient(std::move(picture), orientation);
}

}  // namespace

ThumbnailService::ThumbnailService(std::optional<fs::path> cacheDirectory)
    : cacheDirectory_(cacheDirectory ? *cacheDirectory : defaultCacheDirectory()) {
    std::error_code ec;
    fs::create_directories(cacheDirectory_, ec);
}

fs::path ThumbnailService::defaultCacheDirectory() { return cachesFolder() / "velmorant" / "Thumbnails"; }

uint64_t ThumbnailService::thumbnailKey(std::string_view text) {
    uint64_t h = 5381;
    // The unsigned type makes bytes from 128 up add 128 to 255 instead of a negative number, and
    // overflow wraps at 64 bits. For "a": 5381 × 33 + 97 = 177670, written 2b606.
    for (unsigned char byte : text) h = h * 33 + byte;
    return h;
}

std::string ThumbnailService::thumbnailFileName(const fs::path& file, int64_t modificationSeconds) {
    return fmt::format("{:x}.jpg", thumbnailKey(fmt::format("{}|{}", file.string(), modificationSeconds)));
}

fs::path ThumbnailService::thumbnailURL(const fs::path& file) const {
    return cacheDirectory_ / thumbnailFileName(file, modificationSeconds(file));
}

double ThumbnailService::defaultImageDuration() const {
    std::lock_guard guard(durationLock_);
    return defaultImageDuration_;
}

void ThumbnailService::setDefaultImageDuration(double seconds) {
    std::lock_guard guard(durationLock_);
    defaultImageDuration_ = seconds;
}

std::optional<ThumbnailService::Probe> ThumbnailService::probeSync(const fs::path& file) {
    const auto kind = kindFor(file);
    if (!kind) return std::nullopt;
    AVSync::noteMainThreadCall();
    Probe probe;
    probe.kind = *kind;
    probe.byteSize = fileSize(file);
    if (*kind == MediaKind::image) return probeStill(file, probe);
    if (*kind == MediaKind::video) return probeMovie(file, probe);

    auto ctx = ffmpeg::openInput(file.string(), nullptr, AVSync::timeout());
    if (!ctx || !hasAudioStream(ctx.get())) return std::nullopt;
    const double seconds = durationSeconds(ctx.get());
    // Sound needs a positive length; a movie passes with a duration of 0.
    if (!std::isfinite(seconds) || seconds <= 0) return std::nullopt;
    probe.duration = seconds;
    probe.hasAudio = true;
    return probe;
}

std::optional<ThumbnailService::Probe> ThumbnailService::probeStill(const fs::path& file, Probe probe) {
    const auto info = StillImage::readInfo(file);
    if (!info) return std::nullopt;
    const auto thumbnail = thumbnailURL(file);
    std::error_code ec;
    // A thumbnail already there under this name spares the decoding; the headers above are read
    // either way.
    if (!fs::exists(thumbnail, ec)) {
        // A still that cannot be decoded is not usable media, whatever its headers say.
        auto picture = StillImage::decode(file, maxThumbnailSide);
        if (!picture) return std::nullopt;
        writeThumbnail(thumbnail, *picture);
    }
    probe.duration = defaultImageDuration();
    probe.width = info->width;
    probe.height = info->height;
    probe.thumbnailURL = thumbnail;
    return probe;
}

std::optional<ThumbnailService::Probe> ThumbnailService::probeMovie(const fs::path& file, Probe probe) {
    auto ctx = ffmpeg::openInput(file.string(), nullptr, AVSync::timeout());
    if (!ctx) return std::nullopt;
    int index = -1;
    for (unsigned i = 0; i < ctx->nb_streams && index < 0; ++i)
        if (isPictureStream(ctx->streams[i])) index = int(i);
    if (index < 0) return std::nullopt;
    const AVStream* s = ctx->streams[index];
    const double width = s->codecpar->width, height = s->codecpar->height;
    if (width <= 0 || height <= 0) return std::nullopt;
    const auto transform = displayTransform(s);
    // The average rate is preferred; the stream's base rate stands in when the average is not
    // known.
    AVRational rate = s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0 ? s->avg_frame_rate : s->r_frame_rate;
    probe.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    // Applies the matrix to the size; the absolute value drops the sign a turn or mirror brings.
    // With a = 0, b = 1, c = -1, d = 0, 1920 × 1080 becomes 1080 × 1920.
    probe.width = int64_t(std::fabs(transform.a * width + transform.c * height));
    probe.height = int64_t(std::fabs(transform.b * width + transform.d * height));
    probe.duration = durationSeconds(ctx.get());
    probe.hasAudio = hasAudioStream(ctx.get());
    const auto thumbnail = thumbnailURL(file);
    std::error_code ec;
    if (!fs::exists(thumbnail, ec)) {
        // Takes the middle of a short movie and otherwise the picture at 1 s: 0.6 s gives 0.3, 10
        // s gives 1. Unlike a still, a movie whose frame cannot be had is still reported.
        const double at = std::min(probe.duration / 2, 1.0);
        if (auto picture = movieFrame(ctx.get(), index, std::isfinite(at) && at > 0 ? at : 0, transform.orientation,
                                      maxThumbnailSide))
            writeThumbnail(thumbnail, *picture);
    }
    probe.thumbnailURL = thumbnail;
    return probe;
}

void ThumbnailService::writeThumbnail(const fs::path& to, const PixelBuffer& picture) {
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    auto bytes = StillImage::encodeJpeg(picture, jpegQuality);
    if (!bytes) return;
    try {
        // Probes take the existence of this file as proof of a finished thumbnail, so it must not
        // appear half written.
        writeFileAtomically(to, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    } catch (const std::exception&) {
        // A thumbnail that cannot be written is made again by the next probe.
    }
}

}  // namespace velmorant
