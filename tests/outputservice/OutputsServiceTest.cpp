// The outputs service over a scripted playout family, settings of its own and a manual main
// thread: how it follows its settings, what each failure shows, how an automatic mode follows
// Program's format, what a lost card raises, the device list and the shutdown.
#include "outputservice/OutputsService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "base/MainExecutor.h"
#include "devices/outputs/HardwareProgramOutput.h"
#include "devices/outputs/ProgramPlayout.h"
#include "outputservice/OutputsConfiguration.h"
#include "outputservice/OutputsSettings.h"
#include "program/ProgramClock.h"

namespace velmorant {
namespace {

// Written as duration, then timescale: a frame lasts 1001/60000 s, which is 59.94 frames per
// second.
const FrameRate rate5994{1001, 60000};
const FrameRate rate2997{1001, 30000};

// Stands in for a card's playout without hardware: it notes how it was started, counts its stops
// and accepts or refuses pictures as the test tells it.
class ScriptedPlayout final : public ProgramPlayout {
public:
    explicit ScriptedPlayout(std::optional<std::string> startFailure) : startFailure_(std::move(startFailure)) {}
    void start(uint32_t modeID, uint32_t, HardwareOutputConnection, int64_t audioChannels, int64_t) override {
        // Thrown before anything is noted, so a refused start leaves isRunning() false and
        // startedMode at 0.
        if (startFailure_) throw std::runtime_error(*startFailure_);
        startedMode = modeID;
        startedChannels = audioChannels;
        running_ = true;
    }
    bool schedule(PixelBufferRef) override { return !refuses; }
    bool scheduleAudio(const int32_t*, int64_t) override { return true; }
    void stop() override {
        running_ = false;
        ++stops;
    }
    bool isRunning() const override { return running_; }
    int64_t framesLate() const override { return 0; }
    int64_t framesDropped() const override { return 0; }
    int64_t bufferedFrames() const override { return 0; }
    std::string referenceStatus() const override { return {}; }

    // Neither starting value can come from a real start here: the listed modes are numbered from
    // 1, and a negative channel setting is turned into 0 before use. A playout that was not
    // started can thus be told apart.
    uint32_t startedMode = 0;
    int64_t startedChannels = -1;
    std::atomic<int> stops{0};
    std::atomic<bool> refuses{false};

private:
    std::optional<std::string> startFailure_;
    std::atomic<bool> running_{false};
};

/// "Card A" with 1080p59.94, 1080p29.97 and 720p59.94.
class ScriptedFamily final : public HardwareOutputBackend {
public:
    // Counted before the lock is taken. A listing can run while the test's thread goes on, hence
    // the atomic count and the mutex around the list.
    std::vector<HardwareOutputDevice> devices() override {
        ++listings;
        std::lock_guard lock(mutex);
        return listed;
    }
    std::vector<HardwareOutputMode> modes(const std::string& id, HardwareOutputConnection) override {
        return id == card.id ? modeList : std::vector<HardwareOutputMode>{};
    }
    // A null result stands for a card that cannot be opened and is not counted. `opened` therefore
    // counts playouts handed out, including one whose start then throws, and `last` keeps the
    // newest alive for the test to inspect after the service has let go of it.
    std::shared_ptr<ProgramPlayout> open(const std::string& id) override {
        if (id != card.id || !opens) return nullptr;
        ++opened;
        last = std::make_shared<ScriptedPlayout>(startFailure);
        return last;
    }

    // The final 8 is the card's audio channel maximum, which the automatic mode test uses to work
    // out the channels it expects.
    HardwareOutputDevice card{"card-a", "Card A", true, true, 8};
    // There is no 24 fps mode, so a Program at that rate finds no match. The 720p mode does not
    // fit the 1920x1080 Program of these tests, so it is reached by choosing mode 3 outright.
    std::vector<HardwareOutputMode> modeList{
        {1, "1080p59.94", 1920, 1080, rate5994, false, true},
        {2, "1080p29.97", 1920, 1080, rate2997, false, false},
        {3, "720p59.94", 1280, 720, rate5994, false, false},
    };
    std::mutex mutex;
    std::vector<HardwareOutputDevice> listed{card};  // under mutex
    std::atomic<int> listings{0};
    bool opens = true;
    std::optional<std::string> startFailure;
    int opened = 0;
    std::shared_ptr<ScriptedPlayout> last;
};

// The setters store a value and tell the listeners. Assigning `hardware` or `format` directly
// tells no one, which lets a test call applyHardwareOutput() itself with no change waiting on the
// executor.
class TestOutputsSettings final : public OutputsSettings {
public:
    HardwareOutputSettings hardwareOutput() const override { return hardware; }
    NDIOutputSettings ndiOutput() const override { return ndi; }
    CaptureFormat programFormat() const override { return format; }
    Connection connectHardwareOutput(std::function<void()> changed) override {
        return hardwareChanged.connect(std::move(changed));
    }
    Connection connectNDIOutput(std::function<void()> changed) override { return ndiChanged.connect(std::move(changed)); }

