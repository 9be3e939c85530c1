#include "app/StatusPublication.h"

#include <chrono>
#include <cmath>

namespace velmorant::StatusPublication {

namespace {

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
    const double frameSeconds = EngineStatus::frameSeconds(rate);
    if (frameSeconds <= 0) return std::nullopt;
    const double seconds = frameSeconds * double(frame);
    // Past what a date holds (about 292 years either way of 1970) there is no date.
    const double offset = seconds + std::chrono::duration<double>(start.time_since_epoch()).count();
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
    next.currentDate = previousDate;
    if (next.currentFrame && footage.seriesStartDate) {
        if (auto date = dateOfFrame(*footage.seriesStartDate, *next.currentFrame, footage.frameRate))
            next.currentDate = date;
    }
    return next;
}

}  // namespace

ReplayStatus replayStatusFromEngine(const ReplayStatus& previous, const ReplayEngineStatus& engine,
                                    const ClocksSnapshot& clocks, const Footage& footage) {
    ReplayStatus next = playbackFromEngine(previous, engine, clocks.replayDate, footage);
    next.lateFrames = int(engine.lateFrames);
    next.offsetFromLiveSeconds = clocks.replayOffsetFromLiveSeconds;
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
    clocks.programDate = delay.programFrame && status.seriesStartDate
                             ? dateOfFrame(*status.seriesStartDate, *delay.programFrame, status.frameRate)
                             : std::nullopt;
}

}  // namespace velmorant::StatusPublication
