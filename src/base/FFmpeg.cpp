#include "base/FFmpeg.h"

#include <mutex>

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
    int64_t at;
};

int deadlineCallback(void* opaque) { return HostTime::now() >= static_cast<Deadline*>(opaque)->at ? 1 : 0; }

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
    return d && HostTime::now() >= d->at;
}

InputContext openInput(const std::string& path, std::string* error, int64_t timeoutNanos, bool* timedOut) {
    quietLogging();
    if (timedOut) *timedOut = false;
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return nullptr;
    Deadline* deadline = nullptr;
    if (timeoutNanos > 0) {
        deadline = new Deadline{HostTime::now() + timeoutNanos};
        raw->interrupt_callback.callback = &deadlineCallback;
        raw->interrupt_callback.opaque = deadline;
    }
    int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);  // frees `raw` on failure
    if (rc < 0) {
        if (timedOut) *timedOut = deadline && HostTime::now() >= deadline->at;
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
