// Recording input 1 and the idle monitor, over the test pattern device of the model's device
// manager: take-over and hand-back without restarting the device, fresh starts, stale stop
// completions, refusals and the missing input.
#include <algorithm>
#include <future>

#include <gtest/gtest.h>

#include "CoordinatorFixture.h"
#include "app/Clocks.h"
#include "capture/CaptureSession.h"
#include "capture/PlaceholderCaptureDevice.h"
#include "program/Switcher.h"
#include "recording/ArchivedRecording.h"
#include "recording/RecordingEngine.h"
#include "capture/MockCaptureDevice.h"
#include "settings/AppSettings.h"
#include "capture/MockCaptureProvider.h"
#include "recordingservice/RecordingService.h"

namespace velmorant {
namespace {

class RecordingControlTest : public test::CoordinatorFixture {
protected:
    // The settings are filled in before any test calls build(), so the coordinator finds them in
    // place. The configuration is read back from those settings, which means a recording started
    // with it asks for exactly what the monitor already runs. The take-over depends on that match.
    RecordingControlTest() {
        pattern = state->mockProvider->patternDevice();
        patternID = pattern->info().id;
        state->settings().selectedDeviceID.set(patternID);
        state->settings().monitorInputsWhenIdle.set(true);
        state->syncEngineInputFromSettings();
        configuration = state->settings().captureConfiguration();
    }

    // Being asked to capture is not enough: more than three frames must have come from the device,
    // so that tests go on from a monitor that really delivers.
    bool monitorRuns() {
        return drainUntil([&] {
            return coordinator->recording().idleSession()->device() == pattern && pattern->isCapturing() &&
                   pattern->frameCount() > 3;
        });
    }
    // Waits for both sides, the model's capture state and the session's series, because the tests
    // go on to read from each of them.
    bool recording() {
        return drainUntil([&] {
            return state->engine().captureState == CaptureState::capturing() && coordinator->recording().session()->series();
        });
    }

