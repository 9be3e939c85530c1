/*
 * Gates writes of status records into the model and builds the playback records themselves. Each
 * publish function drops a record equal to the model's; all but the diagnostics one then compare
 * reduced copies or display keys, to tell a change written at once from one that waits for a
 * throttle. A write stamps the throttle, so the next small change waits out its interval. The
 * replay and review builders take fallback values from `ClocksSnapshot` and the put functions
 * overwrite them there, so a status has to be built before its positions are put.
 */
#include "app/StatusPublication.h"

#include <chrono>
#include <cmath>

#include "app/DisplayKeys.h"
#include "app/RecordingState.h"
#include "recording/ArchiveStatus.h"

namespace velmorant::StatusPublication {

namespace {

// Takes its argument by value, so the caller's record stays whole. It clears `lateFrames` besides
// the positions, so when two unequal records match here, they differ only in those four fields.
ReplayStatus withoutPositions(ReplayStatus status) {
    status.currentFrame.reset();
    status.currentDate.reset();
    status.offsetFromLiveSeconds = 0;
    status.lateFrames = 0;
    return status;
}

}  // namespace

bool publishPlayback(ModelProperty<ReplayStatus>& model, const ReplayStatus& next, double now, PublishThrottle& throttle) {
    const ReplayStatus& old = model();
    if (next == old) return false;
    if (withoutPositions(old) == withoutPositions(next)) {
        // A move of positions alone stops here even when the throttle is due, and leaves it
        // unstamped. The skipped positions go into the model with the next write, since the whole
        // record is set.
        if (next.lateFrames == old.lateFrames || !throttle.isDue(now)) return false;
    }
    model.set(next);
    throttle.stamp(now);
    return true;
}

bool publishDelay(ModelProperty<ProgramDelayStatus>& model, const ProgramDelayStatus& next, double now,
                  PublishThrottle& throttle) {
    const ProgramDelayStatus& old = model();
    if (next == old) return false;
    if (old.slowProjection() == next.slowProjection()) {
        const bool countsMoved = next.missingFrames != old.missingFrames || next.lateFrames != old.lateFrames;
        if (!countsMoved || !throttle.isDue(now)) return false;
    }
    model.set(next);
    throttle.stamp(now);
    return true;
}

std::optional<Date> dateOfFrame(Date start, int64_t frame, const FrameRate& rate) {
    // With a frame duration of 0.04 s, frame 250 is dated 10 s after `start`, and frame 0 gives
    // `start` itself.
    const double frameSeconds = EngineStatus::frameSeconds(rate);
    if (frameSeconds <= 0) return std::nullopt;
    const double seconds = frameSeconds * double(frame);
    // Past what a date holds (about 292 years either way of 1970) there is no date.
    const double offset = seconds + std::chrono::duration<double>(start.time_since_epoch()).count();
    // Checked before the cast, because converting a double that the integer duration cannot hold
    // is undefined. The negated less-than also refuses NaN, which a plain `>= 9.0e9` would let
    // through.
    if (!(std::abs(offset) < 9.0e9)) return std::nullopt;
    return start + std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(seconds));
}

namespace {

// Playing, speed and shown frame from the engine; the date from the footage when it can be had,
// else the previous one.
ReplayStatus playbackFromEngine(const ReplayStatus& previous, const ReplayEngineStatus& engine,
                                std::optional<Date> previousDate, const Footage& footage) {
    ReplayStatus next = previous;
    next.isPlaying = engine.isPlaying;
    if (const std::optional<ReplaySpeed> speed = replaySpeedFromRawValue(engine.speed)) next.speed = *speed;
    next.currentFrame = engine.currentFrame;
    // Set first, so the earlier date survives an absent frame, footage without a start date and a
    // frame that `dateOfFrame` cannot date.
    next.currentDate = previousDate;
    if (next.currentFrame && footage.seriesStartDate) {
        if (auto date = dateOfFrame(*footage.seriesStartDate, *next.currentFrame, footage.frameRate))
            next.currentDate = date;
    }
    return next;
}

}  // namespace

Footage replayFootage(const EngineStatus& live, const ArchiveStatus* archive) {
    // The live frame may be absent, and the replay offset then keeps its previous value.
    if (!archive) return {live.seriesStartDate, live.frameRate, live.liveFrame};
    return {archive->startDate, archive->format.frameRate, archive->range.upperBound};
}

ReplayStatus replayStatusFromEngine(const ReplayStatus& previous, const ReplayEngineStatus& engine,
                                    const ClocksSnapshot& clocks, const Footage& footage) {
    ReplayStatus next = playbackFromEngine(previous, engine, clocks.replayDate, footage);
    next.lateFrames = int(engine.lateFrames);
    next.offsetFromLiveSeconds = clocks.replayOffsetFromLiveSeconds;
    // Negative while the shown frame is behind the reference: at 0.04 s a frame, frame 1000
    // against reference 1250 gives -10 s. Both frames become doubles before the subtraction, so it
    // cannot overflow an integer.
    if (next.currentFrame && footage.seriesStartDate && footage.liveReference)
        next.offsetFromLiveSeconds = EngineStatus::frameSeconds(footage.frameRate) *
                                     (double(*next.currentFrame) - double(*footage.liveReference));
    return next;
}

