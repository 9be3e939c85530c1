#pragma once
// A test model set up for the delay controls: the delay switched on at 30 s with Minimum Delay
// 15 s at 25 fps, Program on the edited delay, and helpers that put the delay in a state.
#include <cmath>

#include "ModelTestSupport.h"
#include "app/AppState.h"
#include "settings/AppSettings.h"

namespace velmorant::test {

struct DelayTestModel {
    FakeAppState model;
    AppState& state = *model;

    DelayTestModel() {
        settings().programDelayEnabled.set(true);
        settings().delayChangesBySpeed.set(false);
        settings().programDelaySeconds.set(30);
        settings().minimumSafetySeconds.set(15);
        settings().bufferDurationSeconds.set(3600);
        setRate(FrameRate{1, 25});
        setSource(ProgramSource::editedDelay);
    }
    AppSettings& settings() { return state.settings(); }
    void setRate(FrameRate rate) {
        state.engine.mutate([&](EngineStatus& status) { status.frameRate = rate; });
    }
    void setSource(ProgramSource source) {
        state.program.mutate([&](ProgramStatus& status) { status.source = source; });
    }
    void setOnAir(bool on) {
        state.program.mutate([&](ProgramStatus& status) { status.outputWindowShowing = on; });
    }
    void setCapture(CaptureState capture) {
        state.engine.mutate([&](EngineStatus& status) { status.captureState = capture; });
    }
    /// The delay in `delayState`, `seconds` behind live at the current rate.
    void setDelay(ProgramDelayState delayState, double seconds) {
        state.programDelay.mutate([&](ProgramDelayStatus& status) {
            status.state = delayState;
            status.programFrame = 1000;
        });
        ClocksSnapshot clocks = state.clocks.snapshot();
        clocks.delayFrames = int64_t(std::llround(seconds * state.engine().frameRate.fps()));
        clocks.programFrame = 1000;
        clocks.programLiveFrame = 1000 + clocks.delayFrames;
        clocks.liveFrame = 1000 + clocks.delayFrames;
        clocks.oldestFrame = 0;
        state.clocks.apply(clocks);
    }
    /// The delay off, Program on air from the live input while `liveFrame` frames have recorded:
    /// turning the delay on would take viewers back.
    void setLiveOnAirRecording(int64_t liveFrame) {
        settings().programDelayEnabled.set(false);
        setSource(ProgramSource::live);
        setOnAir(true);
        setCapture(CaptureState::capturing());
        ClocksSnapshot clocks = state.clocks.snapshot();
        clocks.oldestFrame = 0;
        clocks.liveFrame = liveFrame;
        state.clocks.apply(clocks);
    }
    const std::vector<OperatorAlert>& alerts() { return state.alertsModel.alerts(); }
};

}  // namespace velmorant::test
