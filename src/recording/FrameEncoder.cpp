/*
 * Feeds pictures to a compression session and keeps an exact account of what becomes of them.
 * `encode` first lets `restartCheck` replace a session that stopped working, then takes a place in
 * the pending count and hands the picture over; the session reports back through `handleOutput`,
 * which frees the place, updates the counters and emits the sample. The feeding thread and the
 * session's reports share only the counters and the pending count, each under its own lock. Every
 * session carries a generation number, so that reports of a replaced one can be told apart.
 * `finish` must come last, as nothing is compressed after it.
 */
#include "recording/FrameEncoder.h"

#include <algorithm>
#include <mutex>

#include <fmt/format.h>

extern "C" {
#include <libavcodec/codec_par.h>
#include <libavutil/pixdesc.h>
}

#include "capture/CaptureError.h"
#include "diagnostics/AppLog.h"
#include "recording/ProResCompressionBackend.h"

namespace velmorant {

namespace {
CaptureError sessionFailed(int32_t status, RecordingCodec codec) {
    return CaptureError::startFailed(fmt::format("Video encoder creation failed ({}) for {}", status, label(codec)));
}

/// The frame index a picture was given to its session as (the inverse of `FrameRate::time`).
int64_t frameIndexOf(const MediaTime& pts, const FrameRate& rate) {
    // Division by the duration needs both values in the same timescale. At timescale 60000 and
    // duration 1001, a time of 10010 gives frame 10. A rate without a duration yields 0 instead of
    // a division by zero.
    const MediaTime t = pts.timescale == rate.timescale ? pts : pts.convertScale(rate.timescale);
    return rate.duration > 0 ? t.value / rate.duration : 0;
}
}  // namespace

void FrameEncoder::takeBackPending() {
    std::lock_guard p(pendingLock_);
    // A restart zeroes the count on its own, so it is held at zero here: a negative count would
    // let more than `maxPending` pictures into the session.
    pending_ = std::max<int64_t>(pending_ - 1, 0);
}

void FrameEncoder::recordFailure(int32_t status, int64_t frameIndex) {
    bool first;
    {
        std::lock_guard s(statsLock_);
        ++stats_.failedCount;
        ++stats_.lostSinceRestart;
        // Must be read before the increment below. Only the first failure of a run sets the start
        // time, from which `restartCheck` measures how long the run has lasted, and only that one
        // is logged, so a long run does not flood the log.
        first = stats_.consecutiveFailures == 0;
        if (first) stats_.firstFailureAt = clock_.now();
        ++stats_.consecutiveFailures;
        stats_.lastFailureStatus = status;
        if (status == EncoderStatus::invalidSession) stats_.sessionIsInvalid = true;
    }
    if (first)
        AppLog::shared().warning(LogCategory::recording,
                                 [&] { return fmt::format("Encode failed for frame {}: {}", frameIndex, status); });
}

void FrameEncoder::handleOutput(int64_t generation, const CompressionOutput& output) {
    const int64_t frameIndex = frameIndexOf(output.presentationTime, format_.frameRate);
    bool current;
    {
        std::lock_guard s(statsLock_);
        // Compared under the lock that `restartCheck` holds while it raises the generation. Only
        // the current session's reports move `lastCallbackAt`; a replaced one must not make a
        // stalled successor look alive.
        current = generation == stats_.generation;
        if (current) stats_.lastCallbackAt = clock_.now();
    }
    // A replaced session's pictures were counted as lost when it was replaced: a late report of
    // one changes nothing, so that every picture is counted exactly once.
    if (!current) return;
    // The place is given back before the listeners run, so a slow listener does not keep it taken.
    takeBackPending();
    if (output.status != EncoderStatus::ok) {
        recordFailure(output.status, frameIndex);
        return;
    }
    // A report with status ok but no usable picture counts as failed, yet neither extends nor ends
    // a run of failures.
    if (!output.sample || output.frameDropped) {
        std::lock_guard s(statsLock_);
        ++stats_.failedCount;
        return;
    }
    {
        std::lock_guard s(statsLock_);
        ++stats_.encodedCount;
        // One good picture ends the run. It also clears the loss count, so the number a restart
        // reports covers the pictures lost since the last good one or the last restart, whichever
        // came later.
        stats_.consecutiveFailures = 0;
        stats_.lostSinceRestart = 0;
    }
    encodedSample_.emit(*output.sample, frameIndex);
}

FrameEncoder::FrameEncoder(CaptureFormat format, RecordingCodec codec)
    : FrameEncoder(std::move(format), codec, recordingCompressionBackend()) {}

FrameEncoder::FrameEncoder(CaptureFormat format, RecordingCodec codec, std::shared_ptr<CompressionBackend> backend,
                           HostClock& clock)
    : format_(std::move(format)),
      codec_(codec),
      backend_(std::move(backend)),
      clock_(clock) {
    // Starts the stall clock at construction; left at zero, a session that fills up before its
    // first output would count as stalled at once.
    stats_.lastCallbackAt = clock_.now();
    // Generation 0 matches the initial value in `stats_`, so this session's reports are taken as
    // current. A failure here throws out of the constructor.
    session_ = makeSession(0);
    isHardwareAccelerated_ = session_->usesHardwareEncoder();
    AppLog::shared().info(LogCategory::recording, [&] {
        return fmt::format("Encoder ready: {} {}, hardware={}", label(codec_), format_.description(),
                           isHardwareAccelerated_.load() ? "true" : "false");
    });
}

FrameEncoder::~FrameEncoder() {
    // Comes before the connections are dropped, so that pictures still inside the current session
    // reach the sample listeners.
    finish();
    // Workers of replaced sessions may still report: wait for a report under way, then no more.
    sessionOutputs_.clear();
}

Connection FrameEncoder::connectEncodedSample(std::function<void(const EncodedSample&, int64_t)> listener) {
    return encodedSample_.connect(std::move(listener));
}

Connection FrameEncoder::connectRestart(std::function<void(int64_t, int32_t)> listener) {
    return restarted_.connect(std::move(listener));
}

Connection FrameEncoder::connectFailure(std::function<void(const std::string&)> listener) {
    return failed_.connect(std::move(listener));
}

std::vector<std::pair<SessionProperty, SessionPropertyValue>> FrameEncoder::sessionProperties(
    const CaptureFormat& format, RecordingCodec codec) {
    std::vector<std::pair<SessionProperty, SessionPropertyValue>> p;
    p.emplace_back(SessionProperty::realTime, true);
    p.emplace_back(SessionProperty::allowFrameReordering, false);
    // Divided as doubles to keep fractional rates: 60000 / 1001 gives about 59.94.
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
    const ColorTags tags = colorTags(format.colorspace);
    p.emplace_back(SessionProperty::colorPrimaries, std::string(tags.primaries));
    p.emplace_back(SessionProperty::transferFunction, std::string(tags.transfer));
    p.emplace_back(SessionProperty::yCbCrMatrix, std::string(tags.matrix));
    return p;
}

FrameEncoder::ColorTags FrameEncoder::colorTags(VideoColorspace colorspace) {
    switch (colorspace) {
        case VideoColorspace::rec601: return {"smpte170m", "bt709", "smpte170m"};  // SMPTE C, ITU-R BT.601
        case VideoColorspace::rec2020: return {"bt2020", "bt2020-10", "bt2020nc"};
        // Every colour space not named above is tagged as BT.709.
        default: return {"bt709", "bt709", "bt709"};
    }
}

VideoFormatDescription FrameEncoder::describedAs(const VideoFormatDescription& description,
                                                 const CaptureFormat& format) {
    if (!description) return description;
    // The tags go on a copy, so other holders of the given description see no change.
    auto d = std::make_shared<CodecDescription>(*description);
    const ColorTags tags = colorTags(format.colorspace);
    d->colorPrimaries = av_color_primaries_from_name(tags.primaries);
    d->colorTransfer = av_color_transfer_from_name(tags.transfer);
    d->colorMatrix = av_color_space_from_name(tags.matrix);
    d->fieldOrder = !isInterlaced(format.scanMode)                              ? AV_FIELD_PROGRESSIVE
                    : format.scanMode == ScanMode::interlacedLowerFieldFirst ? AV_FIELD_BB
                                                                             : AV_FIELD_TT;
    return d;
}

std::unique_ptr<CompressionSession> FrameEncoder::makeSession(int64_t generation) {
    int32_t status = EncoderStatus::ok;
    auto session = backend_->makeSession(format_, codec_, status);
    // A backend may return no session and still leave the status at ok; `invalidSession` then
    // stands in, so the error never reports success as its cause.
    if (!session) throw sessionFailed(status != EncoderStatus::ok ? status : EncoderStatus::invalidSession, codec_);
    for (const auto& [key, value] : sessionProperties(format_, codec_)) {
        int32_t rc = session->setProperty(key, value);
        // A refused property is not fatal: the session goes on without it. An unsupported one is
        // expected with some encoders and is not even logged.
        if (rc != EncoderStatus::ok && rc != EncoderStatus::propertyNotSupported)
            AppLog::shared().debug(LogCategory::recording, [key = key, rc] {
                return fmt::format("Video encoder property {} \u2192 {}", toString(key), rc);
            });
    }
    // Unlike a refused property, an encoder that will not open is no session at all.
    status = session->prepareToEncodeFrames();
    if (status != EncoderStatus::ok) throw sessionFailed(status, codec_);
    // Connections of sessions whose reports can no longer come (their outputs are gone) go.
    std::erase_if(sessionOutputs_, [](const Connection& c) { return !c.connected(); });
    // Connected before the session is given its first picture, so no output is missed. The
    // generation is captured by value and stays with this session after a restart has raised the
    // one in `stats_`.
    sessionOutputs_.push_back(session->connectOutput(
        [this, generation](const CompressionOutput& output) { handleOutput(generation, output); }));
    return session;
}

void FrameEncoder::encode(const TimedFrame& frame) {
    // The order matters: a finished encoder never reaches `restartCheck`, and `session_` is tested
    // only after it, because the check may replace or remove the session.
    if (finished_ || (restartCheck(), !session_)) {
        // No session takes pictures (finished, or a restart could not make one): lost here.
        std::lock_guard s(statsLock_);
        ++stats_.failedCount;
        ++stats_.lostSinceRestart;
        return;
    }
    {
        std::unique_lock p(pendingLock_);
        // With 8 pictures inside, 8 + 1 exceeds `maxPending` and the ninth is dropped without
        // touching the session. The pending lock is released first, because `statsLock_` must
        // never be taken while holding it.
        if (pending_ + 1 > maxPending) {
            p.unlock();
            std::lock_guard s(statsLock_);
            ++stats_.droppedCount;
            ++stats_.lostSinceRestart;
            return;
        }
        // Counted before the hand-over, because the output may arrive on another thread before
        // `encodeFrame` returns.
        ++pending_;
    }
    // Timing from the encoder's own format, not from the picture's capture times; the report
    // names the picture by this time.
    const int64_t frameIndex = frame.frameIndex;
    int32_t status = session_->encodeFrame(frame.frame.pixelBuffer, format_.frameRate.time(frameIndex),
                                           format_.frameRate.frameDurationTime());
    // This relies on a refused picture producing no output report as well; otherwise it would be
    // counted twice.
    if (status != EncoderStatus::ok) {
        takeBackPending();
        recordFailure(status, frameIndex);
    }
}

void FrameEncoder::restartCheck() {
    const int64_t now = clock_.now();
    int64_t lost;
    int32_t status;
    int64_t generation;
    {
        std::lock_guard s(statsLock_);
        FrameEncoderCounters& st = stats_;
        // Both conditions must hold. At 50 pictures a second, 15 failures span only 0.28 s, so the
        // run has to go on until 0.5 s after its first failure.
        bool failing = st.consecutiveFailures >= failureRunLength && now - st.firstFailureAt >= failureRunNanos;
        bool stalled;
        {
            std::lock_guard p(pendingLock_);
            // A quiet session is no stall by itself, since the source may have paused; it must
            // also be full.
            stalled = pending_ >= maxPending && now - st.lastCallbackAt >= stallNanos;
        }
        bool spaced = !st.lastRestartAt || now - *st.lastRestartAt >= restartSpacingNanos;
        // When a restart is due too soon after the last one, the state stays on record and a later
        // `encode` acts on it.
        if (!(failing || st.sessionIsInvalid || stalled) || !spaced) return;
        // Raising the generation and giving up the pending pictures happen under one hold of
        // `statsLock_`, so a report that checks its generation afterwards is ignored and its
        // picture is not counted again.
        generation = ++st.generation;
        {
            // The pictures inside the old session are given up with it.
            std::lock_guard p(pendingLock_);
            st.failedCount += pending_;
            st.lostSinceRestart += pending_;
            pending_ = 0;
        }
        // Read after the pending pictures were added and before the reset: 15 failed pictures and
        // 3 still inside give 18.
        lost = st.lostSinceRestart;
        status = st.lastFailureStatus;
        st.consecutiveFailures = 0;
        st.sessionIsInvalid = false;
        st.lostSinceRestart = 0;
        st.lastRestartAt = now;
        // Gives the new session the full stall time before it can be judged.
        st.lastCallbackAt = now;
    }
    if (session_) {
        // Done with both locks released, since output reports take them too.
        session_->invalidate();
        session_.reset();
    }
    try {
        session_ = makeSession(generation);
    } catch (const CaptureError& error) {
        std::string description = error.what();
        AppLog::shared().error(LogCategory::recording, [&] {
            return fmt::format("Recording encoder stopped working (error {}) and could not be started again: {}",
                               status, description);
        });
        // `session_` is empty from here on, so `encode` counts each further picture as lost. The
        // triggers were cleared above, so this message is not repeated for every picture.
        failed_.emit("The recording encoder stopped working and could not be started again: " + description);
        return;
    }
    isHardwareAccelerated_ = session_->usesHardwareEncoder();
    {
        std::lock_guard s(statsLock_);
        ++stats_.restartCount;
    }
    AppLog::shared().error(LogCategory::recording, [&] {
        return fmt::format(
            "Recording encoder stopped working (error {}) and was started again; {} pictures were not recorded", status,
            lost);
    });
    restarted_.emit(lost, status);
}

void FrameEncoder::flush() {
    if (session_) session_->completeFrames();
}

void FrameEncoder::finish() {
    // A finished encoder stays finished: without this a failure run or an invalid status still
    // on record would make the next `encode` start a new session.
    finished_ = true;
    if (!session_) return;
    // Completing first lets the pictures inside come out before the session is ended. A second
    // call, such as the destructor's, finds no session and returns early.
    session_->completeFrames();
    session_->invalidate();
    session_.reset();
}

int64_t FrameEncoder::encodedCount() const {
    std::lock_guard s(statsLock_);
    return stats_.encodedCount;
}

int64_t FrameEncoder::droppedCount() const {
    std::lock_guard s(statsLock_);
    return stats_.droppedCount;
}

int64_t FrameEncoder::failedCount() const {
    std::lock_guard s(statsLock_);
    return stats_.failedCount;
}

int64_t FrameEncoder::restartCount() const {
    std::lock_guard s(statsLock_);
    return stats_.restartCount;
}

FrameEncoderCounters FrameEncoder::counters() const {
    std::lock_guard s(statsLock_);
    return stats_;
}

int64_t FrameEncoder::queueDepth() const {
    // Guarded by a different lock than `counters()`, so the two values may belong to slightly
    // different moments.
    std::lock_guard p(pendingLock_);
    return pending_;
}

}  // namespace velmorant