ReplayStatus reviewStatusFromEngine(const ReplayStatus& previous, const ReplayEngineStatus& engine,
                                    const ClocksSnapshot& clocks, const Footage& footage) {
    ReplayStatus next = playbackFromEngine(previous, engine, clocks.reviewDate, footage);
    next.mode = ProgramMode::replay;
    return next;
}

// A null status clears the fields, so a later `replayStatusFromEngine` finds no leftover date or
// offset to fall back on.
void putReplayPositions(ClocksSnapshot& clocks, const ReplayStatus* status) {
    clocks.replayFrame = status ? status->currentFrame : std::nullopt;
    clocks.replayDate = status ? status->currentDate : std::nullopt;
    clocks.replayOffsetFromLiveSeconds = status ? status->offsetFromLiveSeconds : 0;
}

void putReviewPositions(ClocksSnapshot& clocks, const ReplayStatus* status) {
    clocks.reviewFrame = status ? status->currentFrame : std::nullopt;
    clocks.reviewDate = status ? status->currentDate : std::nullopt;
}

void putProgramPositions(ClocksSnapshot& clocks, const ProgramDelayStatus& delay, const EngineStatus& status) {
    clocks.programFrame = delay.programFrame;
    clocks.programLiveFrame = delay.liveFrame;
    clocks.delayFrames = delay.delayFrames;
    // Unlike the replay date, this one has no fallback: without a Program frame or a series start
    // it becomes absent.
    clocks.programDate = delay.programFrame && status.seriesStartDate
                             ? dateOfFrame(*status.seriesStartDate, *delay.programFrame, status.frameRate)
                             : std::nullopt;
}

// ---- The recording, its estimate and the diagnostics.

namespace {

// The status with the figures that move without the interface showing them at once.
EngineStatus withoutFastFields(EngineStatus status) {
    status.liveFrame.reset();
    status.liveDate.reset();
    status.oldestFrame.reset();
    status.segmentCount = 0;
    status.disk = DiskStatus{};
    return status;
}

}  // namespace

bool publishEngine(ModelProperty<EngineStatus>& model, const EngineStatus& next, double now, RecordingThrottles& throttles) {
    const EngineStatus& old = model();
    if (next == old) return false;
    const bool diskChanged = !(DiskDisplayKey::of(old.disk) == DiskDisplayKey::of(next.disk));
    bool write = false;
    if (!(withoutFastFields(old) == withoutFastFields(next))) {
        write = true;
        throttles.engineCounters.stamp(now);
        // The drive's throttle is stamped only when its displayed figures changed; otherwise an
        // unrelated write would hold back the next drive change.
        if (diskChanged) throttles.disk.stamp(now);
    } else if (next.segmentCount != old.segmentCount && throttles.engineCounters.isDue(now)) {
        write = true;
        throttles.engineCounters.stamp(now);
        if (diskChanged) throttles.disk.stamp(now);
    } else if (diskChanged && throttles.disk.isDue(now)) {
        write = true;
        throttles.disk.stamp(now);
    }
    if (write) model.set(next);
    return write;
}

bool publishEstimate(ModelProperty<std::optional<RecordingEstimate>>& model, const std::optional<RecordingEstimate>& next,
                     double now, PublishThrottle& throttle) {
    const std::optional<RecordingEstimate>& old = model();
    if (old == next) return false;
    // Past the equality test, one side being absent means the estimate appeared or went, which
    // skips the throttle.
    if (old && next) {
        if (EstimateDisplayKey::of(*old) == EstimateDisplayKey::of(*next) || !throttle.isDue(now)) return false;
    }
    model.set(next);
    throttle.stamp(now);
    return true;
}

bool publishDiagnostics(ModelProperty<DiagnosticsSnapshot>& model, const DiagnosticsSnapshot& next, double now,
                        PublishThrottle& throttle) {
    // An unchanged record leaves the throttle unstamped, so it does not delay the next real
    // change.
    if (next == model() || !throttle.isDue(now)) return false;
    throttle.stamp(now);
    model.set(next);
    return true;
}

void putLivePositions(ClocksSnapshot& clocks, const EngineStatus& status) {
    clocks.liveFrame = status.liveFrame;
    clocks.oldestFrame = status.oldestFrame;
    // The oldest frame is copied even without a live frame; the date and both durations are
    // cleared so that none remain from an earlier tick.
    if (!status.liveFrame) {
        clocks.liveDate.reset();
        clocks.bufferHeldSeconds = 0;
        clocks.recordedSeconds = 0;
        return;
    }
    clocks.liveDate = status.liveDate;
    clocks.bufferHeldSeconds = status.bufferHeldSeconds();
    // Frames count from 0, hence the + 1: live frame 249 at 0.04 s a frame means 250 frames, or 10
    // s.
    clocks.recordedSeconds = EngineStatus::frameSeconds(status.frameRate) * (double(*status.liveFrame) + 1);
}

}  // namespace velmorant::StatusPublication
