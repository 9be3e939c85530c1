// The recording service over the test pattern, settings and inputs of its own and a manual main
// thread: the monitor's device taken over by a recording and handed back without a restart, a
// fresh start and stop, a stop whose steps arrive after a new start, a missing input 1, and the
// shutdown with events still on their way.
#include "recordingservice/RecordingService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "support/TestSupport.h"
#include "audio/MeterLevelStore.h"
#include "base/MainExecutor.h"
#include "capture/CaptureSession.h"
#include "capture/MockCaptureDevice.h"
#include "capture/PlaceholderCaptureDevice.h"
#include "capture/VideoFrameStore.h"
#include "media/WaveformStore.h"
#include "program/ProgramBus.h"
#include "recording/ArchivedRecording.h"
#include "recording/RecordingEngine.h"
#include "recording/SignalGapStore.h"
#include "recordingservice/LiveMonitorSink.h"
#include "recordingservice/RecordingInputs.h"
#include "recordingservice/RecordingSettings.h"

namespace velmorant {
namespace {

const FrameRate rate5994{1001, 60000};
const FrameRate rate2997{1001, 30000};

CaptureFormat patternFormat(FrameRate rate) {
    for (const CaptureFormat& format : CaptureFormat::commonFormats())
        if (format.height == 720 && format.frameRate == rate && format.scanMode == ScanMode::progressive) return format;
    CaptureFormat format = CaptureConfiguration::standard().format;
    format.frameRate = rate;
    return format;
}

class TestSettings final : public RecordingSettings {
public:
    bool monitorInputsWhenIdle() const override { return monitor; }
    std::optional<CaptureDeviceID> selectedDeviceID() const override { return selected; }
    CaptureConfiguration captureConfiguration() const override { return configuration; }
    RecordingCodec codec() const override { return RecordingCodec::proRes422; }
    RecordingConfiguration recordingConfiguration() const override {
        RecordingConfiguration recording;
        recording.rootURL = root;
        recording.codec = RecordingCodec::proRes422;
        recording.segmentSeconds = segmentSeconds;
        recording.bufferSeconds = 60;
        recording.minimumFreeBytes = 0;
        return recording;
    }
    InputRecorders::Settings inputRecorderSettings() const override {
        ++inputSettingsReads;
        InputRecorders::Settings settings;
        settings.rootURL = root;
        settings.segmentSeconds = segmentSeconds;
        return settings;
    }
    CaptureFormat nominalFormat() const override { return configuration.format; }
    bool hasSavedInputs() const override { return savedInputs; }
    std::vector<Connection> connectChanges(std::function<void()> changed) override {
        std::vector<Connection> connections;
        connections.push_back(changes.connect([changed = std::move(changed)] { changed(); }));
        return connections;
    }

    Signal<> changes;
    bool monitor = true;
    std::optional<CaptureDeviceID> selected;
    CaptureConfiguration configuration = CaptureConfiguration::standard();
    std::filesystem::path root;
    double segmentSeconds = 2;
    mutable int inputSettingsReads = 0;
    bool savedInputs = false;
};

/// Input 1's devices by id, no switcher; whether a recording runs follows the service's own
/// capture state, as the show's model does.
class TestInputs final : public RecordingInputs {
public:
    std::shared_ptr<CaptureDevice> device(const CaptureDeviceID& id) override {
        const auto found = devices.find(id.persistentID);
        return found == devices.end() ? nullptr : found->second;
    }
    std::shared_ptr<CaptureDevice> placeholder(const CaptureDeviceID& id) override {
        lastPlaceholder = std::make_shared<PlaceholderCaptureDevice>(id, "Camera 1", "Not connected");
        return lastPlaceholder;
    }
    bool needsSwitcher() const override { return false; }
    std::shared_ptr<CaptureDevice> runSwitcherAround(std::shared_ptr<CaptureDevice>, const CaptureConfiguration&) override {
        return nullptr;
    }
    std::shared_ptr<CaptureDevice> runningSwitcher() const override { return nullptr; }
    void dropSwitcher() override { ++switcherDrops; }
    void switcherRecordsInputs(bool) override {}
    void showSavedInputs() override { ++savedInputsShown; }
    bool recording() const override { return captureState.isActive(); }

