#include "base/FFmpeg.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "base/HTTPClient.h"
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
// What an input context's interrupt callback checks: the caller's cancellation, the deadlines
// and the limits on what it reads.
struct Guard {
    /// 0: none.
    int64_t at = 0;
    /// The end of the opening; 0 once opened or when there is none.
    std::atomic<int64_t> openUntil{0};
    std::shared_ptr<const std::atomic<bool>> cancelled;
    size_t maxPlaylistBytes = 0;
    std::shared_ptr<std::atomic<InputProblem>> problem;
    /// A limit ended the input: every later step fails.
    std::atomic<bool> abandoned{false};
    std::atomic<InputProblem> why{InputProblem::none};

    void abandon(InputProblem reason) {
        why = reason;
        if (problem) problem->store(reason);
        abandoned = true;
    }
};

int guardCallback(void* opaque) {
    auto* g = static_cast<Guard*>(opaque);
    if (g->abandoned.load(std::memory_order_relaxed)) return 1;
    if (g->cancelled && g->cancelled->load(std::memory_order_relaxed)) return 1;
    const int64_t openUntil = g->openUntil.load(std::memory_order_relaxed);
    if (openUntil > 0 && HostTime::now() >= openUntil) {
        g->abandon(InputProblem::openTimedOut);
        return 1;
    }
    return g->at > 0 && HostTime::now() >= g->at ? 1 : 0;
}

Guard* guardOf(const AVFormatContext* c) {
    return c && c->interrupt_callback.callback == &guardCallback ? static_cast<Guard*>(c->interrupt_callback.opaque)
                                                                 : nullptr;
}

// libavformat's own opener and closer, kept so that nested opens can go through them after the
// checking options are added.
using IOOpen = int (*)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**);
using IOClose = int (*)(AVFormatContext*, AVIOContext*);
struct DefaultIO {
    IOOpen open = nullptr;
    IOClose close = nullptr;
};
const DefaultIO& defaultIO() {
    static const DefaultIO original = [] {
        DefaultIO io;
        if (AVFormatContext* c = avformat_alloc_context()) {
            io = {c->io_open, c->io_close2};
            avformat_free_context(c);
        }
        return io;
    }();
    return original;
}

// Answers read under a playlist limit. Their contexts stay libavformat's own (closing them and
// asking them for their protocol's options work as before); only the function that refills their
// buffer is ours, and finds its count here by the context's protocol handle.
struct Watched {
    Guard* guard = nullptr;
    int (*read)(void*, uint8_t*, int) = nullptr;
    size_t bytes = 0;
    std::array<char, 7> head{};
    size_t headBytes = 0;
    bool playlist = false;
};
constexpr std::string_view playlistStart = "#EXTM3U";
std::mutex watchedMutex;
std::unordered_map<void*, Watched>& watched() {
    static auto* table = new std::unordered_map<void*, Watched>;  // outlives every context
    return *table;
}

int watchedRead(void* opaque, uint8_t* buffer, int size) {
    int (*read)(void*, uint8_t*, int) = nullptr;
    {
        std::lock_guard lock(watchedMutex);
        const auto it = watched().find(opaque);
        if (it == watched().end()) return AVERROR(EIO);
        read = it->second.read;
    }
    const int n = read(opaque, buffer, size);
    if (n <= 0) return n;
    std::lock_guard lock(watchedMutex);
    const auto it = watched().find(opaque);
    if (it == watched().end()) return n;
    Watched& w = it->second;
    if (w.headBytes < w.head.size()) {
        const size_t take = std::min(w.head.size() - w.headBytes, size_t(n));
        std::memcpy(w.head.data() + w.headBytes, buffer, take);
        w.headBytes += take;
        w.playlist = w.headBytes == w.head.size() && std::string_view(w.head.data(), w.head.size()) == playlistStart;
    }
    w.bytes += size_t(n);
    if (w.playlist && w.bytes > w.guard->maxPlaylistBytes) {
        w.guard->abandon(InputProblem::playlistTooLarge);
        return AVERROR_EXIT;
    }
    return n;
}

void watch(AVIOContext* pb, Guard* guard) {
    if (!pb || pb->write_flag || !pb->read_packet || !pb->opaque || pb->read_packet == &watchedRead) return;
    std::lock_guard lock(watchedMutex);
    watched()[pb->opaque] = Watched{guard, pb->read_packet};
    pb->read_packet = &watchedRead;
}

void unwatch(AVIOContext* pb) {
    if (!pb || pb->read_packet != &watchedRead) return;
    std::lock_guard lock(watchedMutex);
    watched().erase(pb->opaque);
}