    std::shared_ptr<MockCaptureDevice> pattern;
    CaptureDeviceID patternID;
    CaptureConfiguration configuration;
};

TEST_F(RecordingControlTest, RecordingTakesTheMonitorsDeviceOverAndHandsItBackWithoutARestart) {
    build();
    // The test moves the scheduler's time by hand, so the delay before the idle monitor starts
    // passes without waiting.
    scheduler.advance(EngineCoordinator::idleMonitorDelay);
    ASSERT_TRUE(monitorRuns());
    EXPECT_TRUE(coordinator->recording().idleSessionRunning());
    EXPECT_TRUE(state->engine().monitorState.isActive());

    test::LogCapture log;
    const int64_t before = pattern->frameCount();
    coordinator->startCapture(patternID, configuration);
    // These checks follow the call without any draining, so the take-over is complete when
    // startCapture returns. The device has changed sessions: the recording session holds it and
    // the idle one holds none, so two sessions never run it at once.
    EXPECT_TRUE(log.contains("Recording takes over the running inputs"));
    EXPECT_FALSE(coordinator->recording().idleSessionRunning());
    EXPECT_EQ(coordinator->recording().session()->device(), pattern);
    EXPECT_EQ(coordinator->recording().idleSession()->device(), nullptr);
    ASSERT_TRUE(recording());
    // A restart would count frame slots from zero again.
    EXPECT_GE(pattern->frameCount(), before);
    EXPECT_TRUE(pattern->isCapturing());

    // The live positions as a status tick left them.
    ClocksSnapshot clocks = state->clocks.snapshot();
    clocks.liveFrame = 100;
    clocks.liveDate = std::chrono::system_clock::now();
    clocks.oldestFrame = 3;
    clocks.bufferHeldSeconds = 1.6;
    clocks.recordedSeconds = 1.7;
    // The figures are written in by hand because no tick is awaited here; without values in place
    // first, finding them empty after the stop would prove nothing.
    state->clocks.apply(clocks);
    coordinator->stopCapture();
    EXPECT_TRUE(log.contains("Recording stopped; the inputs keep running"));
    EXPECT_TRUE(coordinator->recording().idleSessionRunning());
    EXPECT_EQ(coordinator->recording().idleSession()->device(), pattern);
    EXPECT_FALSE(state->engine().hasFrames);
    // They are cleared with the stop, before any tick.
    clocks = state->clocks.snapshot();
    EXPECT_FALSE(clocks.liveFrame);
    EXPECT_FALSE(clocks.liveDate);
    EXPECT_FALSE(clocks.oldestFrame);
    EXPECT_EQ(clocks.bufferHeldSeconds, 0);
    EXPECT_EQ(clocks.recordedSeconds, 0);
    // Two things are checked: the count did not fall back at the hand-over, and it goes on rising
    // afterwards, so the device is both unbroken and still running.
    const int64_t handedBack = pattern->frameCount();
    EXPECT_GE(handedBack, before);
    ASSERT_TRUE(drainUntil([&] { return pattern->frameCount() > handedBack + 2; }));
    EXPECT_TRUE(pattern->isCapturing());
}

TEST_F(RecordingControlTest, TheSwitcherRecordsItsInputsOnlyWhileTheRecordingHasIt) {
    // Input 1 runs inside the switcher; the inputs are recorded on their own while recording.
    state->settings().inputsStartInPreview.set(true);
    state->settings().recordInputs.set(true);
    build();
    scheduler.advance(EngineCoordinator::idleMonitorDelay);
    // The bare pointer is kept to compare identities later. If recording built a second switcher
    // instead of taking this one over, the comparisons below would fail even though the settings
    // are the same.
    auto* monitored = dynamic_cast<Switcher*>(coordinator->switcher());
    ASSERT_NE(monitored, nullptr);
    ASSERT_TRUE(drainUntil([&] {
        return coordinator->recording().idleSession()->device().get() == monitored && pattern->isCapturing();
    }));
    // Showing the inputs records nothing, so no input's own picture is prepared for recording.
    EXPECT_FALSE(monitored->recordsInputs());

    test::LogCapture log;
    coordinator->startCapture(patternID, configuration);
    ASSERT_TRUE(log.contains("Recording takes over the running inputs"));
    EXPECT_EQ(coordinator->switcher(), monitored);
    // The same switcher changes its behaviour at each hand-over: it records its inputs once the
    // recording owns it and stops doing so when the monitor gets it back.
    EXPECT_TRUE(monitored->recordsInputs());

    coordinator->stopCapture();
    ASSERT_TRUE(log.contains("Recording stopped; the inputs keep running"));
    EXPECT_EQ(coordinator->recording().idleSession()->device().get(), monitored);
    EXPECT_FALSE(monitored->recordsInputs());
}

TEST_F(RecordingControlTest, ARecordedSessionFolderOpensAsAnArchive) {
    // With no monitor wanted, the stop has nothing to hand the device to and must really stop it,
    // which is checked below.
    state->settings().monitorInputsWhenIdle.set(false);
    state->settings().keepRecordingAfterStop.set(true);
    build();
    coordinator->startCapture(patternID, configuration);
    ASSERT_TRUE(recording());
    // Waits for the folder as well as the frames, since the folder's path is needed for the
    // comparison after the stop.
    ASSERT_TRUE(drainUntil([&] {
        return coordinator->recording().session()->latestFrame() > 30 && coordinator->recorder()->sessionDirectory();
    }));
    const auto folder = coordinator->recorder()->sessionDirectory();
    ASSERT_TRUE(folder);

    coordinator->stopCapture();
    // The kept recording is announced some time after stopCapture returns. Opening the folder only
    // then means that the archive is read once the recording has been closed.
    ASSERT_TRUE(drainUntil([&] { return coordinator->keptRecordingURL().has_value(); }));
    EXPECT_EQ(*coordinator->keptRecordingURL(), *folder);
    EXPECT_FALSE(pattern->isCapturing());

    const ArchivedRecording archive(*folder);
    EXPECT_EQ(archive.series().format, configuration.format);
    // An index above zero means that at least one segment was entered in it, so the archive is not
    // just an empty folder with a format.
    EXPECT_GT(archive.segmentIndex().nextIndex(), 0);
}

TEST_F(RecordingControlTest, AShutdownWhileRecordingFinishesTheOpenSegment) {
    state->settings().monitorInputsWhenIdle.set(false);
    build();
    coordinator->startCapture(patternID, configuration);
    ASSERT_TRUE(recording());
    // Capture counts frames before the recorder's writer has made the session's folder.
    ASSERT_TRUE(drainUntil([&] {
        return coordinator->recording().session()->latestFrame() > 10 && coordinator->recorder()->sessionDirectory();
    }));
    const auto folder = coordinator->recorder()->sessionDirectory();
    ASSERT_TRUE(folder);

    test::LogCapture log;
    bool done = false;
    // Shutdown returns before its work is done and reports the end through the callback, so the
    // test keeps draining until the flag is set and only then looks at the log and the folder.
    coordinator->shutdown([&] { done = true; });
    ASSERT_TRUE(drainUntil([&] { return done; }));
    const auto messages = log.messages();
    // Only the start of the message is compared, because what follows names the series and differs
    // from run to run.
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& message) {
        return message.starts_with("Recording stopped for series");
    }));
    // The segment that was open is in the index, so the archive holds the frames recorded.
    const ArchivedRecording archive(*folder);
    EXPECT_GT(archive.segmentIndex().nextIndex(), 0);
}