    std::map<std::string, std::shared_ptr<CaptureDevice>> devices;
    std::shared_ptr<CaptureDevice> lastPlaceholder;
    CaptureState captureState;
    int switcherDrops = 0, savedInputsShown = 0;
};

class RecordingServiceTest : public testing::Test {
protected:
    void build(FrameRate rate) {
        inputs.captureState = CaptureState::idle();
        inputs.lastPlaceholder.reset();
        inputs.switcherDrops = 0;
        states.clear();
        seriesTold.clear();
        alerts.clear();
        settings.configuration = CaptureConfiguration::standard();
        settings.configuration.format = patternFormat(rate);
        settings.root = folder.path();
        pattern = std::make_shared<MockCaptureDevice>(MockCaptureDevice::Source::testPattern(), settings.configuration.format);
        patternID = pattern->info().id;
        inputs.devices[patternID.persistentID] = pattern;
        settings.selected = patternID;

        service = RecordingService::create(RecordingService::Environment{
            &executor, &settings, &inputs, liveFrames, std::make_shared<WaveformStore>(rate, 60.0),
            std::make_shared<SignalGapStore>()});
        connections.add(service->connectCaptureState([this](const CaptureState& state) {
            inputs.captureState = state;
            states.push_back(state);
        }));
        connections.add(service->connectSeries([this](const std::optional<RecordingSeries>& series) {
            seriesTold.push_back(series);
        }));
        connections.add(service->connectAlert([this](const RecordingAlert& alert) { alerts.push_back(alert); }));
        service->makeRecorders();
        service->attachProgram(bus, std::make_shared<MeterLevelStore>());
        service->connectSinks();
        service->startStorage();
        service->listen();
    }

    void TearDown() override { finish(); }

    /// Lets the service go as its owner does: sessions first, then the rest.
    void finish() {
        connections.clear();
        if (service) {
            service->stopSessions();
            service->shutdown();
        }
        executor.drain();
        service.reset();
    }