void unwatchAll(const Guard* guard) {
    std::lock_guard lock(watchedMutex);
    std::erase_if(watched(), [&](const auto& entry) { return entry.second.guard == guard; });
}

// Every nested open (an HLS demuxer's playlists and segments) checks certificates too, since the
// demuxers pass on only a few of the options given to the first open, and is read under the
// context's playlist limit.
int guardedIOOpen(AVFormatContext* s, AVIOContext** pb, const char* url, int flags, AVDictionary** options) {
    AVDictionary* local = nullptr;
    AVDictionary** dict = options ? options : &local;
    av_dict_set(dict, "tls_verify", "1", 0);
    const int rc = defaultIO().open(s, pb, url, flags, dict);
    av_dict_free(&local);
    Guard* guard = guardOf(s);
    if (rc >= 0 && guard && guard->maxPlaylistBytes > 0) watch(*pb, guard);
    return rc;
}

int guardedIOClose(AVFormatContext* s, AVIOContext* pb) {
    unwatch(pb);
    return defaultIO().close(s, pb);
}

void release(Guard* guard) {
    if (!guard) return;
    unwatchAll(guard);
    delete guard;
}
}  // namespace

void InputContextDeleter::operator()(AVFormatContext* c) const {
    Guard* guard = guardOf(c);
    avformat_close_input(&c);
    release(guard);
}

bool deadlinePassed(const AVFormatContext* context) {
    const Guard* g = guardOf(context);
    return g && g->at > 0 && HostTime::now() >= g->at;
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
    const bool network = options && isNetworkAddress(path);
    if (timeoutNanos <= 0 && options) timeoutNanos = options->deadlineNanos;
    Guard* guard = nullptr;
    if (timeoutNanos > 0 || options) {
        guard = new Guard;
        const int64_t now = HostTime::now();
        guard->at = timeoutNanos > 0 ? now + timeoutNanos : 0;
        if (options) {
            guard->cancelled = options->cancelled;
            guard->problem = options->problem;
            if (options->openTimeoutNanos > 0) guard->openUntil = now + options->openTimeoutNanos;
            if (network) guard->maxPlaylistBytes = options->maxPlaylistBytes;
        }
        raw->interrupt_callback.callback = &guardCallback;
        raw->interrupt_callback.opaque = guard;
    }
    AVDictionary* dict = nullptr;
    if (network) {
        av_dict_set(&dict, "tls_verify", "1", 0);
        if (options->ioTimeoutNanos > 0) av_dict_set_int(&dict, "rw_timeout", options->ioTimeoutNanos / 1000, 0);
        // The HLS demuxer's persistent connections send the next request through the context of
        // the last one, past the opener that counts what each answer brings.
        if (options->maxPlaylistBytes > 0) av_dict_set(&dict, "http_persistent", "0", 0);
        if (defaultIO().open && defaultIO().close) {
            raw->io_open = &guardedIOOpen;
            raw->io_close2 = &guardedIOClose;
        }
    }
    // Why a context that stopped at a limit failed, in the words of the limit.
    const auto failure = [&](int rc) {
        if (guard && guard->why == InputProblem::playlistTooLarge) return HTTPClient::tooLargeText(guard->maxPlaylistBytes);
        return errorText(rc);
    };
    const AVInputFormat* format = nullptr;
    if (options && options->format) {
        format = av_find_input_format(options->format);
        av_dict_set(&dict, "format_whitelist", options->format, 0);
    }
    if (options && options->probeBytes > 0) av_dict_set_int(&dict, "probesize", options->probeBytes, 0);
    if (options && options->analyzeMicroseconds > 0) av_dict_set_int(&dict, "analyzeduration", options->analyzeMicroseconds, 0);
    int rc = avformat_open_input(&raw, path.c_str(), format, dict ? &dict : nullptr);  // frees `raw` on failure
    av_dict_free(&dict);
    if (rc < 0) {
        if (timedOut) *timedOut = guard && guard->at > 0 && HostTime::now() >= guard->at;
        if (error) *error = failure(rc);
        release(guard);
        return nullptr;
    }
    InputContext ctx(raw);
    rc = !options || options->streamInfo ? avformat_find_stream_info(ctx.get(), nullptr) : 0;
    if (rc >= 0 && guard && guard->abandoned) rc = AVERROR_EXIT;  // stopped at a limit, whatever it read before
    if (rc < 0) {
        if (timedOut) *timedOut = deadlinePassed(ctx.get());
        if (error) *error = failure(rc);
        return nullptr;
    }
    if (guard) guard->openUntil = 0;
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
