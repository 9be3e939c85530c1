#include "recording/FrameEncoder.h"

#include <algorithm>
#include <mutex>

#include <fmt/format.h>

#include "capture/CaptureError.h"
#include "diagnostics/AppLog.h"
#include "recording/FfmpegCompressionBackend.h"

namespace velmorant {

/// The state that output handlers reach, possibly after the encoder is gone (they hold it
/// weakly). Lock order: `statsLock`, then `pendingLock`; `callbackLock` is taken alone.
struct FrameEncoder::Core {
    explicit Core(HostClock& clock) : clock(clock) {}

    HostClock& clock;
    mutable std::mutex pendingLock;
    int64_t pending = 0;
    mutable std::mutex statsLock;
    FrameEncoderCounters stats;
    // Held while a sample is handed on, so that destroying the encoder waits for it.
    std::mutex callbackLock;
    FrameEncoder* owner = nullptr;

    void takeBackPending() {
        std::lock_guard p(pendingLock);
        pending = std::max<int64_t>(pending - 1, 0);
    }

    void recordFailure(int32_t status, int64_t frameIndex) {
        bool first;
        {
            std::lock_guard s(statsLock);
            ++stats.failedCount;
            ++stats.lostSinceRestart;
            first = stats.consecutiveFailures == 0;
            if (first) stats.firstFailureAt = clock.now();
            ++stats.consecutiveFailures;
            stats.lastFailureStatus = status;
            if (status == EncoderStatus::invalidSession) stats.sessionIsInvalid = true;
        }
        if (first)
            AppLog::shared().warning(LogCategory::recording,
                                     [&] { return fmt::format("Encode failed for frame {}: {}", frameIndex, status); });
    }

