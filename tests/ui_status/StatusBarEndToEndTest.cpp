// The status bar over the real model and engine coordinator recording the test pattern into a
// temporary folder: the recording lamp's clock runs and the disk lamp speaks for that drive.
#include <gtest/gtest.h>

#include "ReplayFixture.h"
#include "ViewTestSupport.h"
#include "capture/MockCaptureProvider.h"
#include "ui/status/StatusBar.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

class StatusBarEndToEndTest : public test::ReplayFixture {};

TEST_F(StatusBarEndToEndTest, TheRecordingClockRunsAndTheDiskLampNamesTheTimeOrRoomLeft) {
    const auto pattern = state->mockProvider->patternDevice();
    const CaptureConfiguration configuration = selectPatternInput(FrameRate{1001, 30000});
    build();
    state->services.forceSet(coordinator);
    executor.drain();

    StatusBar bar(*state, [](ShelfTab) {}, false);
    bar.resize(1600, bar.sizeHint().height());
    bar.show();
    coordinator->startCapture(pattern->info().id, configuration);
    ASSERT_TRUE(stepStatusAndDelayUntil([&] {
        return state->engine().isRecording && state->clocks.recordedSeconds() >= 1 && state->engine().disk.isAvailable;
    }));

    LampView* recording = bar.chip(StatusLampID::recording);
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(recording->lamp().value, "Recording");
    ASSERT_NE(recording->valueLabel(), nullptr);
    const QString first = recording->valueLabel()->text();
    EXPECT_EQ(first, LampValueText::recording(state->clocks.recordedSeconds()));
    ASSERT_TRUE(stepStatusAndDelayUntil([&] { return recording->valueLabel()->text() != first; }));
    EXPECT_EQ(recording->valueLabel()->text(), LampValueText::recording(state->clocks.recordedSeconds()));

    const Lamp disk = bar.chip(StatusLampID::disk)->lamp();
    const auto estimate = state->recordingEstimate();
    if (estimate && estimate->secondsLeft() && *estimate->secondsLeft() > 0) {
        EXPECT_TRUE(disk.value.ends_with(" left")) << disk.value;
    } else {
        EXPECT_NE(disk.value, "Drive missing");
    }
    EXPECT_TRUE(disk.accessibility && disk.accessibility->starts_with("Disk: ")) << disk.help;
    coordinator->stopCapture();
    executor.drain();
}

}  // namespace
}  // namespace velmorant
