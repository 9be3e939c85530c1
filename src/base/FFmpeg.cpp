#include "base/FFmpeg.h"

#include <cctype>
#include <mutex>
#include <string_view>

#include "base/HostTime.h"

extern "C" {
#include <libavutil/hwcontext.h>
}

namespace velmorant::ffmpeg {

std::string errorText(int code) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, buffer, sizeof buffer);
    return buffer;
}

void quietLogging() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

namespace {
struct Deadline {
    /// 0: none.
    int64_t at = 0;
    std::shared_ptr<const std::atomic<bool>> cancelled;
};

int deadlineCallback(void* opaque) {
    const auto* d = static_cast<Deadline*>(opaque);
    if (d->cancelled && d->cancelled->load(std::memory_order_relaxed)) return 1;
    return d->at > 0 && HostTime::now() >= d->at ? 1 : 0;
}

// libavformat's own opener, kept so that nested opens can go through it after the checking
// options are added.
using IOOpen = int (*)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**);
IOOpen defaultIOOpen() {
    static const IOOpen original = [] {
        AVFormatContext* c = avformat_alloc_context();
        IOOpen o = c ? c->io_open : nullptr;
        avformat_free_context(c);
        return o;
    }();
    return original;
}

// Every nested open (an HLS demuxer's playlists and segments) checks certificates too: the
// demuxers pass on only a few of the options given to the first open.
int verifyingIOOpen(AVFormatContext* s, AVIOContext** pb, const char* url, int flags, AVDictionary** options) {
    AVDictionary* local = nullptr;
    AVDictionary** dict = options ? options : &local;
    av_dict_set(dict, "tls_verify", "1", 0);
    const int rc = defaultIOOpen()(s, pb, url, flags, dict);
    av_dict_free(&local);
    return rc;
}

Deadline* deadlineOf(const AVFormatContext* c) {
    return c && c->interrupt_callback.callback == &deadlineCallback ? static_cast<Deadline*>(c->interrupt_callback.opaque)
                                                                    : nullptr;
}
}  // namespace

void InputContextDeleter::operator()(AVFormatContext* c) const {
    Deadline* d = deadlineOf(c);
    avformat_close_input(&c);
    delete d;
}

bool deadlinePassed(const AVFormatContext* context) {
    const Deadline* d = deadlineOf(context);
    return d && d->at > 0 && HostTime::now() >= d->at;
}

bool isNetworkAddress(const std::string& path) {
    auto starts = [&](std::string_view scheme) {
        if (path.size() < scheme.size()) return false;
        for (size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(path[i])) != scheme[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

namespace {
InputContext open(const std::string& path, int64_t timeoutNanos, const InputOptions* options, std::string* error,
                  bool* timedOut) {
    quietLogging();
    if (timedOut) *timedOut = false;
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return nullptr;
    Deadline* deadline = nullptr;
    if (timeoutNanos > 0 || (options && options->cancelled)) {
        deadline = new Deadline{timeoutNanos > 0 ? HostTime::now() + timeoutNanos : 0,
                                options ? options->cancelled : nullptr};
        raw->interrupt_callback.callback = &deadlineCallback;
        raw->interrupt_callback.opaque = deadline;
    }
    AVDictionary* dict = nullptr;
    if (options && isNetworkAddress(path)) {
        av_dict_set(&dict, "tls_verify", "1", 0);
        if (options->ioTimeoutNanos > 0) av_dict_set_int(&dict, "rw_timeout", options->ioTimeoutNanos / 1000, 0);
        if (defaultIOOpen()) raw->io_open = &verifyingIOOpen;
    }
    int rc = avformat_open_input(&raw, path.c_str(), nullptr, dict ? &dict : nullptr);  // frees `raw` on failure
    av_dict_free(&dict);
    if (rc < 0) {
        if (timedOut) *timedOut = deadline && deadline->at > 0 && HostTime::now() >= deadline->at;
        delete deadline;
        if (error) *error = errorText(rc);
        return nullptr;
    }
    InputContext ctx(raw);
    rc = avformat_find_stream_info(ctx.get(), nullptr);
    if (rc < 0) {
        if (timedOut) *timedOut = deadlinePassed(ctx.get());
        if (error) *error = errorText(rc);
        return nullptr;
    }
    return ctx;
}
}  // namespace

InputContext openInput(const std::string& path, std::string* error, int64_t timeoutNanos, bool* timedOut) {
    return open(path, timeoutNanos, nullptr, error, timedOut);
}

InputContext openInput(const std::string& path, const InputOptions& options, std::string* error) {
    return open(path, 0, &options, error, nullptr);
}

MediaTime toMediaTime(int64_t ts, AVRational timeBase) {
    if (ts == AV_NOPTS_VALUE || timeBase.den <= 0) return MediaTime::invalid();
    if (timeBase.num == 1 && timeBase.den <= INT32_MAX) return MediaTime::make(ts, int32_t(timeBase.den));
    // Rescale to a 32-bit timescale keeping the time base's precision where possible.
    int32_t scale = timeBase.den <= INT32_MAX ? int32_t(timeBase.den) : 1'000'000'000;
    return MediaTime::make(av_rescale_q_rnd(ts, timeBase, AVRational{1, scale},
                                            AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX)),
                           scale);
}

AVBufferRef* vaapiDevice() {
    static AVBufferRef* device = [] {
        AVBufferRef* d = nullptr;
        return av_hwdevice_ctx_create(&d, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0) < 0 ? nullptr : d;
    }();
    return device;
}

int attachVaapiFrames(AVCodecContext* c) {
    c->pix_fmt = AV_PIX_FMT_VAAPI;
    AVBufferRef* frames = av_hwframe_ctx_alloc(vaapiDevice());
    if (!frames) return AVERROR(ENOMEM);
    auto* fc = reinterpret_cast<AVHWFramesContext*>(frames->data);
    fc->format = AV_PIX_FMT_VAAPI;
    fc->sw_format = AV_PIX_FMT_NV12;
    fc->width = c->width;
    fc->height = c->height;
    int rc = av_hwframe_ctx_init(frames);
    if (rc < 0) {
        av_buffer_unref(&frames);
        return rc;
    }
    c->hw_frames_ctx = frames;
    return 0;
}

}  // namespace velmorant::ffmpeg
