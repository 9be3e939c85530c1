// Devices coming back: the idle monitor is kept running, a recording waiting for its device
// resumes on it when the operator wants that, and later coordinators of a test process quiet
// the earlier ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <stdexcept>

#include "CoordinatorFixture.h"
#include "DutyFakes.h"
#include "capture/CaptureSession.h"
#include "capture/MockCaptureDevice.h"
#include "engine/OnDutyActivity.h"
#include "program/ProgramClock.h"
#include "settings/AppSettings.h"
#include "capture/CaptureDeviceManager.h"
#include "capture/MockCaptureProvider.h"
#include "recordingservice/RecordingService.h"
#include "switcherservice/support/SwitcherTestSources.h"

namespace velmorant {
namespace {

constexpr std::string_view monitorStarted = "Showing the inputs (not recording)";

class DeviceChangesTest : public test::CoordinatorFixture {
protected:
    DeviceChangesTest() {
        pattern = state->mockProvider->patternDevice();
        patternID = pattern->info().id;
        state->settings().selectedDeviceID.set(patternID);
        state->settings().monitorInputsWhenIdle.set(true);
        // No launch task starts anything: the tests say when devices change.
        state->settings().autoStartCapture.set(false);
        state->syncEngineInputFromSettings();
    }

    void devicesChanged() { coordinator->devicesChanged(state->deviceManager->deviceInfos()); }
    bool recording() {
        return drainUntil([&] {
            return state->engine().captureState == CaptureState::capturing() && coordinator->recording().session()->series();
        });
    }
    /// Runs what the recording session has queued so far, and its hops to the main thread.
    void settle() {
        std::promise<void> done;
        coordinator->recording().session()->async([&] { done.set_value(); });
        done.get_future().wait();
        executor.drain();
    }
    static int count(const std::vector<std::string>& messages, std::string_view text) {
        return int(std::count(messages.begin(), messages.end(), std::string(text)));
    }

