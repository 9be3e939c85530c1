/*
 * Feeds pictures to an H.264 session, publishes the packets that come back and replaces a session
 * that fails or goes silent. encode() first checks whether a restart is due, then reserves a
 * pending slot, converts the picture and submits it; didOutput() frees the slot and emits the
 * packet. A generation number ties each output to its session. lock_ guards the counters, the
 * keyframe request and the failure record, pendingLock_ the slot count; where both are held, lock_
 * is taken first.
 */
#include "streaming/StreamVideoEncoder.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/HostTime.h"
#include "capture/CaptureError.h"
#include "diagnostics/AppLog.h"
#include "streaming/FfmpegStreamEncoderBackend.h"
#include "streaming/StreamPreset.h"

namespace velmorant {

namespace {

constexpr int64_t maximumVideoBitrate = 4'294'967'295;

[[noreturn]] void refuse(const std::string& what) { throw CaptureError::startFailed(what + " is not usable"); }

/// The settings, or a start failure naming the first value an encoder cannot take.
StreamVideoSettings checkedSettings(int64_t width, int64_t height, FrameRate rate, int64_t bitrate,
                                    double keyframeIntervalSeconds) {
    // NV12 stores colour at half the width and height, so odd sizes are refused. The checks run on
    // the 64-bit values, before the narrowing to int below.
    if (width <= 0 || width % 2 != 0 || width > std::numeric_limits<int32_t>::max())
        refuse(fmt::format("picture width {}", width));
    if (height <= 0 || height % 2 != 0 || height > std::numeric_limits<int32_t>::max())
        refuse(fmt::format("picture height {}", height));
    if (rate.duration <= 0 || rate.timescale <= 0)
        refuse(fmt::format("frame rate {}/{}", rate.timescale, rate.duration));
    if (bitrate <= 0 || bitrate > maximumVideoBitrate) refuse(fmt::format("video bit rate {}", bitrate));
    const double frames = rate.fps() * keyframeIntervalSeconds;
    // Written as a negation so that a NaN product is refused as well. The upper bound lets
    // keyframeIntervalFrames() convert to int without overflow.
    if (!std::isfinite(keyframeIntervalSeconds) || !(frames >= 1) || frames > std::numeric_limits<int32_t>::max())
        refuse(fmt::format("keyframe interval {} s", keyframeIntervalSeconds));
    return StreamVideoSettings{int(width), int(height), rate, bitrate, keyframeIntervalSeconds};
}

}  // namespace

int StreamVideoSettings::keyframeIntervalFrames() const {
    // Rounding down keeps keyframes from coming later than the interval: 2 s at 29.97 pictures a
    // second is 59.94, so 59.
    return int(std::floor(frameRate.fps() * keyframeIntervalSeconds));
}

std::shared_ptr<StreamVideoEncoder> StreamVideoEncoder::create(int64_t width, int64_t height, FrameRate frameRate,
                                                               int64_t bitrate, double keyframeIntervalSeconds,
                                                               bool hardware, Dependencies dependencies) {
    auto settings = checkedSettings(width, height, frameRate, bitrate, keyframeIntervalSeconds);
    // The constructor is private, which rules out make_shared. The object must be owned by a
    // shared_ptr, because encode() relies on weak_from_this().
    return std::shared_ptr<StreamVideoEncoder>(new StreamVideoEncoder(settings, hardware, std::move(dependencies)));
}

StreamVideoEncoder::StreamVideoEncoder(StreamVideoSettings settings, bool hardware, Dependencies dependencies)
    : settings_(settings), prefersHardware_(hardware), backend_(std::move(dependencies.backend)),
      clock_(std::move(dependencies.clock)), direct_(settings_.width, settings_.height, VideoColorspace::rec709) {
    if (!backend_) backend_ = FfmpegStreamEncoderBackend::shared();
    if (!clock_) clock_ = [] { return HostTime::toSeconds(HostTime::now()); };
    // Needs backend_ already filled in. A failure here leaves through create(), so the caller
    // never receives an encoder without a session.
    session_ = makeSession(prefersHardware_);  // throws
    {
        std::lock_guard lock(lock_);
        // Starts the stall timer at creation; left at 0, the first full queue would look like a
        // stall as long as the clock's whole reading.
        lastCallbackAt_ = clock_();
    }
    if (dependencies.makeTransfer) {
        transfer_ = dependencies.makeTransfer(settings_.width, settings_.height);
    } else {
        transfer_ = std::make_unique<LetterboxTransfer>(PixelFormat::nv12, settings_.width, settings_.height,
                                                        LetterboxTransfer::Matrix::bt709);
    }
    // An unusable converter does not stop the encoder: pictures that need no letterboxing still go
    // through, and encode() drops the rest.
    if (transfer_ && !transfer_->isValid()) transfer_.reset();
    AppLog::shared().info(LogCategory::app, [&] {
        return fmt::format("Stream encoder: H.264 {}x{} @ {}, {} kbps, hardware={}", settings_.width, settings_.height,
                           streamFrameRateText(settings_.frameRate), settings_.bitrate / 1000,
                           isHardwareAccelerated() ? "true" : "false");
    });
}

StreamVideoEncoder::~StreamVideoEncoder() {
    // The session is empty after a restart that failed.
    if (session_) session_->invalidate();
    packetSignal_.disconnectAll();
    troubleSignal_.disconnectAll();
}

Connection StreamVideoEncoder::connectPacket(std::function<void(const EncodedVideoPacket&)> listener) {
    return packetSignal_.connect(std::move(listener));
}

Connection StreamVideoEncoder::connectTrouble(std::function<void(const std::string&, bool)> listener) {
    return troubleSignal_.connect(std::move(listener));
}

bool StreamVideoEncoder::isHardwareAccelerated() const {
    std::lock_guard lock(lock_);
    return isHardwareAccelerated_;
}

int64_t StreamVideoEncoder::encodedCount() const {
    std::lock_guard lock(lock_);
    return encodedCount_;
}

int64_t StreamVideoEncoder::droppedCount() const {
    std::lock_guard lock(lock_);
    return droppedCount_;
}

int StreamVideoEncoder::pending() const {
    std::lock_guard lock(pendingLock_);
    return pending_;
}

void StreamVideoEncoder::lowerPending() {
    std::lock_guard lock(pendingLock_);
    // An output can pass the generation check just before a restart zeroes the count; the floor
    // keeps it from reaching -1.
    if (pending_ > 0) --pending_;
}

std::unique_ptr<EncoderSession> StreamVideoEncoder::makeSession(bool hardware) {
    int32_t status = 0;
    auto session = backend_->makeSession(settings_, hardware, status);
    if (!session) throw CaptureError::startFailed(fmt::format("H.264 encoder unavailable ({})", status));
    std::lock_guard lock(lock_);
    // Records what the session reports, which may differ from the kind asked for.
    isHardwareAccelerated_ = session->isHardwareAccelerated();
    return session;
}

void StreamVideoEncoder::encode(const PixelBufferRef& picture, double ptsMs) {
    // Must come before the slot check: with all slots taken by a silent session, encode() would
    // return early each time and never reach the restart.
    restartIfNeeded();
    if (!session_ || !picture) return;
    int64_t generation;
    {
        std::lock_guard lock(lock_);
        // Only restartIfNeeded() changes the generation, and it runs on this same queue, so the
        // number read here belongs to the session used below.
        generation = generation_;
    }
    bool full;
    {
        std::lock_guard lock(pendingLock_);
        full = pending_ >= maximumInFlight;
        // The slot is taken before conversion, so each later exit that submits nothing has to give
        // it back.
        if (!full) ++pending_;
    }
    if (full) {
        std::lock_guard lock(lock_);
        ++droppedCount_;
        return;
    }

    PixelBufferRef input = picture;
    // A picture that is already NV12 at the stream's size and fits neither branch is submitted
    // unchanged.
    if (direct_.takes(*picture)) {
        input = direct_.transfer(*picture);
    } else if (picture->width() != settings_.width || picture->height() != settings_.height ||
               picture->format() != PixelFormat::nv12) {
        if (!transfer_) {
            // Without a converter nothing reaches the stream: say so once, and count every picture.
            lowerPending();
            {
                std::lock_guard lock(lock_);
                ++droppedCount_;
            }
            if (!warnedNoTransfer_) {
                warnedNoTransfer_ = true;
                AppLog::shared().warning(LogCategory::app, [&] {
                    return fmt::format("Stream encoder cannot convert {}x{} pictures; they are dropped",
                                       picture->width(), picture->height());
                });
            }
            return;
        }
        input = transfer_->transfer(*picture);
    }
    if (!input) {
        lowerPending();
        std::lock_guard lock(lock_);
        ++droppedCount_;
        return;
    }

    bool forceKey;
    {
        std::lock_guard lock(lock_);
        // Read and cleared in one step, so a request forces one picture. It happens after
        // conversion, so a picture dropped earlier leaves the request for the next one.
        forceKey = forceKey_;
        forceKey_ = false;
    }
    // Milliseconds to whole microseconds, rounded down: 33.3667 ms becomes 33366.
    const auto pts = int64_t(std::floor(ptsMs * 1000.0));
    // A weak reference, since the session is owned by this object and a strong one in its callback
    // could keep both alive.
    std::weak_ptr<StreamVideoEncoder> weak = weak_from_this();
    const int32_t status = session_->submit(input, pts, forceKey, [weak, generation](const EncoderOutput& output) {
        if (auto self = weak.lock()) self->didOutput(generation, output);
    });
    if (status != 0) {
        lowerPending();
        noteFailure(status);
    }
}

void StreamVideoEncoder::didOutput(int64_t generation, const EncoderOutput& output) {
    {
        std::lock_guard lock(lock_);
        // Leaving before the lines below matters: late output must neither refresh the new
        // session's stall timer nor free one of its slots.
        if (generation != generation_) return;  // from a session that was replaced
        lastCallbackAt_ = clock_();
    }
    lowerPending();
    if (output.status != 0) {
        noteFailure(output.status);
        return;
    }
    // A picture the session left out counts as dropped but not as a failure, so it does not move
    // the encoder towards a restart.
    if (output.dropped || !output.sample || output.sample->data.empty()) {
        std::lock_guard lock(lock_);
        ++droppedCount_;
        return;
    }
    const EncoderSample& sample = *output.sample;
    const bool isKeyframe = !sample.notSync;
    EncodedVideoPacket packet;
    {
        std::lock_guard lock(lock_);
        consecutiveFailures_ = 0;
        // The record is refreshed at keyframes, or at any picture while none is held. An empty one
        // clears it, and that keyframe then goes out without a record.
        if (isKeyframe || !avcC_) {
            if (sample.avcC.empty())
                avcC_.reset();
            else
                avcC_ = sample.avcC;
        }
        if (isKeyframe) packet.avcC = avcC_;
        ++encodedCount_;
    }
    packet.data = sample.data;
    packet.ptsMs = sample.ptsSeconds * 1000.0;
    packet.dtsMs = packet.ptsMs;
    packet.isKeyframe = isKeyframe;
    // Emitted with no lock held, so a listener may call requestKeyframe() or read the counters
    // without deadlock.
    packetSignal_.emit(packet);
}

void StreamVideoEncoder::noteFailure(int32_t status) {
    std::lock_guard lock(lock_);
    ++droppedCount_;
    // Marks the start of a run; a successful packet sets the count back to 0.
    if (consecutiveFailures_ == 0) firstFailureAt_ = clock_();
    ++consecutiveFailures_;
    lastFailureStatus_ = status;
    if (status == EncoderSession::invalidSessionStatus) sessionIsInvalid_ = true;
}

void StreamVideoEncoder::restartIfNeeded() {
    if (!session_) return;
    int failures;
    int32_t status;
    bool stalledOnly;
    {
        std::lock_guard lock(lock_);
        const double now = clock_();
        // Both limits must be met: at 60 pictures a second 15 failures take about 0.25 s, so the
        // 0.75 s decides; at 10 a second the count does.
        const bool failing =
            consecutiveFailures_ >= restartFailureCount && now - firstFailureAt_ >= restartFailureSeconds;
        // Silence alone is no stall, since a source that sends nothing gets no answers; all 8
        // slots must be taken too.
        const bool stalled = pending() >= maximumInFlight && now - lastCallbackAt_ >= stallSeconds;
        if (!(failing || sessionIsInvalid_ || stalled) || now - lastRestartAt_ < restartSpacingSeconds) return;
        // Raised before the old session is invalidated, so output it delivers while closing is
        // ignored.
        ++generation_;
        failures = consecutiveFailures_;
        status = lastFailureStatus_;
        stalledOnly = stalled && !failing && !sessionIsInvalid_ && failures == 0;
        consecutiveFailures_ = 0;
        sessionIsInvalid_ = false;
        lastRestartAt_ = now;
        lastCallbackAt_ = now;
        forceKey_ = true;
    }
    session_->invalidate();
    session_.reset();
    {
        std::lock_guard lock(pendingLock_);
        // didOutput() ignores the old session's pictures, so their slots would otherwise stay
        // taken for good.
        pending_ = 0;
    }
    const std::string reason =
        stalledOnly ? "stopped answering" : fmt::format("stopped working (error {})", status);
    try {
        // The first replacement asks for the preferred kind again; later ones ask for software.
        session_ = makeSession(restartCount_ == 0 ? prefersHardware_ : false);
        ++restartCount_;
        const bool hardware = isHardwareAccelerated();
        AppLog::shared().error(LogCategory::app, [&] {
            return fmt::format("Stream encoder {} after {} failed pictures; started again (hardware={})", reason,
                               failures, hardware ? "true" : "false");
        });
        troubleSignal_.emit("The stream's video encoder " + reason + " and was started again.", false);
    } catch (const std::exception& e) {
        const auto* capture = dynamic_cast<const CaptureError*>(&e);
        const std::string description = capture ? capture->detail() : std::string(e.what());
        AppLog::shared().error(LogCategory::app, [&] {
            return "Stream encoder " + reason + " and could not be started again: " + description;
        });
        // True tells the owner the encoder is dead: session_ stays empty, so encode() ignores
        // later pictures and no further restart is tried.
        troubleSignal_.emit("The stream's video encoder " + reason + " and could not be started again: " + description,
                            true);
    }
}

void StreamVideoEncoder::requestKeyframe() {
    std::lock_guard g(lock_);
    forceKey_ = true;
}

}  // namespace velmorant