    bool drainUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (true) {
            executor.drain();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    bool monitorRuns() {
        return drainUntil([&] {
            return service->idleSession()->device() == pattern && pattern->isCapturing() && pattern->frameCount() > 3;
        });
    }
    bool recording() {
        return drainUntil([&] {
            return service->snapshot()->captureState == CaptureState::capturing() && service->snapshot()->series &&
                   service->session()->latestFrame() > 5;
        });
    }

    test::TemporaryFolder folder;
    ManualExecutor executor;
    TestSettings settings;
    TestInputs inputs;
    std::shared_ptr<VideoFrameStore> liveFrames = std::make_shared<VideoFrameStore>();
    std::shared_ptr<ProgramBus> bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>());
    std::shared_ptr<MockCaptureDevice> pattern;
    CaptureDeviceID patternID;
    std::shared_ptr<RecordingService> service;
    std::vector<CaptureState> states;
    std::vector<std::optional<RecordingSeries>> seriesTold;
    std::vector<RecordingAlert> alerts;
    ConnectionBag connections;
};

class RecordingServiceRateTest : public RecordingServiceTest, public testing::WithParamInterface<FrameRate> {};

TEST_P(RecordingServiceRateTest, ARecordingTakesTheMonitorsDeviceOverAndHandsItBackWithoutARestart) {
    build(GetParam());
    service->startMonitor();
    ASSERT_TRUE(monitorRuns());
    EXPECT_TRUE(service->snapshot()->monitorRunning);
    ASSERT_TRUE(drainUntil([&] { return liveFrames->frame().has_value(); }));

    const int64_t before = pattern->frameCount();
    service->startRecording(patternID, settings.configuration);
    EXPECT_FALSE(service->idleSessionRunning());
    EXPECT_FALSE(service->snapshot()->monitorRunning);
    EXPECT_EQ(service->session()->device(), pattern);
    EXPECT_EQ(service->idleSession()->device(), nullptr);
    ASSERT_TRUE(recording());
    // The series runs at the input's rate, and the device was never restarted (its frame count
    // would start again from zero).
    EXPECT_EQ(service->snapshot()->series->format.frameRate, GetParam());
    ASSERT_FALSE(seriesTold.empty());
    ASSERT_TRUE(seriesTold.back());
    EXPECT_EQ(seriesTold.back()->id, service->snapshot()->series->id);
    EXPECT_GE(pattern->frameCount(), before);
    // The recorder opens the session folder on its own queue, after the session's first frames.
    ASSERT_TRUE(drainUntil([&] { return service->recorder()->sessionDirectory().has_value(); }));
    EXPECT_EQ(service->recorder()->sessionDirectory()->parent_path(), folder.path());

    int stopped = 0;
    EXPECT_TRUE(service->stopRecording([&] { ++stopped; }));
    EXPECT_TRUE(service->idleSessionRunning());
    EXPECT_TRUE(service->snapshot()->monitorRunning);
    EXPECT_EQ(service->idleSession()->device(), pattern);
    EXPECT_EQ(service->session()->device(), nullptr);
    const int64_t handedBack = pattern->frameCount();
    EXPECT_GE(handedBack, before);
    ASSERT_TRUE(drainUntil([&] { return pattern->frameCount() > handedBack + 2 && !service->snapshot()->series; }));
    EXPECT_TRUE(pattern->isCapturing());
    // A hand-back runs no stop steps: the session was never stopped.
    EXPECT_EQ(stopped, 0);
    EXPECT_EQ(inputs.switcherDrops, 0);
}

TEST_P(RecordingServiceRateTest, AFreshRecordingStopsWithItsDeviceAndTheMonitorStartsAfterwards) {
    settings.monitor = false;
    build(GetParam());
    service->startRecording(patternID, settings.configuration);
    ASSERT_TRUE(recording());
    EXPECT_EQ(service->snapshot()->series->format.frameRate, GetParam());

    // The monitor is wanted again once the recording is over; the stop does not hand back.
    int stopped = 0;
    const int drops = inputs.switcherDrops;
    EXPECT_FALSE(service->stopRecording([&] { ++stopped; }));
    settings.monitor = true;
    // The stop lets the switcher go at once.
    EXPECT_EQ(inputs.switcherDrops, drops + 1);
    ASSERT_TRUE(drainUntil([&] { return stopped == 1; }));
    EXPECT_FALSE(inputs.recording());
    EXPECT_TRUE(service->idleSessionRunning());
    EXPECT_TRUE(monitorRuns());
}

INSTANTIATE_TEST_SUITE_P(Rates, RecordingServiceRateTest, testing::Values(rate5994, rate2997),
                         [](const testing::TestParamInfo<FrameRate>& info) {
                             return info.param == rate5994 ? std::string("p5994") : std::string("p2997");
                         });

TEST_F(RecordingServiceTest, AStopsStepsThatArriveAfterANewStartChangeNothing) {
    struct Case {
        bool newStart;
        int stopped, keptOld;
    };
    const Case cases[] = {{false, 1, 1}, {true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newStart);
        settings.monitor = false;
        build(rate5994);
        service->startRecording(patternID, settings.configuration);
        ASSERT_TRUE(recording());

        const int64_t startCount = service->recordStarts();
        int stopped = 0, keptOld = 0;
        EXPECT_FALSE(service->stopRecording([&] { ++stopped; }));
        service->whenWritten(startCount, false, [&] { ++keptOld; });
        if (c.newStart) service->startRecording(patternID, settings.configuration);
        // The stop's steps are on their way now; the monitor would start with them.
        settings.monitor = true;
        if (c.newStart) {
            ASSERT_TRUE(recording());
            int keptNew = 0;
            service->whenWritten(service->recordStarts(), false, [&] { ++keptNew; });
            ASSERT_TRUE(drainUntil([&] { return keptNew == 1; }));
        } else {
            ASSERT_TRUE(drainUntil([&] { return stopped == 1 && keptOld == 1; }));
        }
        executor.drain();
        EXPECT_EQ(stopped, c.stopped);
        EXPECT_EQ(keptOld, c.keptOld);
        EXPECT_EQ(service->idleSessionRunning(), !c.newStart);
        EXPECT_EQ(service->session()->device() == pattern, c.newStart);
        finish();
    }
}

TEST_F(RecordingServiceTest, AMissingInputOneIsToldAndKeptInItsPlaceOnlyBesideSavedInputs) {
    struct Case {
        bool savedInputs;
        bool monitorRuns;
    };
    const Case cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.savedInputs);
        build(rate2997);
        settings.savedInputs = c.savedInputs;
        const CaptureDeviceID missing{CaptureManufacturer{}, "absent-camera"};
        settings.selected = missing;
        service->startRecording(missing, settings.configuration);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].kind, RecordingAlert::Kind::inputMissing);
        EXPECT_EQ(alerts[0].deviceID, missing);
        // Nothing is recorded; the monitor starts in its place when it can.
        EXPECT_EQ(service->session()->device(), nullptr);
        EXPECT_EQ(service->idleSessionRunning(), c.monitorRuns);
        EXPECT_EQ(inputs.lastPlaceholder != nullptr, c.monitorRuns);
        if (c.monitorRuns)
            EXPECT_TRUE(drainUntil([&] { return service->idleSession()->device() == inputs.lastPlaceholder; }));
        finish();
    }
}