    std::shared_ptr<MockCaptureDevice> pattern;
    CaptureDeviceID patternID;
};

TEST_F(DeviceChangesTest, AnIdleMonitorThatIsNotRunningIsStartedOnce) {
    build();
    ASSERT_FALSE(coordinator->recording().idleSessionRunning());
    test::LogCapture log;
    devicesChanged();
    EXPECT_TRUE(coordinator->recording().idleSessionRunning());
    ASSERT_TRUE(drainUntil([&] { return coordinator->recording().idleSession()->device() == pattern && pattern->isCapturing(); }));
    devicesChanged();
    EXPECT_EQ(count(log.messages(), monitorStarted), 1);
    EXPECT_EQ(coordinator->recording().idleSession()->device(), pattern);
}

TEST_F(DeviceChangesTest, WhileRecordingTheMonitorIsLeftAlone) {
    state->settings().monitorInputsWhenIdle.set(false);
    build();
    coordinator->startCapture(patternID, state->settings().captureConfiguration());
    ASSERT_TRUE(recording());
    state->settings().monitorInputsWhenIdle.set(true);
    test::LogCapture log;
    devicesChanged();
    EXPECT_FALSE(coordinator->recording().idleSessionRunning());
    EXPECT_EQ(count(log.messages(), monitorStarted), 0);
    EXPECT_EQ(coordinator->recording().session()->device(), pattern);
}

TEST_F(DeviceChangesTest, ARecordingWaitingForItsDeviceResumesOnlyWhenWantedAndKnown) {
    struct Case {
        const char* name;
        bool resumeOnReconnect;
        bool publishedDevice;
        bool resumes;
    };
    for (const Case& c : {Case{"resume wanted", true, true, true}, Case{"resume not wanted", false, true, false},
                          Case{"no device in the published status", true, false, false}}) {
        SCOPED_TRACE(c.name);
        state->settings().monitorInputsWhenIdle.set(false);
        state->settings().resumeOnReconnect.set(c.resumeOnReconnect);
        build();
        coordinator->startCapture(patternID, state->settings().captureConfiguration());
        ASSERT_TRUE(recording());
        // The device goes away: the session waits for it.
        coordinator->recording().session()->captureDeviceWasRemoved(*pattern);
        ASSERT_TRUE(drainUntil([&] { return coordinator->recording().session()->state() == CaptureState::reconnecting(); }));
        if (!c.publishedDevice) state->engine.mutate([](EngineStatus& status) { status.deviceID.reset(); });

        devicesChanged();
        settle();
        if (c.resumes) {
            EXPECT_TRUE(drainUntil([&] { return coordinator->recording().session()->state() == CaptureState::capturing(); }));
            EXPECT_EQ(coordinator->recording().session()->device(), pattern);
        } else {
            EXPECT_EQ(coordinator->recording().session()->state(), CaptureState::reconnecting());
            EXPECT_EQ(coordinator->recording().session()->device(), nullptr);
        }
        coordinator.reset();
        executor.drain();
    }
}

TEST_F(DeviceChangesTest, ThePatternDevicesTakeTheStoredTestFormatAndEachOneSetWithoutATick) {
    const auto at = [](FrameRate rate) {
        const auto& formats = CaptureFormat::commonFormats();
        const auto found = std::find_if(formats.begin(), formats.end(),
                                        [&](const CaptureFormat& format) { return format.frameRate == rate; });
        if (found == formats.end()) throw std::runtime_error("no common format at this rate");
        return *found;
    };
    const CaptureFormat at5994 = at(FrameRate(1001, 60000)), at2997 = at(FrameRate(1001, 30000));
    const auto second = state->mockProvider->secondPatternDevice();
    state->settings().mockFormat.set(at2997);
    pattern->setDefaultFormat(at5994);
    second->setDefaultFormat(at5994);
    build();
    EXPECT_EQ(pattern->defaultFormat(), at2997);
    EXPECT_EQ(second->defaultFormat(), at2997);

    for (const CaptureFormat& format : {at5994, at2997}) {
        state->settings().mockFormat.set(format);
        EXPECT_EQ(pattern->defaultFormat(), format);
        EXPECT_EQ(second->defaultFormat(), format);
    }
    EXPECT_EQ(coordinator->statusTickCountForTests(), 0);

    // Once the coordinator is gone the setting reaches no device.
    coordinator.reset();
    executor.drain();
    state->settings().mockFormat.set(at5994);
    EXPECT_EQ(pattern->defaultFormat(), at2997);
}

TEST_F(DeviceChangesTest, ASavedInputListedAfterLaunchIsRecordedOnceByTheAutomaticStart) {
    constexpr std::string_view autoStarted = "Auto-starting capture (Settings \u2192 General)";
    // What happens before the automatic start task fires.
    enum class Operator { nothing, stopsBeforeTheCard, stopsAfterTheCard, startsAfterTheCard };
    struct Case {
        const char* name;
        bool saved;
        Operator acts;
        int autoStarts;
        bool records;
    };
    const Case cases[] = {
        {"card listed late", true, Operator::nothing, 1, true},
        {"no saved input", false, Operator::nothing, 0, false},
        {"stopped before the card", true, Operator::stopsBeforeTheCard, 0, false},
        {"stopped after the card", true, Operator::stopsAfterTheCard, 0, false},
        {"started after the card", true, Operator::startsAfterTheCard, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The card reaches the device list only after the coordinator is built.
        auto listed = std::make_shared<test::ListedDevices>();
        state->deviceManager->setProviders({listed});
        state->deviceManager->refresh();
        state->settings().selectedDeviceID.set(c.saved ? std::optional(patternID) : std::nullopt);
        state->settings().autoStartCapture.set(true);
        state->syncEngineInputFromSettings();
        ASSERT_FALSE(state->engine().deviceID);
        build();
        state->services.set(coordinator);
        test::LogCapture log;
        EXPECT_EQ(coordinator->pendingLaunchTasks(), std::vector<std::string>{"deferredStartup"});
        scheduler.advance(EngineCoordinator::deferredStartupDelay);
        if (c.acts == Operator::stopsBeforeTheCard) coordinator->stopCapture();

        listed->set({pattern});
        state->deviceManager->refresh();
        if (c.acts == Operator::stopsAfterTheCard) coordinator->stopCapture();
        if (c.acts == Operator::startsAfterTheCard) state->startCapture();
        scheduler.advance(EngineCoordinator::autoStartDelay);
        // Listed again, and again after the recording stopped: never a second start.
        state->deviceManager->refresh();
        scheduler.advance(EngineCoordinator::autoStartDelay);
        EXPECT_EQ(count(log.messages(), autoStarted), c.autoStarts);
        if (c.records) {
            EXPECT_TRUE(drainUntil([&] { return state->engine().captureState == CaptureState::capturing(); }));
            coordinator->stopCapture();
            ASSERT_TRUE(drainUntil([&] { return state->engine().captureState == CaptureState::idle(); }));
            state->deviceManager->refresh();
            scheduler.advance(EngineCoordinator::autoStartDelay);
        }
        settle();
        EXPECT_EQ(state->engine().captureState, CaptureState::idle());
        EXPECT_EQ(coordinator->recording().recordStarts(), c.records ? 1 : 0);
        EXPECT_EQ(count(log.messages(), autoStarted), c.autoStarts);
        EXPECT_TRUE(coordinator->pendingLaunchTasks().empty());
        state->services.set(nullptr);
        coordinator.reset();
        executor.drain();
    }
}

// ---- Earlier coordinators of a test process.

class EarlierCoordinatorsTest : public test::CoordinatorFixture {
protected:
    EarlierCoordinatorsTest() { stayAwake = awake; }

    /// Another coordinator in the same process, over a model of its own.
    std::shared_ptr<EngineCoordinator> another(bool underTest) {
        auto& model = models.emplace_back(test::makeState());
        model->settings().recordingRootURL.set(folder.path() / "recordings");
        EngineCoordinator::Environment environment;
        environment.mainExecutor = &executor;
        environment.scheduler = &scheduler;
        environment.mode = test::normalRun();
        environment.underTest = underTest;
        environment.playout.runsTimer = false;
        return std::make_shared<EngineCoordinator>(*model, credentials, folder.path() / "presets",
                                                   folder.path() / "media", std::move(environment));
    }
    ~EarlierCoordinatorsTest() override {
        // Coordinators go before their models.
        later.clear();
        executor.drain();
    }

    std::shared_ptr<test::CountingStayAwake> awake = std::make_shared<test::CountingStayAwake>();
    std::vector<std::unique_ptr<AppState>> models;
    std::vector<std::shared_ptr<EngineCoordinator>> later;
};

TEST_F(EarlierCoordinatorsTest, EachNewCoordinatorQuietsOnlyTheOneBeforeIt) {
    build();
    state->stream.mutate([](StreamStatus& stream) { stream.state = StreamState::live(std::chrono::system_clock::now()); });
    coordinator->publishStatus();
    ASSERT_EQ(awake->held(), 1);
    ASSERT_TRUE(coordinator->statusTimerRuns());
    ASSERT_TRUE(coordinator->programClock()->isRunning());

    test::LogCapture log;
    later.push_back(another(true));
    EXPECT_FALSE(coordinator->statusTimerRuns());
    EXPECT_TRUE(coordinator->onDuty().isRetired());
    EXPECT_EQ(awake->held(), 0);
    EXPECT_TRUE(log.contains(std::string(OnDutyActivity::endedMessage)));
    EXPECT_FALSE(coordinator->programClock()->isRunning());
    EXPECT_TRUE(later[0]->statusTimerRuns());

    // The third quiets the second only: the first, whose clock runs again, is not visited.
    coordinator->programClock()->start();
    later.push_back(another(true));
    EXPECT_FALSE(later[0]->statusTimerRuns());
    EXPECT_TRUE(later[0]->onDuty().isRetired());
    EXPECT_TRUE(later[1]->statusTimerRuns());
    EXPECT_TRUE(coordinator->programClock()->isRunning());

    // A coordinator outside a test process quiets nobody.
    later.push_back(another(false));
    EXPECT_TRUE(later[1]->statusTimerRuns());
    EXPECT_TRUE(later[1]->programClock()->isRunning());
}

}  // namespace
}  // namespace velmorant