TEST_F(RecordingControlTest, ADifferentConfigurationStopsTheMonitorAndStartsAfresh) {
    build();
    // Starts the monitor without the idle delay, so the scheduler need not be moved.
    coordinator->restartMonitor();
    ASSERT_TRUE(monitorRuns());
    test::LogCapture log;
    CaptureConfiguration other = configuration;
    other.format = state->mockProvider->patternDevice()->supportedFormats(configuration.connection).front();
    // The device's first format may be the very one in the settings. It is then given another
    // size, because an equal configuration would lead to the take-over that this test must avoid.
    if (other.format == configuration.format) other.format.width = 1280, other.format.height = 720;
    coordinator->startCapture(patternID, other);
    EXPECT_FALSE(log.contains("Recording takes over the running inputs"));
    EXPECT_FALSE(coordinator->recording().idleSessionRunning());
    // The recording session starts only once the monitor has stopped.
    EXPECT_EQ(coordinator->recording().session()->device(), nullptr);
    // Draining lets the monitor's stop complete, and the start that was waiting for it then goes
    // ahead on the same device with the new configuration.
    ASSERT_TRUE(recording());
    EXPECT_EQ(coordinator->recording().session()->device(), pattern);
    EXPECT_EQ(coordinator->recording().idleSession()->device(), nullptr);
    EXPECT_EQ(coordinator->recording().session()->configuration(), other);
}

TEST_F(RecordingControlTest, AnUnusableDriveLeavesTheMonitorRunningAndRecordsNothing) {
    // A folder on a volume that reports no capacity.
    state->settings().recordingRootURL.set(std::filesystem::path("/proc/velmorant-no-drive/recordings"));
    build();
    coordinator->restartMonitor();
    ASSERT_TRUE(monitorRuns());
    coordinator->startCapture(patternID, configuration);
    // The refusal is looked for once the executor has run its work; the alert is not expected
    // straight after the call.
    executor.drain();
    const auto alerts = state->alertsModel.alerts();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().title, "Vazaro drive unavailable");
    EXPECT_EQ(alerts.back().severity, OperatorAlert::Severity::critical);
    EXPECT_EQ(alerts.back().detail, "/proc/velmorant-no-drive/recordings");
    // The drive is checked before the monitor is touched, so a refused recording costs the
    // operator nothing: the inputs stay up and the recording session never gets a device.
    EXPECT_TRUE(coordinator->recording().idleSessionRunning());
    EXPECT_EQ(coordinator->recording().idleSession()->device(), pattern);
    EXPECT_EQ(coordinator->recording().session()->device(), nullptr);
}

TEST_F(RecordingControlTest, AQuickRestartMakesTheStopsLateStepsDoNothing) {
    build();
    coordinator->startCapture(patternID, configuration);
    ASSERT_TRUE(recording());
    // Monitoring is wanted, but the monitor is not running: the stop stops the device.
    state->settings().monitorInputsWhenIdle.set(false);
    // There is no draining between the stop and the next start, so the stop's completion is still
    // to come when the second recording begins. Monitoring is switched off only around the stop
    // and is wanted again by the time that completion runs.
    coordinator->stopCapture();
    state->settings().monitorInputsWhenIdle.set(true);
    coordinator->startCapture(patternID, configuration);
    ASSERT_TRUE(recording());
    // Gives whatever the first stop left behind its chance to run. A late step that ignored the
    // new recording would start the monitor, which is wanted again, or announce the first
    // recording as kept; the checks below rule out both.
    executor.drain();
    EXPECT_EQ(coordinator->recording().recordStarts(), 2);
    EXPECT_FALSE(coordinator->recording().idleSessionRunning());
    EXPECT_EQ(coordinator->recording().idleSession()->device(), nullptr);
    EXPECT_FALSE(coordinator->keptRecordingURL().has_value());
}

TEST_F(RecordingControlTest, AMissingInputOneIsReportedAndTheMonitorStartsInstead) {
    struct Case {
        std::string persistentID;
        std::string alert;
    };
    // The kind of input decides the wording: an identifier that begins with media: is reported as
    // missing from Media, other ones as a device that is not connected. The two titles differ, so
    // the first case's alert cannot satisfy the wait in the second.
    const Case cases[] = {{"unplugged-card", "Device not connected"}, {"media:clip", "Missing from Media"}};
    build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.persistentID);
        coordinator->startCapture(CaptureDeviceID{CaptureManufacturer::mock, c.persistentID}, configuration);
        // A running monitor is stopped first; the refusal comes once it has.
        ASSERT_TRUE(drainUntil([&] {
            const auto alerts = state->alertsModel.alerts();
            return !alerts.empty() && alerts.back().title == c.alert;
        }));
        EXPECT_EQ(state->alertsModel.alerts().back().detail, state->engine().deviceName);
        EXPECT_EQ(coordinator->recording().session()->device(), nullptr);
    }
    // The monitor runs the saved input 1.
    EXPECT_TRUE(coordinator->recording().idleSessionRunning());
    // The missing identifier was passed to startCapture only, and the saved selection still names
    // the pattern device, so that is what the monitor comes back with.
    ASSERT_TRUE(monitorRuns());
}

