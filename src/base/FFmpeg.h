#pragma once
// Small RAII owners and helpers around the FFmpeg C API, shared by every module that reads,
// writes, encodes or decodes media.
#include <atomic>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "base/MediaTime.h"

namespace velmorant::ffmpeg {

struct InputContextDeleter {
    void operator()(AVFormatContext* c) const;
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

using InputContext = std::unique_ptr<AVFormatContext, InputContextDeleter>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
using Sws = std::unique_ptr<SwsContext, SwsDeleter>;

inline Frame makeFrame() { return Frame(av_frame_alloc()); }
inline Packet makePacket() { return Packet(av_packet_alloc()); }

/// FFmpeg's text for an error code.
std::string errorText(int code);

/// Opens a file (or URL) for demuxing and reads its stream information; null on failure, with
/// the reason in `error` when given. With `timeoutNanos` > 0 every blocking step of this
/// context (open, probing and later reads) is abandoned once that much time has passed since
/// the open began; `timedOut` then reports it. FFmpeg's own console logging is kept quiet.
InputContext openInput(const std::string& path, std::string* error = nullptr, int64_t timeoutNanos = 0,
                       bool* timedOut = nullptr);

/// Why an input was abandoned by its own limits.
enum class InputProblem {
    none,
    /// An answer that is a playlist ran past `InputOptions::maxPlaylistBytes`.
    playlistTooLarge,
    /// The opening took longer than `InputOptions::openTimeoutNanos`.
    openTimedOut,
};

/// How a network address (or a file) is opened by `openInput(path, options, error)`.
struct InputOptions {
    /// Every blocking step is abandoned once this is set (checked by FFmpeg's interrupt
    /// callback, so a read waiting on a silent server ends within FFmpeg's polling interval).
    std::shared_ptr<const std::atomic<bool>> cancelled;
    /// A network read or write that gets nothing for this long fails (0: FFmpeg's default).
    int64_t ioTimeoutNanos = 0;
    /// An answer that begins as a playlist ("#EXTM3U"), the address itself or one a demuxer
    /// opens from it (variant playlists, every reload), may be at most this long (0: any
    /// length). One that runs past it ends the input: the read fails, so does every later
    /// step, and `problem` says why. Other answers (media, segments) are not limited.
    size_t maxPlaylistBytes = 0;
    /// The opening, up to the stream information, is abandoned after this long (0: no limit);
    /// later reads are not limited by it.
    int64_t openTimeoutNanos = 0;
    /// Where the reason is told when a limit above ended the input (at the opening or during
    /// later reads); the caller keeps it and reads it.
    std::shared_ptr<std::atomic<InputProblem>> problem;
    /// Every step, the later reads included, is abandoned once this much time has passed since
    /// the opening began (0: no limit), as `timeoutNanos` of the plain `openInput`.
    int64_t deadlineNanos = 0;
    /// The only demuxer tried (FFmpeg's name, e.g. "mov"; null: any, found by probing).
    const char* format = nullptr;
    /// FFmpeg's "probesize" and "analyzeduration" for the stream information (0: its defaults).
    int64_t probeBytes = 0;
    int64_t analyzeMicroseconds = 0;
    /// Whether the stream information is read after the header (false: the header alone).
    bool streamInfo = true;
};
/// Opens `path` as `openInput` does. For http and https addresses the peer's certificate is
/// checked against the system's trust store (FFmpeg checks none unless asked), for the
/// address itself and for every address a demuxer opens from it (playlists, segments).
InputContext openInput(const std::string& path, const InputOptions& options, std::string* error = nullptr);
/// True for an http:// or https:// address (any case).
bool isNetworkAddress(const std::string& path);
/// True when the context was opened with a deadline that has passed.
bool deadlinePassed(const AVFormatContext* context);

/// The time of `ts` in `timeBase` as a MediaTime (invalid for AV_NOPTS_VALUE).
MediaTime toMediaTime(int64_t ts, AVRational timeBase);

/// The process's VAAPI device, opened once; null when the machine has none. Encoders use the
/// VAAPI ones where this exists and the software ones elsewhere.
AVBufferRef* vaapiDevice();
/// Makes `c` take VAAPI surfaces of its size holding NV12 pictures; 0 or FFmpeg's error.
int attachVaapiFrames(AVCodecContext* c);

/// Lowers FFmpeg's console log level to errors only (once per process).
void quietLogging();

}  // namespace velmorant::ffmpeg
