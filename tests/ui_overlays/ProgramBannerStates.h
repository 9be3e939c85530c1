/*
 * Free functions that write straight into a test model until programAirState reads a wanted state
 * back. The small setters change the source, the delay's setting and status together, or the
 * clocks; building combines them into a delay part-way through recording, and enter picks the
 * combination for a given state and asserts that the model reports it. Nothing is reset between
 * calls, so a second call on the same model starts from what the first one left.
 */
#pragma once
// Putting the test model in each Program air state, for the state banner's rule and widget tests.
#include <chrono>
#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "app/ProgramAirState.h"
#include "settings/AppSettings.h"

namespace velmorant::test {

inline void setSource(AppState& state, ProgramSource source) {
    state.program.mutate([&](ProgramStatus& s) { s.source = source; });
}

inline void setDelay(AppState& state, bool enabled, ProgramDelayState delay) {
    state.settings().programDelayEnabled.set(enabled);
    state.programDelay.mutate([&](ProgramDelayStatus& s) { s.state = delay; });
}

// Copies the whole snapshot, changes it and applies it, so a caller that sets one clock keeps the
// values of the others.
inline void setClocks(AppState& state, const std::function<void(ClocksSnapshot&)>& change) {
    ClocksSnapshot clocks = state.clocks.snapshot();
    change(clocks);
    state.clocks.apply(clocks);
}

/// The delay on and building at 50 fps towards 30 s, `built` seconds recorded.
inline void building(AppState& state, double built, bool awaitingGo = false, bool readyForGo = false) {
    state.settings().programDelaySeconds.set(30);
    state.engine.mutate([](EngineStatus& s) { s.frameRate = FrameRate(1, 50); });
    setSource(state, ProgramSource::editedDelay);
    setDelay(state, true, ProgramDelayState::hold(HoldReason::waitingForFrames));
    state.programDelay.mutate([&](ProgramDelayStatus& s) {
        s.awaitingGo = awaitingGo;
        s.readyForGo = readyForGo;
    });
    // Recorded time goes in as whole frames: 12.4 s at 50 fps is 620, out of 1500 for the full 30
    // s.
    setClocks(state, [&](ClocksSnapshot& c) { c.delayFrames = int64_t(built * 50); });
}

/// Puts the model in `air` by the shortest route.
inline void enter(AppState& state, ProgramAirState air) {
    // There is no default case, so a compiler that checks enum switches can point out a state
    // without a route.
    switch (air) {
        case ProgramAirState::emergency: state.delayEditsModel.isEmergencyActive.set(true); break;
        case ProgramAirState::black: state.delayEditsModel.programFadedToBlack.set(true); break;
        case ProgramAirState::held:
            setSource(state, ProgramSource::editedDelay);
            setDelay(state, true, ProgramDelayState::hold(HoldReason::operatorPause));
            break;
        case ProgramAirState::safetyHold:
            setSource(state, ProgramSource::editedDelay);
            setDelay(state, true, ProgramDelayState::hold(HoldReason::safety));
            break;
        case ProgramAirState::building: building(state, 5); break;
        case ProgramAirState::waitingForRecording:
            setSource(state, ProgramSource::editedDelay);
            setDelay(state, true, ProgramDelayState::off());
            break;
        case ProgramAirState::delayed:
            setSource(state, ProgramSource::editedDelay);
            setDelay(state, true, ProgramDelayState::onAir());
            break;
        // The delay is left as the model has it; the bypass case below differs by switching it on.
        case ProgramAirState::live: setSource(state, ProgramSource::live); break;
        case ProgramAirState::liveBypassingDelay:
            setSource(state, ProgramSource::live);
            setDelay(state, true, ProgramDelayState::onAir());
            break;
        case ProgramAirState::replay: setSource(state, ProgramSource::replay); break;
        case ProgramAirState::media: setSource(state, ProgramSource::media); break;
    }
    // A failed ASSERT returns from this helper only, so the calling test runs on with the failure
    // recorded.
    ASSERT_EQ(programAirState(state), air);
}

inline const Date t0 = Date(std::chrono::seconds(1'800'000'000));

}  // namespace velmorant::test
