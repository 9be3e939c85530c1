// What the recording session's events do to the model: capture-state alerts, warnings, and the
// format, sound and replay delay of each new series. Also the launch tasks' checks.
#include <gtest/gtest.h>

#include "CoordinatorFixture.h"
#include "EngineCoordinatorTestAccess.h"
#include "app/Clocks.h"
#include "program/ProgramClock.h"
#include "settings/AppSettings.h"
#include "capture/MockCaptureProvider.h"
#include "recordingservice/RecordingService.h"

namespace velmorant {
namespace {

class CaptureEventsTest : public test::CoordinatorFixture {
protected:
    std::vector<std::string> titles() const {
        std::vector<std::string> result;
        for (const auto& alert : state->alertsModel.alerts()) result.push_back(alert.title + "|" + alert.detail);
        return result;
    }
};

TEST_F(CaptureEventsTest, CaptureStateChangesRaiseAndClearTheirAlerts) {
    const std::string disconnected =
        "Input disconnected|Waiting for Camera A to reconnect. Recording resumes when it does.";
    struct Case {
        CaptureState from, to;
        std::vector<std::string> alerts;  // after the change, from a list holding two start failures
    };
    const std::string failed1 = "Recording error|Recording could not start: busy";
    const std::string failed2 = "Recording error|Recording could not start: gone";
    const std::string other = "Recording error|Disk full";
    const Case cases[] = {
        {CaptureState::idle(), CaptureState::starting(), {other}},
        {CaptureState::error("x"), CaptureState::capturing(), {other}},
        {CaptureState::idle(), CaptureState::reconnecting(), {other, disconnected}},
        {CaptureState::capturing(), CaptureState::starting(), {failed1, failed2, other}},
        {CaptureState::capturing(), CaptureState::reconnecting(), {failed1, failed2, other, disconnected}},
        {CaptureState::capturing(), CaptureState::idle(), {failed1, failed2, other}},
        {CaptureState::capturing(), CaptureState::error("Lost"), {failed1, failed2, other, "Recording error|Lost"}},
        {CaptureState::idle(), CaptureState::idle(), {failed1, failed2, other}},
        {CaptureState::idle(), CaptureState::error("Busy"), {failed1, failed2, other, "Recording error|Busy"}},
    };
    build();
    state->engine.mutate([](EngineStatus& status) { status.deviceName = "Camera A"; });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.from.kind()) << "->" << int(c.to.kind()));
        state->alertsModel.alerts.set({});
        state->alertsModel.post(OperatorAlert::Severity::critical, "Recording error", "Recording could not start: busy");
        state->alertsModel.post(OperatorAlert::Severity::critical, "Recording error", "Recording could not start: gone");
        state->alertsModel.post(OperatorAlert::Severity::critical, "Recording error", "Disk full");
        state->engine.mutate([&](EngineStatus& status) { status.captureState = c.from; });
        EngineCoordinatorTestAccess::captureStateChanged(*coordinator, c.to);
        EXPECT_EQ(state->engine().captureState, c.to);
        EXPECT_EQ(titles(), c.alerts);
    }
}

TEST_F(CaptureEventsTest, WarningsNameTheNetworkInputWithoutASwitcher) {
    build();
    EngineCoordinatorTestAccess::captureWarning(*coordinator, "No answer from the camera.");
    EXPECT_EQ(titles(), std::vector<std::string>{
                            "Waiting for the network input|No answer from the camera. Velmorant Vazaro keeps trying."});
}

TEST_F(CaptureEventsTest, ANewSeriesSetsTheFormatRateAndReplayDelay) {
    build();
    state->replay.mutate([](ReplayStatus& replay) { replay.delaySeconds = 4; });
    struct Case {
        FrameRate rate;
        bool sound;
        int64_t delayFrames;
    };
    const Case cases[] = {
        {FrameRate{1, 25}, true, 100},
        {FrameRate{1, 50}, false, 200},
        {FrameRate{1001, 60000}, true, 240},
        {FrameRate{1001, 30000}, false, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delayFrames);
        RecordingSeries series;
        series.id = Uuid::random();
        series.format = state->settings().captureConfiguration().format;
        series.format.frameRate = c.rate;
        if (c.sound) series.audio = AudioFormat{48000, 8, 32};
        EngineCoordinatorTestAccess::seriesChanged(*coordinator, series);
        EXPECT_EQ(state->engine().seriesID, series.id);
        EXPECT_EQ(state->engine().format, series.format);
        EXPECT_EQ(state->engine().frameRate, c.rate);
        EXPECT_EQ(state->engine().audioFormat, series.audio);
        EXPECT_EQ(state->replay().delayFrames, c.delayFrames);
    }
    state->engine.mutate([](EngineStatus& status) { status.oldestFrame = 12; });
    ClocksSnapshot clocks = state->clocks.snapshot();
    clocks.oldestFrame = 12;
    state->clocks.apply(clocks);
    EngineCoordinatorTestAccess::seriesChanged(*coordinator, std::nullopt);
    EXPECT_FALSE(state->engine().seriesID);
    EXPECT_FALSE(state->engine().oldestFrame);
    EXPECT_FALSE(state->clocks.snapshot().oldestFrame);
    EXPECT_FALSE(state->engine().audioFormat);
    // The rate of the last series stays, and so does the delay in frames.
    EXPECT_EQ(state->replay().delayFrames, 120);
}

TEST_F(CaptureEventsTest, LaunchTasksActOnlyWhileCaptureIsIdle) {
    const CaptureDeviceID pattern = state->mockProvider->patternDevice()->info().id;
    state->settings().selectedDeviceID.set(pattern);
    state->settings().monitorInputsWhenIdle.set(true);
    state->syncEngineInputFromSettings();
    struct Case {
        bool autoStart;
        CaptureState atFiring;
        bool monitor, autoStartLogged;
    };
    const Case cases[] = {
        {false, CaptureState::idle(), true, false},
        {false, CaptureState::starting(), false, false},
        {false, CaptureState::error("x"), false, false},
        {true, CaptureState::idle(), false, true},
        {true, CaptureState::error("x"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.autoStart << int(c.atFiring.kind()));
        coordinator.reset();
        executor.drain();
        state->settings().autoStartCapture.set(c.autoStart);
        state->engine.mutate([](EngineStatus& status) { status.captureState = CaptureState::idle(); });
        build();
        state->engine.mutate([&](EngineStatus& status) { status.captureState = c.atFiring; });
        test::LogCapture log;
        scheduler.advance(EngineCoordinator::idleMonitorDelay);
        EXPECT_EQ(coordinator->recording().idleSessionRunning(), c.monitor);
        EXPECT_EQ(log.contains("Auto-starting capture (Settings \u2192 General)"), c.autoStartLogged);
    }
}

TEST_F(CaptureEventsTest, TheDeferredStartUpRunsOnceAndWarmsTheFirstThumbnails) {
    const std::filesystem::path root = state->settings().recordingRootURL();
    std::filesystem::create_directories(root / "Session 2025-03-01 10.00.00");
    build();
    coordinator->runDeferredStartup();
    coordinator->waitForListings();
    // A folder made after the first run would be listed by a second one.
    std::filesystem::create_directories(root / "Session 2025-03-02 10.00.00");
    scheduler.advance(EngineCoordinator::deferredStartupDelay);
    coordinator->waitForListings();
    executor.drain();
    ASSERT_EQ(state->recordings().size(), 1u);
    EXPECT_EQ(state->recordings().front().name, "Session 2025-03-01 10.00.00");
}

}  // namespace
}  // namespace velmorant