    void setHardware(HardwareOutputSettings value) {
        // Stored before the signal goes out, so a listener that reads the settings at once gets
        // the new value.
        hardware = std::move(value);
        hardwareChanged.emit();
    }
    void setNDI(NDIOutputSettings value) {
        ndi = std::move(value);
        ndiChanged.emit();
    }

    HardwareOutputSettings hardware;
    NDIOutputSettings ndi;
    CaptureFormat format{1920, 1080, rate5994};
    Signal<> hardwareChanged, ndiChanged;
};

// Gives each test its own service, wired to the scripted family, the settings and an executor that
// runs posted tasks when drained. The service is given plain pointers to `executor` and
// `settings`; they are declared before it and so are destroyed after it.
class OutputsServiceTest : public testing::Test {
protected:
    OutputsServiceTest() {
        service = OutputsService::create({&executor, clock, family, &settings});
        // Connected after create(), so `heard` and `alerts` hold what the service reports from
        // here on.
        snapshots = service->connectSnapshot([this](const std::shared_ptr<const OutputsSnapshot>& snapshot) {
            heard.push_back(snapshot);
        });
        alerting = service->connectAlert([this](const OutputsAlert& alert) { alerts.push_back(alert); });
    }
    // Runs before any member is destroyed, so the shutdown still finds the executor and settings
    // alive. A test that has reset the service leaves nothing to do here.
    ~OutputsServiceTest() override {
        if (service) service->shutdown();
    }
    // Leaving out the mode asks for the automatic one, which is matched to Program's format.
    static HardwareOutputSettings onCardA(std::optional<uint32_t> modeID = std::nullopt) {
        HardwareOutputSettings wanted;
        wanted.enabled = true;
        wanted.deviceID = "card-a";
        wanted.modeID = modeID;
        return wanted;
    }
    // Feeds the output exactly as many refused ticks as it takes to give up, without waiting for a
    // real clock. An output must be running. The limit is read from HardwareProgramOutput, so the
    // helper follows if that number changes.
    void refuseUntilFailed() {
        family->last->refuses = true;
        for (int64_t i = 0; i < HardwareProgramOutput::refusalsUntilFailed; ++i) {
            ProgramTick tick;
            tick.number = i;
            tick.frameRate = rate5994;
            tick.time = rate5994.time(i);
            service->hardwareOutput()->handleTickForTesting(tick);
        }
    }

