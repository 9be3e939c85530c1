// The delay channel's status tick: the pause catch-up, the watch on the Program buffer and the
// play-rate steering toward the set delay or, on a return, toward live; and a changed delay
// length reaching the running engine. Main thread.
#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "delay/ProgramDelayEngine.h"
#include "delaychannel/DelayChannelService.h"
#include "delaychannel/DelayChannelShow.h"
#include "diagnostics/AppLog.h"
#include "media/WaveformStore.h"

namespace velmorant {

// Asks for one value per channel over three frames, so frame 100 is judged by 100…102, and the
// louder channel decides. If only one channel has a value, the other counts as 0. A level equal to
// `quietLevel` is not quiet.
bool DelayChannelService::isQuiet(const WaveformStore* waveforms, std::optional<int64_t> frame) {
    if (!frame || !waveforms) return false;
    // Near the top of the range the end is capped, because adding 2 there would overflow a signed
    // integer.
    const int64_t last = *frame > INT64_MAX - 2 ? INT64_MAX : *frame + 2;
    const auto [left, right] = waveforms->samples(FrameRange{*frame, last}, 1);
    const float l = left.empty() ? 0.0f : left.front();
    const float r = right.empty() ? 0.0f : right.front();
    return std::max(l, r) < DelaySteering::quietLevel;
}

// The check of `show_` here covers all three steps, which use it without checking again.
void DelayChannelService::tick(double now) {
    if (shutDown_ || !show_) return;
    catchUpAtPauses();
    watchProgramBuffer();
    steerSpeed(now);
}

void DelayChannelService::watchProgramBuffer() {
    // Asked on every tick, even with the bus off the delay, so the remembered count keeps up and
    // frames missed meanwhile are not counted later.
    if (missingTooFast(show_->busOnDelay(), show_->frameRate()))
        tell(DelayChannelAlert::Severity::warning, "Program is missing frames",
             "The delayed footage is not reading back fast enough. Check the recording drive in Diagnostics.");
}

void DelayChannelService::steerSpeed(double now) {
    const DelayChannelShow& show = *show_;
    SteeringContext context;
    context.rate = show.frameRate();
    context.programOnDelay = show.busOnDelay();
    context.emergency = show.emergencyActive();
    context.returning = show.returning();
    const DelaySteering::Outcome outcome =
        steer(now, context, [&show](std::optional<int64_t> frame) { return isQuiet(show.waveforms(), frame); });
    if (outcome.beganFinishing) returnFinishing_.emit();
    // A finished return ends the step: a new speed in the same outcome is not applied.
    if (outcome.finishReturn) {
        returnReached_.emit();
        return;
    }
    if (!outcome.newSpeed) return;
    const double rate = *outcome.newSpeed;
    setSpeed(rate);
    const bool toLive = context.returning.has_value();
    // Only words the log line. A set delay of 10 s at 50 fps is 500 frames, so steady margins of
    // 800 frames name the minimum as the goal.
    const bool minimumGoverns = safety(context.rate).steadyFrames() > context.rate.frames(configuration_.delaySeconds);
    AppLog::shared().notice(LogCategory::replay, [&] {
        if (rate == 1) return std::string("Delay reached; Program plays at normal speed");
        return fmt::format("Program plays at {:.0f} % to reach {}", rate * 100,
                           toLive ? "Live" : minimumGoverns ? "Minimum Delay" : "the delay set");
    });
}

void DelayChannelService::applyDelayLength(const FrameRate& rate) {
    if (!engine_) return;
    // The margins go in before the delay, which `aimFrames` works out from the same margins.
    engine_->setSafety(safety(rate));
    // A set delay under the minimum is built and kept at the minimum and its margin.
    const int64_t wanted = aimFrames(rate);
    const ProgramDelayStatus status = engine_->status();
    const bool bySpeed = DelaySteering::raisesBySpeed(wanted, status.effectiveDelayFrames, rate.fps(),
                                                      configuration_.changesBySpeed,
                                                      status.state == ProgramDelayState::onAir());
    // Growth is marked before the engine gets the longer delay, whose second argument is then
    // false: Program plays on slower instead of holding.
    if (bySpeed) setGrowing(true);
    engine_->setConfiguredDelay(wanted, !bySpeed);
}

}  // namespace velmorant
