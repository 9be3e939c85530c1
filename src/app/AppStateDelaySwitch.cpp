// The delay switch's rules and texts over this model's values.
#include "app/AppState.h"
#include "settings/AppSettings.h"

namespace velmorant {

// Gathers one snapshot of settings, engine, clocks and delay figures, which the members below hand
// to DelaySwitchRules, so the answers and texts are worked out there. Each call builds a new
// snapshot, so nothing is cached between a question and the message that follows it. The two
// closures capture this, so the returned Inputs must not outlive the model.
DelaySwitchRules::Inputs AppState::delaySwitchInputs() const {
    const AppSettings& s = *settings_;
    // Taken once, so that the running delay, the build and the delay after cuts below come from
    // the same figures.
    const DelayFigures figures = delayFigures();
    DelaySwitchRules::Inputs in;
    in.enabled = s.programDelayEnabled();
    in.configuredSeconds = s.programDelaySeconds();
    in.catchUpAtPauses = s.catchUpAtPauses();
    in.speedPercent = s.delaySpeedPercent();
    in.minimumSafetySeconds = s.minimumSafetySeconds();
    in.delayState = programDelay().state;
    in.programSource = program().source;
    in.mainStreamLive = stream().state.kind == StreamState::Kind::live;
    in.captureActive = engine().captureState.isActive();
    in.frameRate = engine().frameRate;
    in.liveFrame = clocks.liveFrame();
    in.oldestFrame = clocks.snapshot().oldestFrame;
    in.emergencyActive = delayEditsModel.isEmergencyActive();
    in.onAir = programIsOnAir();
    in.heldByOperator = programIsHeldByOperator();
    in.runningDelaySeconds = figures.runningDelaySeconds();
    in.build = figures.delayBuild();
    in.delayAfterCutsSeconds = figures.delayAfterCutsSeconds();
    // Worked out when the rules call it, not when the snapshot is made. An empty answer from the
    // model is passed on as empty.
    in.changeBySpeed = [this](double to) -> std::optional<DelaySwitchRules::SpeedChange> {
        if (const auto change = delayChangeBySpeed(to)) return DelaySwitchRules::SpeedChange{change->seconds, change->faster};
        return std::nullopt;
    };
    in.raiseFreezeSeconds = [this](double to) { return delayRaiseFreezeSeconds(to); };
    return in;
}

bool AppState::delaySwitchLockedByStream() const { return DelaySwitchRules::lockedByStream(delaySwitchInputs()); }
bool AppState::delayOffNeedsConfirmation() const { return DelaySwitchRules::offNeedsConfirmation(delaySwitchInputs()); }
bool AppState::delayOnRewindsViewers() const { return DelaySwitchRules::onRewindsViewers(delaySwitchInputs()); }
std::string AppState::delayOffMessage() const { return DelaySwitchRules::offMessage(delaySwitchInputs()); }
std::string AppState::delayOnMessage() const { return DelaySwitchRules::onMessage(delaySwitchInputs()); }

std::string AppState::delayChangePreview(double to) const {
    return DelaySwitchRules::changePreview(delaySwitchInputs(), to);
}

// Needs just the setting and the sidebar, so it skips the full snapshot.
bool AppState::delayPopoverIsProgramMode(bool forcesProgram) const {
    return DelaySwitchRules::isProgramMode(settings_->programDelayEnabled(), sidebar() == SidebarItem::replay,
                                           forcesProgram);
}

}  // namespace velmorant
