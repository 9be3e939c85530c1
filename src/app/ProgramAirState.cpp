#include "app/ProgramAirState.h"

#include "app/AppState.h"
#include "settings/AppSettings.h"

namespace velmorant {

std::string_view word(ProgramAirState air) {
    switch (air) {
        case ProgramAirState::emergency: return "EMERGENCY";
        case ProgramAirState::black: return "BLACK";
        case ProgramAirState::held:
        case ProgramAirState::safetyHold: return "HELD";
        case ProgramAirState::building: return "BUILDING";
        case ProgramAirState::waitingForRecording: return "DELAY";
        case ProgramAirState::delayed: return "DELAYED";
        case ProgramAirState::live: return "LIVE";
        case ProgramAirState::liveBypassingDelay: return "LIVE \u00B7 NO DELAY";
        case ProgramAirState::replay: return "REPLAY";
        case ProgramAirState::media: return "MEDIA";
    }
    return "";
}

std::string_view symbol(ProgramAirState air) {
    switch (air) {
        case ProgramAirState::emergency: return "exclamationmark.octagon.fill";
        case ProgramAirState::black: return "moon.fill";
        case ProgramAirState::held: return "pause.circle.fill";
        case ProgramAirState::safetyHold: return "exclamationmark.shield.fill";
        case ProgramAirState::building: return "hourglass";
        case ProgramAirState::waitingForRecording: return "timer";
        case ProgramAirState::delayed: return "clock.arrow.circlepath";
        case ProgramAirState::live: return "video.fill";
        case ProgramAirState::liveBypassingDelay: return "exclamationmark.triangle.fill";
        case ProgramAirState::replay: return "arrow.counterclockwise";
        case ProgramAirState::media: return "film";
    }
    return "";
}

ProgramAirState programAirState(const ProgramAirInputs& in) {
    if (in.emergencyActive) return ProgramAirState::emergency;
    if (in.fadedToBlack) return ProgramAirState::black;
    switch (in.source) {
        case ProgramSource::editedDelay: {
            if (!in.delayEnabled) return ProgramAirState::live;
            if (in.delayState == ProgramDelayState::off()) return ProgramAirState::waitingForRecording;
            if (in.delayState == ProgramDelayState::onAir()) return ProgramAirState::delayed;
            switch (*in.delayState.holdReason()) {
                case HoldReason::operatorPause: return ProgramAirState::held;
                case HoldReason::safety: return ProgramAirState::safetyHold;
                case HoldReason::emergency: return ProgramAirState::emergency;
                case HoldReason::waitingForFrames: return ProgramAirState::building;
                case HoldReason::mediaOnProgram: return ProgramAirState::delayed;
            }
            return ProgramAirState::delayed;
        }
        case ProgramSource::live:
            return in.delayEnabled && in.delayState != ProgramDelayState::off() && !in.archiveOpen
                       ? ProgramAirState::liveBypassingDelay
                       : ProgramAirState::live;
        case ProgramSource::replay: return ProgramAirState::replay;
        case ProgramSource::media: return ProgramAirState::media;
    }
    return ProgramAirState::live;
}

ProgramAirInputs programAirInputs(const AppState& state) {
    ProgramAirInputs in;
    in.emergencyActive = state.delayEditsModel.isEmergencyActive();
    in.fadedToBlack = state.delayEditsModel.programFadedToBlack();
    in.source = state.program().source;
    in.delayEnabled = state.settings().programDelayEnabled();
    in.delayState = state.programDelay().state;
    in.archiveOpen = state.replayModel.archive().has_value();
    return in;
}

ProgramAirState programAirState(const AppState& state) { return programAirState(programAirInputs(state)); }

}  // namespace velmorant