    ManualExecutor executor;
    std::shared_ptr<ProgramClock> clock = ProgramClock::create(rate5994, nullptr);
    std::shared_ptr<ScriptedFamily> family = std::make_shared<ScriptedFamily>();
    TestOutputsSettings settings;
    std::shared_ptr<OutputsService> service;
    std::vector<std::shared_ptr<const OutputsSnapshot>> heard;
    std::vector<OutputsAlert> alerts;
    Connection snapshots, alerting;
};

TEST_F(OutputsServiceTest, ASettingsChangeIsAppliedOnceOnTheMainThreadUnlessAppliedBefore) {
    struct Case {
        const char* name;
        int changes;
        bool appliedAtOnce;
    };
    const Case cases[] = {{"one change", 1, false}, {"three changes", 3, false}, {"applied at once", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts every case with the output off and no task waiting; otherwise a case would
        // inherit the running output of the one before it, and the count of opened cards would
        // mean nothing.
        settings.setHardware({});
        service->applyHardwareOutput();
        executor.drain();
        family->opened = 0;
        // Modes alternate from 1: three changes ask for 1, 2 and 1, so an odd number of changes
        // ends on mode 1. Applying an earlier change in place of the last would show in the mode
        // or in the count.
        for (int i = 0; i < c.changes; ++i) settings.setHardware(onCardA(i % 2 == 0 ? 1u : 2u));
        EXPECT_EQ(family->opened, 0) << "a change waits for the main thread";
        if (c.appliedAtOnce) {
            service->applyHardwareOutput();
            EXPECT_EQ(family->opened, 1);
        }
        // In the last case the change was already applied by hand, so the task still waiting must
        // not open the card a second time.
        executor.drain();
        EXPECT_EQ(family->opened, 1);
        ASSERT_NE(service->hardwareOutput(), nullptr);
        EXPECT_EQ(family->last->startedMode, c.changes % 2 == 1 ? 1u : 2u) << "the last settings are applied";
        EXPECT_EQ(service->snapshot()->hardware.state, HardwareProgramOutputStatus::State::running);
        EXPECT_TRUE(alerts.empty());
    }
    // Turned off in the settings, the output stops and the snapshot is empty again.
    const auto playout = family->last;
    // The playout was kept above because the service drops its output here, and the test still has
    // to see that it was stopped.
    settings.setHardware({});
    executor.drain();
    EXPECT_EQ(service->hardwareOutput(), nullptr);
    EXPECT_GE(playout->stops.load(), 1);
    EXPECT_FALSE(playout->isRunning());
    EXPECT_EQ(service->snapshot()->hardware, HardwareProgramOutputStatus{});
}

TEST_F(OutputsServiceTest, EachFailureLeavesTheOutputOffShowsWhyAndRaisesOneAlert) {
    struct Case {
        const char* name;
        HardwareOutputSettings wanted;
        FrameRate programRate;
        bool opens;
        std::optional<std::string> startFailure;
        std::string detail;
    };
    HardwareOutputSettings noDevice = onCardA();
    noDevice.deviceID.reset();
    HardwareOutputSettings otherCard = onCardA();
    otherCard.deviceID = "card-b";
    // Shared by two cases: a card missing from the list and a listed card that does not open look
    // the same to the user.
    const std::string notConnected =
        "The output device is not connected. Connect it, then choose it again in Settings \u203A Outputs.";
    // Each row breaks one step on the way to a running output: choosing a device, finding it,
    // opening it, matching a mode to Program, and starting. Only the last row gets as far as a
    // playout, whose exception text ends up in the message.
    const Case cases[] = {
        {"no device chosen", noDevice, rate5994, true, {}, "Choose an output device in Settings \u203A Outputs."},
        {"device not listed", otherCard, rate5994, true, {}, notConnected},
        {"device does not open", onCardA(), rate2997, false, {}, notConnected},
        {"no mode for Program", onCardA(), FrameRate{1, 24}, true, {},
         "Card A has no format for Program (" + CaptureFormat{1920, 1080, FrameRate{1, 24}}.standardName() +
             "). Choose a format in Settings \u203A Outputs."},
        {"start refused", onCardA(), rate2997, true, "Device busy", "Hardware error: Device busy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        family->opens = c.opens;
        family->startFailure = c.startFailure;
        // Set directly, with no signal, so the one call to applyHardwareOutput() below is the sole
        // cause of the single alert expected.
        settings.format.frameRate = c.programRate;
        settings.hardware = c.wanted;
        service->applyHardwareOutput();
        EXPECT_EQ(service->hardwareOutput(), nullptr);
        EXPECT_EQ(service->snapshot()->hardware.state, HardwareProgramOutputStatus::State::failed);
        EXPECT_EQ(service->snapshot()->hardware.failure, c.detail);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0], (OutputsAlert{"Hardware output is off", c.detail}));
        ASSERT_FALSE(heard.empty());
        // Compares the pointers, not the contents: the object handed to listeners must be the very
        // one snapshot() returns.
        EXPECT_EQ(heard.back(), service->snapshot()) << "listeners hear the snapshot that is shown";
    }
}

TEST_F(OutputsServiceTest, AnAutomaticModeMatchesProgramAndFollowsItsFormat) {
    struct Case {
        FrameRate programRate;
        uint32_t mode;
    };
    const Case cases[] = {{rate5994, 1}, {rate2997, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        settings.format.frameRate = c.programRate;
        // No mode is given, so the service picks one: 59.94 leads to mode 1 and 29.97 to mode 2.
        settings.hardware = onCardA();
        service->applyHardwareOutput();
        ASSERT_NE(service->hardwareOutput(), nullptr);
        EXPECT_EQ(family->last->startedMode, c.mode);
    }
    // Program at 29.97 stays on its mode; at 59.94 again the output restarts on the matching one.
    const int opened = family->opened;
    // The format still has the 29.97 rate of the last case, so the matching mode is unchanged and
    // the card must not be reopened.
    service->followProgramFormat(settings.format);
    EXPECT_EQ(family->opened, opened);
    settings.format.frameRate = rate5994;
    service->followProgramFormat(settings.format);
    EXPECT_EQ(family->opened, opened + 1);
    EXPECT_EQ(family->last->startedMode, 1u);
    // A chosen mode never follows Program.
    settings.hardware = onCardA(3);
    // Applying the chosen mode opens the card once more, the second time since `opened` was taken.
    // The change of format after it must add nothing, so the total stays at two.
    service->applyHardwareOutput();
    settings.format.frameRate = rate2997;
    service->followProgramFormat(settings.format);
    EXPECT_EQ(family->opened, opened + 2);
    EXPECT_EQ(family->last->startedMode, 3u);
    EXPECT_EQ(family->last->startedChannels, OutputsConfiguration::outputAudioChannels(settings.hardware.audioChannels, 8));
}

TEST_F(OutputsServiceTest, OnlyARunningOutputThatIsLostRaisesOneAlertAndItsStatusIsReadAtMostTwiceASecond) {
    settings.hardware = onCardA();
    service->applyHardwareOutput();
    ASSERT_NE(service->hardwareOutput(), nullptr);
    // The argument is the time in seconds. This first read sets the point from which the half
    // second is measured.
    service->publishStatus(1.0);
    ASSERT_EQ(service->snapshot()->hardware.state, HardwareProgramOutputStatus::State::running);

    // The output has now failed, but the snapshot does not show it until the status is read again.
    refuseUntilFailed();
    service->publishStatus(1.25);
    EXPECT_EQ(service->snapshot()->hardware.state, HardwareProgramOutputStatus::State::running) << "read again too soon";
    // Exactly half a second after the read at 1.0, so this one counts; the call at 1.25 was
    // skipped and did not restart the wait.
    service->publishStatus(1.5);
    EXPECT_EQ(service->snapshot()->hardware.state, HardwareProgramOutputStatus::State::failed);
    const OutputsAlert lost{"Hardware output lost", "Card A stopped taking pictures. Is it still connected?"};
    ASSERT_EQ(alerts, std::vector<OutputsAlert>{lost});
    // Failed stays failed: no further alert however often it is read, and no new snapshot.
    const size_t snapshotsHeard = heard.size();
    // One second apart, so none of these reads is skipped for coming too soon; the silence is due
    // to the state being unchanged.
    for (int i = 0; i < 10; ++i) service->publishStatus(2.0 + i);
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(heard.size(), snapshotsHeard);
}

TEST_F(OutputsServiceTest, TheDeviceListArrivesInOneMainThreadTaskWhileTheServiceLives) {
    const HardwareOutputDevice other{"card-b", "Card B", true, false, 2};
    {
        std::lock_guard lock(family->mutex);
        // Card B comes first on purpose: the snapshot has to keep the family's order.
        family->listed = {other, family->card};
    }
    service->refreshDevices();
    // Waits for the listing itself, not for its result to be shown; that takes the executor, which
    // the test drains by hand.
    service->waitForDevices();
    EXPECT_TRUE(service->snapshot()->devices.empty()) << "posted to the main thread, not yet shown";
    executor.drain();
    EXPECT_EQ(service->snapshot()->devices, (std::vector<HardwareOutputDevice>{other, family->card}));

    // A list that arrives after the service went changes nothing and reaches no one.
    service->refreshDevices();
    service->waitForDevices();
    const size_t snapshotsHeard = heard.size();
    // The second list is already posted when the service goes, so draining runs a task whose
    // service no longer exists. It must neither touch the service nor keep it alive.
    service.reset();
    executor.drain();
    // Two listings show that the second request did reach the family, so the missing snapshot is
    // not for want of an answer.
    EXPECT_EQ(family->listings.load(), 2);
    EXPECT_EQ(heard.size(), snapshotsHeard);
}

TEST_F(OutputsServiceTest, ShutdownStopsTheOutputsAndEndsEveryConnection) {
    settings.hardware = onCardA();
    service->applyHardwareOutput();
    const auto playout = family->last;
    ASSERT_NE(service->hardwareOutput(), nullptr);
    // Posts a task asking for mode 2. If it were still applied after the shutdown, `opened` would
    // rise to 2.
    settings.setHardware(onCardA(2));  // a change that waits for the main thread
    const int listed = family->listings;
    service->refreshDevices();  // a listing that may still be asking the family
    // Taken before the shutdown, so the comparison at the end also covers shutdown() itself:
    // stopping the outputs publishes no snapshot.
    const size_t snapshotsHeard = heard.size();

    service->shutdown();
    // Holds as soon as shutdown() returns only if it waits for the listing, which may have been
    // anywhere between queued and finished.
    EXPECT_EQ(family->listings.load(), listed + 1) << "the listing under way has ended";
    // A second call must do no harm; the fixture's destructor makes yet another.
    service->shutdown();
    EXPECT_EQ(service->hardwareOutput(), nullptr);
    EXPECT_GE(playout->stops.load(), 1);
    EXPECT_FALSE(playout->isRunning());
    EXPECT_FALSE(snapshots.connected());
    EXPECT_FALSE(alerting.connected());
    // Neither the waiting change, nor a later one (the settings are no longer heard), nor a
    // command starts anything again.
    executor.drain();
    // The queue was drained first, so a task pending after this line could only come from a
    // settings signal that is still connected.
    settings.setHardware(onCardA(1));
    EXPECT_EQ(executor.pending(), 0u);
    service->applyHardwareOutput();
    service->applyNDIOutput();
    service->refreshDevices();
    EXPECT_EQ(family->opened, 1);
    EXPECT_EQ(executor.pending(), 0u);
    EXPECT_EQ(heard.size(), snapshotsHeard);
}

TEST_F(OutputsServiceTest, ASnapshotReadOnAnotherThreadIsAlwaysWholeAndStaysAsItWas) {
    settings.hardware = onCardA();
    // Held through all the changes below, to show at the end that publishing replaces the snapshot
    // and does not write into it.
    const std::shared_ptr<const OutputsSnapshot> before = service->snapshot();
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, mixed{0};
    std::thread reader([&] {
        while (!done) {
            const auto snapshot = service->snapshot();
            // A snapshot is one of the two the main thread publishes, never a mixture.
            const bool off = snapshot->hardware == HardwareProgramOutputStatus{};
            const bool running = snapshot->hardware.state == HardwareProgramOutputStatus::State::running &&
                                 snapshot->hardware.deviceName == "Card A";
            // The condition picks which of the two counters is incremented, so each read lands in
            // exactly one of them.
            ++(off || running ? reads : mixed);
        }
    });
    // Switches the output on for even i and off for odd i, ending with it off. The settings are
    // touched by this thread alone; the reader sees nothing but snapshots.
    for (int i = 0; i < 200; ++i) {
        settings.hardware.enabled = i % 2 == 0;
        service->applyHardwareOutput();
    }
    while (reads < 100) std::this_thread::yield();
    // The wait above makes sure the reader has seen at least 100 whole snapshots, even if it got
    // going only after the loop had ended.
    done = true;
    reader.join();
    EXPECT_EQ(mixed.load(), 0);
    EXPECT_EQ(before->hardware, HardwareProgramOutputStatus{}) << "a snapshot held is never changed";
}

TEST(OutputsConfigurationTest, OutputChannelsAndSenderNamesFollowTheirSettings) {
    struct Channels {
        int64_t setting, deviceMaximum, expected;
    };
    // The setting is capped at the device's maximum, but that cap is never below 2: 6 channels on
    // a device that reports 1 gives min(6, max(1, 2)) = 2. A negative setting gives 0, and 0 stays
    // 0.
    const Channels channels[] = {{16, 2, 2}, {8, 16, 8}, {-1, 16, 0}, {2, 0, 2}, {6, 1, 2}, {0, 8, 0}};
    for (const Channels& c : channels)
        EXPECT_EQ(OutputsConfiguration::outputAudioChannels(c.setting, c.deviceMaximum), c.expected)
            << c.setting << " on " << c.deviceMaximum;

    // White space around a name is trimmed, line breaks and tabs included; a name with nothing
    // left falls back to the default one. Spaces inside a name stay.
    const std::pair<std::string, std::string> names[] = {
        {"Studio A", "Studio A"}, {"  Studio A \n", "Studio A"}, {"   ", "Velmorant Vazaro"}, {"", "Velmorant Vazaro"},
        {"\t\r\n", "Velmorant Vazaro"}};
    for (const auto& [setting, expected] : names)
        EXPECT_EQ(OutputsConfiguration::ndiSenderName(setting), expected) << setting;
}

}  // namespace
}  // namespace velmorant
