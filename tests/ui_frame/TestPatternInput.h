#pragma once
// The end-to-end tests' input: the test pattern as input 1, 640×360 at 29.97, captured only
// when recording.
#include "app/AppState.h"
#include "capture/MockCaptureDevice.h"
#include "capture/MockCaptureProvider.h"
#include "settings/AppSettings.h"

namespace velmorant::test {

inline void useTestPatternInput(AppState& state) {
    AppSettings& settings = state.settings();
    CaptureConfiguration configuration = settings.captureConfiguration();
    configuration.format.width = 640;
    configuration.format.height = 360;
    configuration.format.frameRate = FrameRate{1001, 30000};
    configuration.format.scanMode = ScanMode::progressive;
    settings.captureConfiguration.set(configuration);
    settings.selectedDeviceID.set(state.mockProvider->patternDevice()->info().id);
    settings.monitorInputsWhenIdle.set(false);
}

}  // namespace velmorant::test