    void handleOutput(int64_t generation, int64_t frameIndex, CompressionOutput output) {
        bool current;
        {
            std::lock_guard s(statsLock);
            current = generation == stats.generation;
            if (current) stats.lastCallbackAt = clock.now();
        }
        if (current) {
            takeBackPending();
            if (output.status != EncoderStatus::ok) {
                recordFailure(output.status, frameIndex);
                return;
            }
        } else if (output.status != EncoderStatus::ok) {
            return;  // a replaced session's failure changes nothing
        }
        if (!output.sample || output.frameDropped) {
            std::lock_guard s(statsLock);
            ++stats.failedCount;
            return;
        }
        {
            std::lock_guard s(statsLock);
            ++stats.encodedCount;
            if (generation == stats.generation) {
                stats.consecutiveFailures = 0;
                stats.lostSinceRestart = 0;
            }
        }
        std::lock_guard c(callbackLock);
        if (owner && owner->onEncodedSample) owner->onEncodedSample(*output.sample, frameIndex);
    }
};

namespace {
CaptureError sessionFailed(int32_t status, RecordingCodec codec) {
    return CaptureError::startFailed(fmt::format("Video encoder creation failed ({}) for {}", status, label(codec)));
}
}  // namespace

FrameEncoder::FrameEncoder(CaptureFormat format, RecordingCodec codec)
    : FrameEncoder(std::move(format), codec, FfmpegCompressionBackend::shared()) {}

FrameEncoder::FrameEncoder(CaptureFormat format, RecordingCodec codec, std::shared_ptr<CompressionBackend> backend,
                           HostClock& clock)
    : format_(std::move(format)),
      codec_(codec),
      backend_(std::move(backend)),
      clock_(clock),
      core_(std::make_shared<Core>(clock)) {
    core_->owner = this;
    core_->stats.lastCallbackAt = clock_.now();
    session_ = makeSession();
    isHardwareAccelerated_ = session_->usesHardwareEncoder();
    AppLog::shared().info(LogCategory::recording, [&] {
        return fmt::format("Encoder ready: {} {}, hardware={}", label(codec_), format_.description(),
                           isHardwareAccelerated_.load() ? "true" : "false");
    });
}

FrameEncoder::~FrameEncoder() {
    finish();
    std::lock_guard c(core_->callbackLock);
    core_->owner = nullptr;
}

std::vector<std::pair<SessionProperty, SessionPropertyValue>> FrameEncoder::sessionProperties(
    const CaptureFormat& format, RecordingCodec codec) {
    std::vector<std::pair<SessionProperty, SessionPropertyValue>> p;
    p.emplace_back(SessionProperty::realTime, true);
    p.emplace_back(SessionProperty::allowFrameReordering, false);
    p.emplace_back(SessionProperty::expectedFrameRate,
                   double(format.frameRate.timescale) / double(format.frameRate.duration));
    if (!isProRes(codec)) {  // ProRes is intra-only with a fixed data rate per profile
        p.emplace_back(SessionProperty::maxKeyFrameInterval, int64_t(1));
        p.emplace_back(SessionProperty::allowTemporalCompression, false);
        p.emplace_back(SessionProperty::averageBitRate, targetBitrate(codec, format));
        p.emplace_back(SessionProperty::profileLevel,
                       std::string(codec == RecordingCodec::hevcIntra ? "main" : "high"));
    }
    if (isInterlaced(format.scanMode)) {
        p.emplace_back(SessionProperty::fieldCount, int64_t(2));
        p.emplace_back(SessionProperty::fieldDetail, std::string(format.scanMode == ScanMode::interlacedUpperFieldFirst
                                                                     ? "topFirst"
                                                                     : "bottomFirst"));
    }
    const char* primaries = "bt709";
    const char* transfer = "bt709";
    const char* matrix = "bt709";
    if (format.colorspace == VideoColorspace::rec601) {
        primaries = "smpte170m";  // SMPTE C
        matrix = "smpte170m";     // ITU-R BT.601
    } else if (format.colorspace == VideoColorspace::rec2020) {
        primaries = "bt2020";
        transfer = "bt2020-10";
        matrix = "bt2020nc";
    }
    p.emplace_back(SessionProperty::colorPrimaries, std::string(primaries));
    p.emplace_back(SessionProperty::transferFunction, std::string(transfer));
    p.emplace_back(SessionProperty::yCbCrMatrix, std::string(matrix));
    return p;
}

std::unique_ptr<CompressionSession> FrameEncoder::makeSession() {
    int32_t status = EncoderStatus::ok;
    auto session = backend_->makeSession(format_, codec_, status);
    if (!session) throw sessionFailed(status != EncoderStatus::ok ? status : EncoderStatus::invalidSession, codec_);
    for (const auto& [key, value] : sessionProperties(format_, codec_)) {
        int32_t rc = session->setProperty(key, value);
        if (rc != EncoderStatus::ok && rc != EncoderStatus::propertyNotSupported)
            AppLog::shared().debug(LogCategory::recording, [key = key, rc] {
                return fmt::format("Video encoder property {} \u2192 {}", toString(key), rc);
            });
    }
    // Unlike a refused property, an encoder that will not open is no session at all.
    status = session->prepareToEncodeFrames();
    if (status != EncoderStatus::ok) throw sessionFailed(status, codec_);
    return session;
}

void FrameEncoder::encode(const TimedFrame& frame) {
    if (finished_) return;
    restartCheck();
    if (!session_) return;
    int64_t generation;
    {
        std::lock_guard s(core_->statsLock);
        generation = core_->stats.generation;
    }
    {
        std::unique_lock p(core_->pendingLock);
        if (core_->pending + 1 > maxPending) {
            p.unlock();
            std::lock_guard s(core_->statsLock);
            ++core_->stats.droppedCount;
            ++core_->stats.lostSinceRestart;
            return;
        }
        ++core_->pending;
    }
    // Timing from the encoder's own format, not from the picture's capture times.
    const int64_t frameIndex = frame.frameIndex;
    std::weak_ptr<Core> weak = core_;
    int32_t status = session_->encodeFrame(
        frame.frame.pixelBuffer, format_.frameRate.time(frameIndex), format_.frameRate.frameDurationTime(),
        [weak, generation, frameIndex](CompressionOutput output) {
            if (auto core = weak.lock()) core->handleOutput(generation, frameIndex, std::move(output));
        });
    if (status != EncoderStatus::ok) {
        core_->takeBackPending();
        core_->recordFailure(status, frameIndex);
    }
}

void FrameEncoder::restartCheck() {
    const int64_t now = clock_.now();
    int64_t lost;
    int32_t status;
    {
        std::lock_guard s(core_->statsLock);
        FrameEncoderCounters& st = core_->stats;
        bool failing = st.consecutiveFailures >= failureRunLength && now - st.firstFailureAt >= failureRunNanos;
        bool stalled;
        {
            std::lock_guard p(core_->pendingLock);
            stalled = core_->pending >= maxPending && now - st.lastCallbackAt >= stallNanos;
        }
        bool spaced = !st.lastRestartAt || now - *st.lastRestartAt >= restartSpacingNanos;
        if (!(failing || st.sessionIsInvalid || stalled) || !spaced) return;
        ++st.generation;
        lost = st.lostSinceRestart;
        status = st.lastFailureStatus;
        st.consecutiveFailures = 0;
        st.sessionIsInvalid = false;
        st.lostSinceRestart = 0;
        st.lastRestartAt = now;
        st.lastCallbackAt = now;
    }
    if (session_) {
        session_->invalidate();
        session_.reset();
    }
    {
        std::lock_guard p(core_->pendingLock);
        core_->pending = 0;
    }
    try {
        session_ = makeSession();
    } catch (const CaptureError& error) {
        std::string description = error.what();
        AppLog::shared().error(LogCategory::recording, [&] {
            return fmt::format("Recording encoder stopped working (error {}) and could not be started again: {}",
                               status, description);
        });
        if (onFailure) onFailure("The recording encoder stopped working and could not be started again: " + description);
        return;
    }
    isHardwareAccelerated_ = session_->usesHardwareEncoder();
    {
        std::lock_guard s(core_->statsLock);
        ++core_->stats.restartCount;
    }
    AppLog::shared().error(LogCategory::recording, [&] {
        return fmt::format(
            "Recording encoder stopped working (error {}) and was started again; {} pictures were not recorded", status,
            lost);
    });
    if (onRestart) onRestart(lost, status);
}

void FrameEncoder::flush() {
    if (session_) session_->completeFrames();
}

void FrameEncoder::finish() {
    // A finished encoder stays finished: without this a failure run or an invalid status still
    // on record would make the next `encode` start a new session.
    finished_ = true;
    if (!session_) return;
    session_->completeFrames();
    session_->invalidate();
    session_.reset();
}

int64_t FrameEncoder::encodedCount() const {
    std::lock_guard s(core_->statsLock);
    return core_->stats.encodedCount;
}

int64_t FrameEncoder::droppedCount() const {
    std::lock_guard s(core_->statsLock);
    return core_->stats.droppedCount;
}

int64_t FrameEncoder::failedCount() const {
    std::lock_guard s(core_->statsLock);
    return core_->stats.failedCount;
}

int64_t FrameEncoder::restartCount() const {
    std::lock_guard s(core_->statsLock);
    return core_->stats.restartCount;
}

FrameEncoderCounters FrameEncoder::counters() const {
    std::lock_guard s(core_->statsLock);
    return core_->stats;
}

int64_t FrameEncoder::queueDepth() const {
    std::lock_guard p(core_->pendingLock);
    return core_->pending;
}

}  // namespace velmorant
