/*
 * Brings a delayed Program back to the live input. `start` and `armAfterMedia` record a return in
 * the host's progress, and it ends in `finish`, called directly or through the channel's arrival
 * signal, or in `cancel`. No return state is kept here: each of these reads the host's model and
 * the engine status afresh. The safety override is set or cleared before `safety` is asked for, so
 * the engine gets the value that goes with the new state. Once `shutdown` has let the host go, the
 * entry points return at once.
 */
#include "delaychannel/ReturnToLive.h"

#include <chrono>
#include <string>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "delay/ProgramDelayEngine.h"
#include "delaychannel/DelayChannelService.h"
#include "delaychannel/DelaySteering.h"
#include "delaychannel/ReturnToLiveHost.h"
#include "diagnostics/AppLog.h"
#include "program/ProgramBus.h"

namespace velmorant {

namespace {

// Tells a catch-up from an armed return. Only a catch-up has changed the engine's safety, so only
// there does `cancel` have an engine to settle again.
bool isCatchUp(const std::optional<ReturnToLiveState>& returning) {
    return returning && std::holds_alternative<ReturnToLiveState::CatchUp>(returning->method);
}

}  // namespace

ReturnToLive::ReturnToLive(Environment environment) : environment_(std::move(environment)) {
    DelayChannelService& channel = *environment_.channel;
    connections_.add(channel.connectReturnFinishing([this] { environment_.host->markFinishing(); }));
    connections_.add(channel.connectReturnReached([this] { finish(TransitionStyle::cut()); }));
}

ReturnToLive::~ReturnToLive() { shutdown(); }

// The listeners end before the host goes, because the finishing listener calls the host without
// checking that it is still there.
void ReturnToLive::shutdown() {
    connections_.clear();
    environment_.host.reset();
}

void ReturnToLive::start(double speedPercent) {
    if (!environment_.host) return;
    DelayChannelService& channel = *environment_.channel;
    ReturnToLiveHost& host = *environment_.host;
    const std::optional<ProgramDelayStatus> status = channel.engineStatus();
    if (!status || status->state != ProgramDelayState::onAir()) return;
    if (environment_.programBus->current() != ProgramSource::editedDelay || !host.formatKnown()) return;
    const FrameRate rate = host.frameRate();
    // Frames become seconds at the show's rate: 250 effective frames at 25 per second give a start
    // delay of 10 s.
    const double startDelay = rate.seconds(status->effectiveDelayFrames);
    ReturnToLiveState progress;
    progress.method = ReturnToLiveState::CatchUp{speedPercent};
    progress.startDelaySeconds = startDelay;
    progress.startedAt = std::chrono::system_clock::now();
    host.setProgress(progress);
    channel.forgetReturnFinishing();
    channel.setSafetyOverride(0.2);
    channel.engine()->setSafety(channel.safety(rate));
    AppLog::shared().notice(LogCategory::replay, [&] {
        return fmt::format("Return to Live: catching up from {:.1f} s at {:.0f} %", startDelay, speedPercent + 100);
    });
}

void ReturnToLive::armAfterMedia() {
    if (!environment_.host) return;
    ReturnToLiveHost& host = *environment_.host;
    const std::optional<ProgramDelayStatus> status = environment_.channel->engineStatus();
    if (!host.delayEnabled() || !status || !host.formatKnown()) return;
    ReturnToLiveState progress;
    progress.method = ReturnToLiveState::AfterMedia{};
    progress.startDelaySeconds = host.frameRate().seconds(status->effectiveDelayFrames);
    progress.startedAt = std::chrono::system_clock::now();
    host.setProgress(progress);
    AppLog::shared().notice(LogCategory::replay,
                            [] { return std::string("Return to Live: armed for the end of the Media on Program"); });
}

void ReturnToLive::finish(const TransitionStyle& transition) {
    if (!environment_.host) return;
    DelayChannelService& channel = *environment_.channel;
    ReturnToLiveHost& host = *environment_.host;
    const FrameRate rate = host.frameRate();
    const std::optional<ProgramDelayStatus> status = channel.engineStatus();
    const double skipped = status ? rate.seconds(status->effectiveDelayFrames) : 0;
    ProgramBus& bus = *environment_.programBus;
    const bool wasOnDelay = bus.current() == ProgramSource::editedDelay;

    // The effective delay and the bus source were read above because the steps from here on change
    // what they describe; the notice and the log at the end still need the old values.
    host.setProgress(std::nullopt);
    channel.forgetReturnFinishing();
    channel.setSafetyOverride(std::nullopt);
    host.cancelPendingTake();

    // With Program already on the input there is no switch and no transition, and the media player
    // is not told to pause; the delay is still wound down below.
    if (bus.current() != ProgramSource::live) {
        host.pauseProgramMedia();
        bus.switchTo(ProgramSource::live, transition);
        host.programShows(ProgramSource::live);
    }
    channel.resetStageSpeed();
    if (ProgramDelayEngine* engine = channel.engine()) {
        engine->setPlaybackRate(1);
        engine->setSafety(channel.safety(rate));
    }
    host.switchDelayOff();

    host.inform("Program is Live", DelaySteering::liveDetail(wasOnDelay, skipped));
    AppLog::shared().notice(LogCategory::replay, [&] {
        // Seconds count as skipped only when the delay was on Program: with media on Program and
        // an engine 8 s behind, the log says 0.00 s.
        return fmt::format("Return to Live: Program is the input ({:.2f} s skipped)", wasOnDelay ? skipped : 0.0);
    });
}

void ReturnToLive::cancel() {
    if (!environment_.host) return;
    DelayChannelService& channel = *environment_.channel;
    ReturnToLiveHost& host = *environment_.host;
    const std::optional<ReturnToLiveState> returning = host.progress();
    if (!returning) return;
    host.setProgress(std::nullopt);
    channel.forgetReturnFinishing();
    const std::optional<ProgramDelayStatus> status = channel.engineStatus();
    // An armed return has changed nothing but the progress, so clearing it above was enough.
    if (!isCatchUp(returning) || !status || !host.formatKnown()) return;
    const FrameRate rate = host.frameRate();
    const double current = rate.seconds(status->effectiveDelayFrames);
    const DelaySteering::Kept kept = DelaySteering::keptAfterCancel(current, host.minimumSafetySeconds());
    host.setDelaySeconds(kept.delaySeconds);
    channel.setSafetyOverride(kept.safetyOverride);
    channel.engine()->setSafety(channel.safety(rate));
    // The length is read back from the host rather than taken from `kept`, so the engine follows
    // the setting as the host now holds it.
    channel.engine()->setConfiguredDelay(rate.frames(host.delaySeconds()), false);
    AppLog::shared().notice(LogCategory::replay,
                            [&] { return fmt::format("Return to Live stopped: staying {:.1f} s behind", current); });
}

}  // namespace velmorant
