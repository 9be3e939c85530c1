#pragma once
// Program pictures into H.264 High (no B-frames, BT.709, video range) for a live stream, with
// keyframes at least every interval and on demand. Pictures of the stream's size in v210,
// '2vuy' or BGRA go straight into NV12 in bands on the row workers; pictures of another size
// or layout are letterboxed into NV12 first. The encoder watches its session: a run of
// failures, a session that says it is invalid, or one that stops answering is replaced by a
// new one (software from the second replacement on), the next picture is a keyframe, and the
// owner hears of it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/Connection.h"
#include "base/LetterboxTransfer.h"
#include "streaming/Nv12Transfer.h"
#include "streaming/StreamEncoderBackend.h"

namespace velmorant {

struct EncodedVideoPacket {
    /// NAL units each preceded by a 4-byte big-endian length; no start codes.
    std::vector<uint8_t> data;
    double ptsMs = 0;
    /// Always equal to `ptsMs` (no frame reordering).
    double dtsMs = 0;
    bool isKeyframe = false;
    /// The AVC decoder configuration record; on keyframes only.
    std::optional<std::vector<uint8_t>> avcC;
};

class StreamVideoEncoder : public std::enable_shared_from_this<StreamVideoEncoder> {
public:
    /// Pictures in the session whose output has not come back: x264's frame threads hold up to
    /// three, and a few more may wait behind them on a busy machine.
    static constexpr int maximumInFlight = 8;
    static constexpr int restartFailureCount = 15;
    static constexpr double restartFailureSeconds = 0.75;
    static constexpr double restartSpacingSeconds = 2.0;
    static constexpr double stallSeconds = 2.0;

    struct Dependencies {
        /// Null: the libavcodec backend (h264_vaapi where a VAAPI device works, else libx264).
        std::shared_ptr<EncoderBackend> backend;
        /// Absolute time in seconds; null: the host clock.
        std::function<double()> clock;
        /// Makes the converter of pictures the direct NV12 conversion does not take (another size
        /// or layout); null: the libswscale letterbox into NV12, BT.709.
        std::function<std::unique_ptr<LetterboxTransfer>(int width, int height)> makeTransfer;
    };

    /// Throws CaptureError::startFailed naming an unusable value (a size that is not positive
    /// and even, a rate or bit rate that is not positive or beyond 32 bits, a keyframe interval
    /// under one picture), or "H.264 encoder unavailable (status)" when no session can be made.
    static std::shared_ptr<StreamVideoEncoder> create(int64_t width, int64_t height, FrameRate frameRate,
                                                      int64_t bitrate, double keyframeIntervalSeconds, bool hardware,
                                                      Dependencies dependencies = {});
    ~StreamVideoEncoder();

    /// One Program picture with its time in milliseconds. On the stream's queue only.
    void encode(const PixelBufferRef& picture, double ptsMs);

    /// Makes the next picture a keyframe; any thread.
    void requestKeyframe();

    /// Each compressed picture, on the thread that produced it.
    [[nodiscard]] Connection connectPacket(std::function<void(const EncodedVideoPacket&)> listener);
    /// A restart: the message for the operator, and whether the encoder is now dead.
    [[nodiscard]] Connection connectTrouble(std::function<void(const std::string&, bool)> listener);

    bool isHardwareAccelerated() const;
    int64_t encodedCount() const;
    int64_t droppedCount() const;
    int restartCount() const { return restartCount_; }
    /// Pictures handed to the session whose output has not come back.
    int pending() const;
    const StreamVideoSettings& settings() const { return settings_; }

private:
    StreamVideoEncoder(StreamVideoSettings settings, bool hardware, Dependencies dependencies);
    std::unique_ptr<EncoderSession> makeSession(bool hardware);
    void noteFailure(int32_t status);
    void restartIfNeeded();
    void didOutput(int64_t generation, const EncoderOutput& output);
    void lowerPending();

    const StreamVideoSettings settings_;
    const bool prefersHardware_;
    std::shared_ptr<EncoderBackend> backend_;
    std::function<double()> clock_;

    std::unique_ptr<EncoderSession> session_;  // the stream's queue only
    Nv12Transfer direct_;                          // pictures of the stream's size
    std::unique_ptr<LetterboxTransfer> transfer_;  // the others
    bool warnedNoTransfer_ = false;

    mutable std::mutex pendingLock_;
    int pending_ = 0;

    mutable std::mutex lock_;
    std::optional<std::vector<uint8_t>> avcC_;
    bool isHardwareAccelerated_ = false;
    int64_t encodedCount_ = 0;
    int64_t droppedCount_ = 0;
    bool forceKey_ = false;
    int64_t generation_ = 0;
    int consecutiveFailures_ = 0;
    double firstFailureAt_ = 0;
    int32_t lastFailureStatus_ = 0;
    bool sessionIsInvalid_ = false;
    double lastCallbackAt_ = 0;
    double lastRestartAt_ = 0;
    std::atomic<int> restartCount_{0};

    Signal<const EncodedVideoPacket&> packetSignal_;
    Signal<const std::string&, bool> troubleSignal_;
};

}  // namespace velmorant
