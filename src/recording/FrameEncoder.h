#pragma once
// The real-time compressor of a recording: turns captured pictures into intra-coded samples on
// a compression session, never blocking the capture path. At most 8 pictures are inside the
// session; more are dropped and counted. A session that stops working (a run of failures, an
// invalid session, a stall) is replaced by a fresh one, and the owner learns how many pictures
// were lost.
//
// Every picture given to `encode` is counted exactly once: it comes out to the sample
// listeners (`encodedCount`), is refused because the session is full (`droppedCount`), or is
// lost (`failedCount`: the session failed it or produced nothing, it was inside a session when
// that was replaced, or no session could take it). Once `flush` has returned on the feeding
// thread, encoded + dropped + failed equals the pictures given.
//
// Listeners are connected with `connect…` and called with no lock of the encoder held. Never
// destroy an encoder from inside one of its listeners: it waits for the session's thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Connection.h"
#include "base/EncodedSample.h"
#include "base/FormatDescription.h"
#include "base/HostTime.h"
#include "capture/CaptureFormat.h"
#include "capture/RecordingCodec.h"
#include "capture/TimedFrame.h"
#include "recording/CompressionSession.h"

namespace velmorant {

/// The failure and timing state of an encoder, read in one piece. Times are host-clock
/// nanoseconds.
struct FrameEncoderCounters {
    int64_t encodedCount = 0;
    int64_t droppedCount = 0;
    int64_t failedCount = 0;
    int64_t generation = 0;
    int64_t consecutiveFailures = 0;
    int64_t firstFailureAt = 0;
    int32_t lastFailureStatus = 0;
    bool sessionIsInvalid = false;
    int64_t lastCallbackAt = 0;
    /// Absent until the first restart.
    std::optional<int64_t> lastRestartAt;
    int64_t lostSinceRestart = 0;
    int64_t restartCount = 0;
};

class FrameEncoder {
public:
    static constexpr int64_t maxPending = 8;
    /// Failures in a row, over at least `failureRunNanos`, that make the next picture restart.
    static constexpr int64_t failureRunLength = 15;
    static constexpr int64_t failureRunNanos = 500'000'000;
    /// A full session without output for this long counts as stalled.
    static constexpr int64_t stallNanos = 2'000'000'000;
    /// Least time between two restarts.
    static constexpr int64_t restartSpacingNanos = 2'000'000'000;

    /// Makes the first session on recordingCompressionBackend(). Throws CaptureError (startFailed) when
    /// it cannot be made.
    FrameEncoder(CaptureFormat format, RecordingCodec codec);
    /// The same on a given backend and clock (tests inject both).
    FrameEncoder(CaptureFormat format, RecordingCodec codec, std::shared_ptr<CompressionBackend> backend,
                 HostClock& clock = HostClock::system());
    /// Finishes the session and ends every connection; late outputs of replaced sessions are
    /// ignored from then on.
    ~FrameEncoder();
    FrameEncoder(const FrameEncoder&) = delete;
    FrameEncoder& operator=(const FrameEncoder&) = delete;

    const CaptureFormat& format() const { return format_; }
    RecordingCodec codec() const { return codec_; }

    /// Compresses the frame's picture as frame `frameIndex`; returns at once. The picture must
    /// have the encoder's format. Called from one feeding thread at a time.
    void encode(const TimedFrame& frame);
    /// Returns once every picture inside the session has come out to the sample listeners.
    void flush();
    /// Flushes, then ends the session; later `encode` calls only count their picture as lost.
    /// A replaced session's late outputs never reach the listeners: its pictures were counted
    /// as lost when it was replaced.
    void finish();

    /// Each compressed sample with its frame index; called on the session's thread.
    [[nodiscard]] Connection connectEncodedSample(
        std::function<void(const EncodedSample& sample, int64_t frameIndex)> listener);
    /// After a successful restart, on the feeding thread: pictures lost, the last failure status.
    [[nodiscard]] Connection connectRestart(std::function<void(int64_t lost, int32_t status)> listener);
    /// A restart could not make a new session, on the feeding thread; the text is for the operator.
    [[nodiscard]] Connection connectFailure(std::function<void(const std::string& message)> listener);

    int64_t encodedCount() const;
    int64_t droppedCount() const;
    int64_t failedCount() const;
    int64_t restartCount() const;
    FrameEncoderCounters counters() const;
    /// Pictures inside the session whose output has not come back.
    int64_t queueDepth() const;
    bool isHardwareAccelerated() const { return isHardwareAccelerated_.load(); }

    /// The settings a new session gets, in the order they are set.
    static std::vector<std::pair<SessionProperty, SessionPropertyValue>> sessionProperties(const CaptureFormat& format,
                                                                                          RecordingCodec codec);

    /// The colour tags pictures of a colour space are described with (FFmpeg's names).
    struct ColorTags {
        const char* primaries;
        const char* transfer;
        const char* matrix;
    };
    static ColorTags colorTags(VideoColorspace colorspace);
    /// `description` (null stays null) with the colour tags and field order of pictures in
    /// `format`, as the sessions describe their own: for a movie track that may also hold
    /// pictures coded elsewhere whose description says nothing of them.
    static VideoFormatDescription describedAs(const VideoFormatDescription& description, const CaptureFormat& format);

private:
    /// A prepared session of `generation`, its output connected.
    std::unique_ptr<CompressionSession> makeSession(int64_t generation);
    /// Replaces a session that stopped working; runs at the start of every `encode`.
    void restartCheck();
    /// One report of the session of `generation` (the current one or a replaced one).
    void handleOutput(int64_t generation, const CompressionOutput& output);
    void takeBackPending();
    void recordFailure(int32_t status, int64_t frameIndex);

    CaptureFormat format_;
    RecordingCodec codec_;
    std::shared_ptr<CompressionBackend> backend_;
    HostClock& clock_;
    std::atomic<bool> isHardwareAccelerated_{false};
    bool finished_ = false;

    // Lock order: `statsLock_`, then `pendingLock_`.
    mutable std::mutex pendingLock_;
    int64_t pending_ = 0;
    mutable std::mutex statsLock_;
    FrameEncoderCounters stats_;

    Signal<const EncodedSample&, int64_t> encodedSample_;
    Signal<int64_t, int32_t> restarted_;
    Signal<const std::string&> failed_;

    std::unique_ptr<CompressionSession> session_;
    /// The outputs of the current session and of replaced ones whose workers may still report.
    std::vector<Connection> sessionOutputs_;
};

}  // namespace velmorant
