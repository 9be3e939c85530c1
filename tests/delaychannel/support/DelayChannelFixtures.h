#pragma once
// What the delay channel's tests share: the delay states by name and a series to build.
#include "capture/RecordingSeries.h"
#include "delay/ProgramDelayState.h"
#include "replay/support/ReplayFixtures.h"

namespace velmorant::test {

inline const ProgramDelayState delayOff = ProgramDelayState::off();
inline const ProgramDelayState delayOnAir = ProgramDelayState::onAir();
inline const ProgramDelayState delayBuilding = ProgramDelayState::hold(HoldReason::waitingForFrames);
inline const ProgramDelayState safetyHold = ProgramDelayState::hold(HoldReason::safety);
inline const ProgramDelayState operatorHold = ProgramDelayState::hold(HoldReason::operatorPause);
inline const ProgramDelayState emergencyHold = ProgramDelayState::hold(HoldReason::emergency);
inline const ProgramDelayState mediaHold = ProgramDelayState::hold(HoldReason::mediaOnProgram);

/// A new series at `rate` with stereo sound.
inline RecordingSeries delaySeries(FrameRate rate) {
    RecordingSeries made;
    made.id = Uuid::random();
    made.format = fixtureFormat(rate);
    made.audio = AudioFormat{48000, 2, 32};
    return made;
}

}  // namespace velmorant::test
