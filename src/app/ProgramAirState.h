#pragma once
// What viewers get from Program now, as one of eleven air states: the single rule every view
// that names Program's state shares. A plain function over a small record of the model's
// values, so tables can test it without a model; `programAirState(const AppState&)` reads the
// record off the model. Main thread for the model read; the rule itself is pure.
#include <string_view>

#include "delay/ProgramDelayState.h"
#include "program/ProgramSource.h"

namespace velmorant {

class AppState;

enum class ProgramAirState {
    emergency,
    black,
    held,
    safetyHold,
    building,
    waitingForRecording,
    delayed,
    live,
    liveBypassingDelay,
    replay,
    media
};

inline constexpr ProgramAirState allProgramAirStates[] = {
    ProgramAirState::emergency, ProgramAirState::black,   ProgramAirState::held,
    ProgramAirState::safetyHold, ProgramAirState::building, ProgramAirState::waitingForRecording,
    ProgramAirState::delayed,   ProgramAirState::live,    ProgramAirState::liveBypassingDelay,
    ProgramAirState::replay,    ProgramAirState::media};

/// The title in capitals: "DELAYED", "LIVE · NO DELAY" (U+00B7); both holds read "HELD".
std::string_view word(ProgramAirState air);
/// The symbol name; the two holds differ here only.
std::string_view symbol(ProgramAirState air);

struct ProgramAirInputs {
    bool emergencyActive = false;
    bool fadedToBlack = false;
    ProgramSource source = ProgramSource::live;
    /// The delay switch in the settings.
    bool delayEnabled = false;
    ProgramDelayState delayState;
    bool archiveOpen = false;
    bool operator==(const ProgramAirInputs&) const = default;
};

/// Emergency, then black, then by Program's source (see the definition for the delay states).
ProgramAirState programAirState(const ProgramAirInputs& in);
ProgramAirInputs programAirInputs(const AppState& state);
ProgramAirState programAirState(const AppState& state);

}  // namespace velmorant
