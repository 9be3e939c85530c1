#pragma once
// Turns compressed pictures of a recording into pixel buffers of the series' pixel layout,
// synchronously, with a libavcodec decoder ("session") made on demand and rebuilt when the
// stream's format changes or the session misbehaves.
//
// Decoding starts from the right place for the codec: a key frame, or any picture of an
// intra-only codec, decodes alone; any other picture decodes alone only right after the
// picture before it, and otherwise needs the run of pictures from its key frame
// (`needsPrecedingSamples`, `decode(run)`). All recording codecs are intra-only.
//
// Decoding runs on the caller's thread and returns when libavcodec answers: nothing is left
// behind that a late answer could write into. Owned by one caller and called by one thread at a
// time (its owner hands decodes to a worker thread and waits for them before decoding itself);
// only `lastDecodeMilliseconds` may be read meanwhile.
//
// Status codes are FFmpeg's (AVERROR). How they map onto the session's fate:
// - refused (the decoder would not take the picture: AVERROR(EINVAL), AVERROR(EAGAIN) or
//   AVERROR_EOF from sending it): the session is discarded at once;
// - invalid session or decoder malfunction (AVERROR_BUG, AVERROR_BUG2, AVERROR(ENOMEM),
//   AVERROR_EXTERNAL): the picture fails and the session is discarded at once;
// - any other failure (AVERROR_INVALIDDATA, no picture out, …): the session is kept until the
//   third failure in a row.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/EncodedSample.h"
#include "base/PixelBuffer.h"

namespace velmorant {

class FrameDecoder {
public:
    /// One decoder for one stream format.
    class Session {
    public:
        struct Answer {
            /// Non-zero: the session would not take the picture at all.
            int submitStatus = 0;
            /// Non-zero, or no picture: the picture failed.
            int status = 0;
            PixelBufferRef picture;
            /// Flags of the decoded picture and of the submitted packet, for the failure log.
            uint32_t handlerFlags = 0, submitFlags = 0;
            /// The session dropped its reference pictures (after draining a delayed picture).
            bool forgotReferences = false;
        };
        virtual ~Session() = default;
        /// Decodes every sample of `run` in order and answers with the picture of the last.
        virtual Answer decode(std::span<const EncodedSample> run) = 0;
        virtual bool isHardwareAccelerated() const { return false; }
    };
    /// Makes a session for a stream format producing `output` pictures; null on failure with
    /// the reason in `status`.
    using SessionFactory =
        std::function<std::unique_ptr<Session>(const CodecDescription& format, PixelFormat output, int& status)>;

    /// `sessions` defaults to libavcodec decoders (slice threads only, low delay).
    explicit FrameDecoder(PixelFormat outputPixelFormat, SessionFactory sessions = {});
    ~FrameDecoder();
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;

    /// The picture of one sample, or null.
    PixelBufferRef decode(const EncodedSample& sample);
    /// The picture of the last sample of `run` (a key frame followed by the pictures up to the
    /// one wanted), or null. The others are decoded only as references.
    PixelBufferRef decode(std::span<const EncodedSample> run);
    /// True when `sample` cannot decode alone now: it is not a key frame of a codec with
    /// inter-frame prediction and does not follow the picture decoded last.
    bool needsPrecedingSamples(const EncodedSample& sample) const;

    PixelFormat outputPixelFormat() const { return outputPixelFormat_; }
    /// Wall time of the last decode that got an answer. May be read from any thread.
    double lastDecodeMilliseconds() const { return lastDecodeMilliseconds_.load(std::memory_order_relaxed); }
    bool isHardwareAccelerated() const { return isHardwareAccelerated_; }
    /// Pictures that failed since construction.
    int64_t failureCount() const { return failureCount_; }
    /// Pictures that failed in a row; reset by a good picture and by a rebuild.
    int64_t consecutiveFailures() const { return consecutiveFailures_; }
    /// Sessions discarded since construction.
    int64_t rebuildCount() const { return rebuildCount_; }
    bool hasSession() const { return session_ != nullptr; }

    /// Statuses after which a session is not used again.
    static bool isSessionFatal(int status);
    /// The four-character code as text (most significant byte first) when its bytes are
    /// printable, else its decimal value.
    static std::string fourCCText(uint32_t code);
    /// The libavcodec session factory.
    static std::unique_ptr<Session> makeLibavSession(const CodecDescription& format, PixelFormat output, int& status);

private:
    bool ensureSession(const std::shared_ptr<const CodecDescription>& format);
    void discardSession(const std::string& why);

    PixelFormat outputPixelFormat_;
    SessionFactory sessions_;
    std::unique_ptr<Session> session_;
    std::shared_ptr<const CodecDescription> formatDescription_;
    /// Time of the picture decoded last by the session, while its references are held.
    std::optional<MediaTime> lastDecodedTime_;
    std::atomic<double> lastDecodeMilliseconds_{0};
    bool isHardwareAccelerated_ = false;
    int64_t failureCount_ = 0;
    int64_t consecutiveFailures_ = 0;
    int64_t rebuildCount_ = 0;
};

}  // namespace velmorant