TEST_F(RecordingControlTest, WithoutInputOneThePlaceholderIsRecordedWithAWarning) {
    SwitcherInputSetting other;
    other.id = Uuid::random();
    other.deviceID = state->mockProvider->secondPatternDevice()->info().id;
    other.name = "CAM 2";
    other.configuration = configuration;
    state->settings().switcherInputs.set({other});
    // Input 1 is selected but names a device that does not exist, while the second input does.
    // This is the situation in which the operator may go on without input 1.
    state->settings().selectedDeviceID.set(CaptureDeviceID{CaptureManufacturer::mock, "gone"});
    state->settings().monitorInputsWhenIdle.set(false);
    build();
    coordinator->startSwitcherWithoutInputOne();
    executor.drain();
    const auto alerts = state->alertsModel.alerts();
    // The warning is searched for instead of being taken from the end of the list, so other alerts
    // raised by the start do not matter.
    const auto warning = std::find_if(alerts.begin(), alerts.end(), [](const OperatorAlert& alert) {
        return alert.title == "Input 1 is not connected";
    });
    ASSERT_NE(warning, alerts.end());
    EXPECT_EQ(warning->severity, OperatorAlert::Severity::warning);
    EXPECT_EQ(warning->detail, "Recording the other inputs. Input 1 joins the switcher when it is plugged in.");
    // The recording session runs the switcher, with the placeholder in input 1's place.
    auto* switcher = dynamic_cast<Switcher*>(coordinator->switcher());
    ASSERT_NE(switcher, nullptr);
    EXPECT_EQ(coordinator->recording().session()->wantedDeviceID(), switcher->info().id);
    const auto inputs = switcher->inputs();
    // (The replay input joins last once the recording runs.)
    ASSERT_GE(inputs.size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<PlaceholderCaptureDevice>(inputs[0]->device));
    // The placeholder carries the identifier of the device it stands for, so input 1 keeps its
    // place and its identity while the device is away.
    EXPECT_EQ(inputs[0]->device->info().id, state->settings().selectedDeviceID());
    EXPECT_EQ(inputs[1]->name(), "CAM 2");
}

TEST_F(RecordingControlTest, TheMonitorStartsOnlyWhenWantedAndOnce) {
    state->settings().monitorInputsWhenIdle.set(false);
    build();
    // Both ways of starting are tried, since each has to respect the setting by itself.
    coordinator->recording().startMonitor();
    coordinator->restartMonitor();
    EXPECT_FALSE(coordinator->recording().idleSessionRunning());

    state->settings().monitorInputsWhenIdle.set(true);
    test::LogCapture log;
    // The second call finds the monitor already running and must do nothing; the single message in
    // the log shows that the inputs were started once.
    coordinator->recording().startMonitor();
    coordinator->recording().startMonitor();
    EXPECT_TRUE(coordinator->recording().idleSessionRunning());
    const auto messages = log.messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Showing the inputs (not recording)"), 1);
    ASSERT_TRUE(monitorRuns());

    // A restart starts again only after the stop has completed, and the live store is empty in
    // between: the session's queue is held after the stop so that the new start waits.
    ASSERT_TRUE(drainUntil([&] { return state->liveFrameStore.frame().has_value(); }));
    coordinator->restartMonitor();
    EXPECT_FALSE(coordinator->recording().idleSessionRunning());
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // This job sits on the session's queue behind the stop and blocks it. The shared future is
    // captured by value because the job may have to be copied and a plain future cannot be.
    coordinator->recording().idleSession()->async([released] { released.wait(); });
    // The session counts as running as soon as the new start has been asked for, although its work
    // still waits on the blocked queue. In that gap no new frame can arrive, so the store must be
    // empty.
    ASSERT_TRUE(drainUntil([&] { return coordinator->recording().idleSessionRunning(); }));
    EXPECT_FALSE(state->liveFrameStore.frame().has_value());
    // Without this the queue would stay blocked, and neither the new start nor the frames awaited
    // below could follow.
    release.set_value();
    ASSERT_TRUE(monitorRuns());
    ASSERT_TRUE(drainUntil([&] { return state->liveFrameStore.frame().has_value(); }));
}

}  // namespace
}  // namespace velmorant