TEST_F(RecordingServiceTest, TheRecordersFollowTheirSettingsOnceOnTheMainThreadUntilShutdown) {
    build(rate2997);
    executor.drain();
    const std::filesystem::path first = folder.path();
    EXPECT_EQ(service->recorder()->configuration().rootURL, first);

    const std::filesystem::path second = folder.path() / "second";
    settings.root = second;
    settings.segmentSeconds = 6;
    const int reads = settings.inputSettingsReads;
    settings.changes.emit();
    settings.changes.emit();
    // Applied on the main thread, once for both changes.
    EXPECT_EQ(service->recorder()->configuration().rootURL, first);
    executor.drain();
    EXPECT_EQ(settings.inputSettingsReads, reads + 1);
    // The recorder takes it on its own queue.
    EXPECT_TRUE(drainUntil([&] { return service->recorder()->configuration().rootURL == second; }));
    EXPECT_EQ(service->recorder()->configuration().segmentSeconds, 6);
    EXPECT_EQ(service->inputRecorders()->settings().rootURL, second);
    EXPECT_EQ(service->inputRecorders()->settings().segmentSeconds, 6);

    service->stopSessions();
    service->shutdown();
    settings.root = first;
    settings.changes.emit();
    executor.drain();
    EXPECT_EQ(settings.inputSettingsReads, reads + 1);
    EXPECT_EQ(service->inputRecorders()->settings().rootURL, second);
}

TEST_F(RecordingServiceTest, AfterShutdownEventsOnTheirWayAreNotToldAndTheDeviceIsReleased) {
    settings.monitor = false;
    build(rate5994);
    std::vector<std::shared_ptr<const RecordingSnapshot>> snapshots;
    connections.add(service->connectSnapshot(
        [&](const std::shared_ptr<const RecordingSnapshot>& snapshot) { snapshots.push_back(snapshot); }));
    service->startRecording(patternID, settings.configuration);
    // Wait off the main thread until the session has started; its events wait in the executor.
    executor.drain();
    states.clear();
    seriesTold.clear();
    snapshots.clear();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (service->session()->latestFrame() < 10 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(service->session()->latestFrame(), 10);

    service->stopSessions();
    service->shutdown();
    service->shutdown();
    executor.drain();
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(seriesTold.empty());
    EXPECT_TRUE(snapshots.empty());
    EXPECT_EQ(service->session()->device(), nullptr);
    EXPECT_FALSE(pattern->isCapturing());
    // The series' end reached the recorder before it shut down: the open segment is indexed.
    const auto sessionFolder = service->recorder()->sessionDirectory();
    ASSERT_TRUE(sessionFolder);
    EXPECT_GT(ArchivedRecording(*sessionFolder).segmentIndex().nextIndex(), 0);
}

}  // namespace
}  // namespace velmorant
