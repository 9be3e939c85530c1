// The hardware and NDI Program output handlers over a scripted playout family: what each
// failure shows, how the mode, pixel depth and sound channels are chosen, when a new Program
// format restarts the output, and what the status tick makes of a running output that is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "CoordinatorFixture.h"
#include "EngineCoordinatorTestAccess.h"
#include "base/HostTime.h"
#include "devices/outputs/HardwareProgramOutput.h"
#include "devices/outputs/ProgramPlayout.h"
#include "devices/ndi/NDIRuntime.h"
#include "app/ProgramWindowControl.h"
#include "settings/AppSettings.h"
#include "outputservice/OutputsService.h"

namespace velmorant {
namespace {

// Runs the coordinator's Program outputs against scripted cards, playouts and windows that record
// what they were asked and fail on request. A test writes the settings, builds the coordinator,
// and then compares the model's status, the alerts and the log with what the scripts recorded.
// Scripts must be handed to the fixture before build(), because the coordinator is built with
// them. Device lists and reactions to settings arrive through the executor, so those tests drain
// it before checking. The loss tests also replace the clock, which lets them place status reads at
// exact times.
constexpr uint32_t pixelFormat2vuy = 0x32767579;  // '2vuy'
constexpr uint32_t pixelFormatV210 = 0x76323130;  // 'v210'

class ScriptedPlayout final : public ProgramPlayout {
public:
    explicit ScriptedPlayout(std::optional<std::string> startFailure) : startFailure_(std::move(startFailure)) {}
    void start(uint32_t modeID, uint32_t pixelFormat, HardwareOutputConnection, int64_t audioChannels, int64_t) override {
        // A failed start throws before anything is recorded, so the playout stays not running and
        // its started values keep their defaults.
        if (startFailure_) throw std::runtime_error(*startFailure_);
        startedMode = modeID;
        startedPixelFormat = pixelFormat;
        startedChannels = audioChannels;
        running_ = true;
    }
    // A refusal leaves isRunning at true. The output therefore has to notice the loss from the
    // refused pictures, not from the running flag.
    bool schedule(PixelBufferRef) override { return !refuses; }
    bool scheduleAudio(const int32_t*, int64_t) override { return true; }
    void stop() override { running_ = false; }
    bool isRunning() const override { return running_; }
    // The output reads it once per status, and nowhere else.
    int64_t framesLate() const override {
        // This is a const query, so the counter is mutable. Its value serves as the number of
        // status reads in the test of the reading rate.
        ++statusReads;
        return 0;
    }
    int64_t framesDropped() const override { return 0; }
    int64_t bufferedFrames() const override { return 0; }
    std::string referenceStatus() const override { return {}; }

    /// Sets what `isRunning` answers, as a card that stops or starts by itself would.
    void setRunning(bool running) { running_ = running; }

    uint32_t startedMode = 0, startedPixelFormat = 0;
    // Starts at -1 because 0 is a real answer, a start without sound. A playout that was never
    // started can thus be told from a silent one.
    int64_t startedChannels = -1;
    /// Refuses every picture, as a card that was pulled out does.
    std::atomic<bool> refuses{false};
    mutable std::atomic<int> statusReads{0};

private:
    std::optional<std::string> startFailure_;
    std::atomic<bool> running_{false};
};

/// One card, "Card A", with 1080p25, 1080p50 (10-bit) and 1080i50; it may refuse to open or
/// to start.
class ScriptedOutputs final : public HardwareOutputBackend {
public:
    std::vector<HardwareOutputDevice> devices() override {
        ++listings;
        // No value in `listed` means the usual single card, while an empty vector is a real
        // answer, a family with no devices. The two must stay distinct for the case that clears
        // the model's list.
        return listed.value_or(std::vector<HardwareOutputDevice>{device});
    }
    std::vector<HardwareOutputMode> modes(const std::string& id, HardwareOutputConnection) override {
        return id == device.id ? modeList : std::vector<HardwareOutputMode>{};
    }
    std::shared_ptr<ProgramPlayout> open(const std::string& id) override {
        // An unknown id and a card that will not open both give null, so the output cannot tell
        // them apart and shows the same message for both.
        if (id != device.id || !opens) return nullptr;
        // Counts successful opens, including those whose start then throws. Tests read it as the
        // number of times the output was started or restarted.
        ++opened;
        last = std::make_shared<ScriptedPlayout>(startFailure);
        return last;
    }

    HardwareOutputDevice device{"card-a", "Card A", true, true, 16};
    // Modes 1 and 3 have the same size and the same 1/25 frame rate and differ in the interlaced
    // flag. When Program changes to 1/25, the output is expected to take mode 1, the progressive
    // one.
    std::vector<HardwareOutputMode> modeList{
        {1, "1080p25", 1920, 1080, FrameRate{1, 25}, false, false},
        {2, "1080p50", 1920, 1080, FrameRate{1, 50}, false, true},
        {3, "1080i50", 1920, 1080, FrameRate{1, 25}, true, false},
    };
    /// What the family lists instead of the one card, when set.
    std::optional<std::vector<HardwareOutputDevice>> listed;
    std::atomic<int> listings{0};
    bool opens = true;
    std::optional<std::string> startFailure;
    int opened = 0;
    std::shared_ptr<ScriptedPlayout> last;
};

class ProgramOutputsTest : public test::CoordinatorFixture {
protected:
    // Member initializers run before the constructor body, so `outputs` already exists here.
    // Assigning it now puts the scripted family in place before a test calls build().
    ProgramOutputsTest() { hardwareOutputs = outputs; }

    void setOutput(std::function<void(HardwareOutputSettings&)> change) {
        // Starts from the saved settings, so a value set by an earlier call, such as modeID, stays
        // until it is changed again.
        HardwareOutputSettings settings = state->settings().hardwareOutput();
        settings.enabled = true;
        settings.deviceID = "card-a";
        // The change runs after the defaults, so a case can still clear the device, name another
        // card or turn the output off.
        change(settings);
        state->settings().hardwareOutput.set(settings);
    }
    void setProgramRate(FrameRate rate) {
        CaptureConfiguration configuration = state->settings().captureConfiguration();
        // The size matches the modes of the scripted card, which leaves the frame rate to decide
        // whether a mode fits and which one.
        configuration.format.width = 1920;
        configuration.format.height = 1080;
        configuration.format.frameRate = rate;
        state->settings().captureConfiguration.set(configuration);
    }
    std::vector<OperatorAlert> critical() const {
        std::vector<OperatorAlert> result;
        // Warnings and infos are left out, so counts of critical alerts are not upset by lesser
        // notices.
        for (const auto& alert : state->alertsModel.alerts())
            if (alert.severity == OperatorAlert::Severity::critical) result.push_back(alert);
        return result;
    }

    std::shared_ptr<ScriptedOutputs> outputs = std::make_shared<ScriptedOutputs>();
};

TEST_F(ProgramOutputsTest, EachHardwareFailureLeavesTheOutputOffWithOneAlert) {
    struct Case {
        std::function<void()> arrange;
        /// Read after arranging; empty for the card's own text.
        std::function<std::string()> detail;
    };
    const auto notConnected = [] {
        return std::string(
            "The output device is not connected. Connect it, then choose it again in Settings \u203A Outputs.");
    };
    const Case cases[] = {
        {[&] { setOutput([](HardwareOutputSettings& s) { s.deviceID.reset(); }); },
         [] { return std::string("Choose an output device in Settings \u203A Outputs."); }},
        {[&] { setOutput([](HardwareOutputSettings& s) { s.deviceID = "card-b"; }); },
         notConnected},
        {[&] {
             setOutput([](HardwareOutputSettings&) {});
             outputs->opens = false;
         },
         notConnected},
        {[&] {
             setOutput([](HardwareOutputSettings&) {});
             // No listed mode runs at 1/24, so the automatic choice finds nothing even though the
             // card is there and opens.
             setProgramRate(FrameRate{1, 24});
         },
         [&] {
             // The format name is built when the lambda is called, after the rate was set to 1/24.
             // Built together with the table, it would name the format configured before the case
             // was arranged.
             return "Card A has no format for Program (" +
                    state->settings().captureConfiguration().format.standardName() +
                    "). Choose a format in Settings \u203A Outputs.";
         }},
        {[&] {
             setOutput([](HardwareOutputSettings&) {});
             // The card opens this time and fails in start, so the text comes from the exception.
             // An empty detail tells the loop to search for that text instead of comparing a whole
             // sentence.
             outputs->startFailure = "Device busy";
         },
         [] { return std::string(); }},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // Puts the card, the rate and the alerts back to a working state first, so the one
        // arranged fault is the only cause of the alert that is counted below.
        outputs->opens = true;
        outputs->startFailure.reset();
        setProgramRate(FrameRate{1, 50});
        state->alertsModel.alerts.set({});
        cases[i].arrange();
        const std::string detail = cases[i].detail();
        // The old coordinator goes before the new one is built, so an output or a status kept from
        // the previous case cannot carry over.
        coordinator.reset();
        build();
        test::LogCapture log;
        coordinator->hardwareOutputChanged();
        EXPECT_EQ(coordinator->outputs().hardwareOutput(), nullptr);
        EXPECT_EQ(state->hardwareOutput().state, HardwareOutputStatus::State::failed);
        const auto alerts = critical();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "Hardware output is off");
        if (!detail.empty()) {
            EXPECT_EQ(alerts[0].detail, detail);
            EXPECT_EQ(state->hardwareOutput().failure, detail);
            EXPECT_TRUE(log.contains("Hardware output: " + detail));
        } else {
            EXPECT_NE(alerts[0].detail.find("Device busy"), std::string::npos);
        }
    }
}

TEST_F(ProgramOutputsTest, TheDeviceListIsWrittenOnlyWhenItChangedOrderIncluded) {
    build();
    int writes = 0;
    // Counts notifications from the property, not refreshes. Connecting must not count as a write,
    // since the first case expects exactly 1 after its refresh.
    const Connection counting = state->hardwareOutputDevices.connect([&](const auto&) { ++writes; });
    auto refresh = [&] {
        // The listing runs apart from the call. The wait lets it finish, and the drain then
        // delivers its result to the model; without the drain the checks would still see the old
        // list.
        coordinator->refreshHardwareOutputDevices();
        coordinator->waitForListings();
        executor.drain();
    };
    const HardwareOutputDevice other{"card-b", "Card B", true, false, 8};
    struct Case {
        std::optional<std::vector<HardwareOutputDevice>> listed;
        int writes;
    };
    // The write counts are running totals. Adding Card B makes 2, swapping the two cards makes 3
    // though the set is the same, repeating that order stays at 3, and the empty list makes 4.
    const Case cases[] = {
        {std::nullopt, 1},
        // The same card again writes nothing.
        {std::nullopt, 1},
        {std::vector<HardwareOutputDevice>{outputs->device, other}, 2},
        {std::vector<HardwareOutputDevice>{other, outputs->device}, 3},
        {std::vector<HardwareOutputDevice>{other, outputs->device}, 3},
        // An empty list clears the model's.
        {std::vector<HardwareOutputDevice>{}, 4},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        outputs->listed = cases[i].listed;
        refresh();
        EXPECT_EQ(state->hardwareOutputDevices(), cases[i].listed.value_or(std::vector<HardwareOutputDevice>{outputs->device}));
        EXPECT_EQ(writes, cases[i].writes);
    }
    // Six refreshes give six listings, so the card family is asked again even when the answer
    // turns out to be the same. Building the coordinator adds none.
    EXPECT_EQ(outputs->listings.load(), int(std::size(cases)));
}

TEST_F(ProgramOutputsTest, ADeviceListArrivingAfterTheCoordinatorIsGoneChangesNothing) {
    build();
    coordinator->refreshHardwareOutputDevices();
    EXPECT_TRUE(state->hardwareOutputDevices().empty()) << "the list arrives later, not during the call";
    coordinator->waitForListings();
    // The listing has finished by now, but its result still waits in the executor. Draining after
    // the coordinator is destroyed shows that the late delivery neither reaches for it nor writes
    // the model.
    coordinator.reset();
    executor.drain();
    EXPECT_EQ(outputs->listings.load(), 1);
    EXPECT_TRUE(state->hardwareOutputDevices().empty());
}

TEST_F(ProgramOutputsTest, ModeDepthAndChannelsFollowTheSettingsAndTheCard) {
    struct Case {
        std::optional<uint32_t> modeID;
        bool tenBit;
        int64_t channels, deviceMaximum;
        uint32_t mode, pixelFormat;
        int64_t startedChannels;
    };
    // With Program at 1/50 and no saved mode, mode 2 is matched. Channels are capped by the card,
    // so 16 wanted on a card with 2 starts 2, and -1 starts with 0. The last row keeps the saved
    // mode 1 although its rate differs from Program's, because the card lists it.
    const Case cases[] = {
        {std::nullopt, false, 2, 16, 2, pixelFormat2vuy, 2},
        {std::nullopt, true, 8, 16, 2, pixelFormatV210, 8},
        // A saved mode the card no longer lists: matched to Program, silently.
        {99, false, 16, 2, 2, pixelFormat2vuy, 2},
        // 10-bit on a mode without it plays 8-bit.
        {1, true, -1, 16, 1, pixelFormat2vuy, 0},
    };
    setProgramRate(FrameRate{1, 50});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << c.tenBit << c.channels);
        setOutput([&](HardwareOutputSettings& s) {
            s.modeID = c.modeID;
            s.tenBit = c.tenBit;
            s.audioChannels = c.channels;
        });
        // The card is changed before the coordinator is rebuilt, so the new channel limit is in
        // force when the output starts.
        outputs->device.maxAudioChannels = c.deviceMaximum;
        coordinator.reset();
        state->alertsModel.alerts.set({});
        build();
        coordinator->hardwareOutputChanged();
        // A fatal check, because the lines below read through outputs->last, which would be null
        // or left from the previous case if the output had not started.
        ASSERT_NE(coordinator->outputs().hardwareOutput(), nullptr);
        EXPECT_EQ(outputs->last->startedMode, c.mode);
        EXPECT_EQ(outputs->last->startedPixelFormat, c.pixelFormat);
        EXPECT_EQ(outputs->last->startedChannels, c.startedChannels);
        EXPECT_EQ(state->hardwareOutput().state, HardwareOutputStatus::State::running);
        EXPECT_TRUE(critical().empty());
    }
}

TEST_F(ProgramOutputsTest, ARunningAutomaticOutputFollowsANewProgramFormatOnly) {
    setProgramRate(FrameRate{1, 50});
    setOutput([](HardwareOutputSettings&) {});
    build();
    coordinator->hardwareOutputChanged();
    ASSERT_EQ(outputs->opened, 1);
    test::LogCapture log;

    // The series gets a new id before it is announced each time. The first announcement keeps the
    // format, which shows that a new series alone is no reason to restart.
    RecordingSeries series;
    series.id = Uuid::random();
    series.format = state->settings().captureConfiguration().format;
    EngineCoordinatorTestAccess::seriesChanged(*coordinator, series);  // the same format as the running mode
    EXPECT_EQ(outputs->opened, 1);
    series.id = Uuid::random();
    series.format.frameRate = FrameRate{1, 25};
    EngineCoordinatorTestAccess::seriesChanged(*coordinator, series);
    EXPECT_EQ(outputs->opened, 2);
    // Mode 2 gave way to mode 1, which fits 1/25. The single stop message in the log shows that
    // the old output was closed once on the way.
    EXPECT_EQ(outputs->last->startedMode, 1u);
    const auto messages = log.messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Hardware output stopped"), 1);

    // With a saved mode, a new format never restarts it here.
    setOutput([](HardwareOutputSettings& s) { s.modeID = 2; });
    // Saving a mode is a change of the settings, so this restart is expected and brings the count
    // to 3. The later series change must leave it there.
    coordinator->hardwareOutputChanged();
    ASSERT_EQ(outputs->opened, 3);
    series.id = Uuid::random();
    series.format.frameRate = FrameRate{1, 50};
    EngineCoordinatorTestAccess::seriesChanged(*coordinator, series);
    EXPECT_EQ(outputs->opened, 3);

    // Turned off: the output stops and the status is empty.
    setOutput([](HardwareOutputSettings& s) { s.enabled = false; });
    coordinator->hardwareOutputChanged();
    EXPECT_EQ(coordinator->outputs().hardwareOutput(), nullptr);
    EXPECT_EQ(state->hardwareOutput(), HardwareOutputStatus{});
}

TEST_F(ProgramOutputsTest, TheHardwareOutputFollowsItsSettingsOnceWhetherOrNotItIsToldTo) {
    setProgramRate(FrameRate{1, 50});
    build();
    // A write of the settings alone starts the output, on the main thread.
    setOutput([](HardwareOutputSettings&) {});
    // Writing the settings only queues the reaction, so nothing has been opened until the executor
    // is drained.
    EXPECT_EQ(outputs->opened, 0);
    executor.drain();
    ASSERT_EQ(outputs->opened, 1);
    ASSERT_NE(coordinator->outputs().hardwareOutput(), nullptr);
    EXPECT_EQ(state->hardwareOutput().state, HardwareOutputStatus::State::running);

    // The Outputs page writes and then tells the engines: one restart, not two.
    test::LogCapture log;
    setOutput([](HardwareOutputSettings& s) { s.modeID = 2; });
    // The direct call applies the new mode at once, while the reaction to the write is still
    // queued. When the drain runs it, the settings are already in force and it must do nothing, so
    // the total is 2 opens and not 3.
    coordinator->hardwareOutputChanged();
    executor.drain();
    EXPECT_EQ(outputs->opened, 2);
    EXPECT_EQ(outputs->last->startedMode, 2u);
    const auto messages = log.messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Hardware output stopped"), 1);

    // Turned off in the settings alone: stopped, and the model's status is empty.
    setOutput([](HardwareOutputSettings& s) { s.enabled = false; });
    executor.drain();
    EXPECT_EQ(coordinator->outputs().hardwareOutput(), nullptr);
    EXPECT_EQ(state->hardwareOutput(), HardwareOutputStatus{});
    EXPECT_TRUE(critical().empty());
}

/// The status tick over a running hardware output on the test clock: the card stops taking
/// pictures while the model shows the output running, or off.
class HardwareOutputLossTest : public ProgramOutputsTest {
protected:
    // The clock has to be replaced before build(), so it is set here in the constructor.
    HardwareOutputLossTest() { clock = &hostClock; }

    void publishAfter(double seconds) {
        // Time moves before the tick because the status is read only when enough time has passed
        // since the last read. A tick at an unchanged time would show nothing new.
        hostClock.advance(HostTime::fromSeconds(seconds));
        coordinator->publishStatus();
    }
    /// Hands the output pictures that the card refuses until it counts as failed.
    void refuseUntilFailed() {
        outputs->last->refuses = true;
        const FrameRate rate{1, 50};
        // Exactly as many refusals as the output tolerates, so the last tick is the one that makes
        // it count as failed. The model learns of it at the next status read, not here.
        for (int64_t i = 0; i < HardwareProgramOutput::refusalsUntilFailed; ++i) {
            ProgramTick tick;
            tick.number = i;
            tick.frameRate = rate;
            tick.time = rate.time(i);
            coordinator->outputs().hardwareOutput()->handleTickForTesting(tick);
        }
    }
    static size_t lostAlertsLogged(const test::LogCapture& log) {
        const std::vector<std::string> messages = log.messages();
        return size_t(std::count_if(messages.begin(), messages.end(), [](const std::string& message) {
            // Calling rfind with position 0 tests for a prefix, so a message that merely mentions
            // the loss further on is not counted.
            return message.rfind("Alert: Hardware output lost", 0) == 0;
        }));
    }

    TestHostClock hostClock;
};

TEST_F(HardwareOutputLossTest, OnlyARunningOutputThatFailsRaisesOneAlert) {
    using State = HardwareOutputStatus::State;
    struct Case {
        const char* name;
        bool runningBeforeTheLoss;
        size_t alerts;
    };
    const Case cases[] = {{"running to failed", true, 1}, {"off to failed", false, 0}};
    setProgramRate(FrameRate{1, 50});
    setOutput([](HardwareOutputSettings&) {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        coordinator.reset();
        state->alertsModel.alerts.set({});
        build();
        coordinator->hardwareOutputChanged();
        ASSERT_NE(coordinator->outputs().hardwareOutput(), nullptr);
        // A playout that says it is not running makes the model show off at the next read,
        // although the output object still exists. That sets up the second case.
        outputs->last->setRunning(c.runningBeforeTheLoss);
        publishAfter(1);
        ASSERT_EQ(state->hardwareOutput().state, c.runningBeforeTheLoss ? State::running : State::off);

        test::LogCapture log;
        // Both cases now fail in the same way, by refused pictures. What differs is the state the
        // model showed before, and an alert is raised only when that was running.
        outputs->last->setRunning(true);
        refuseUntilFailed();
        publishAfter(1);
        EXPECT_EQ(state->hardwareOutput().state, State::failed);
        EXPECT_EQ(state->hardwareOutput().failure, "Card A stopped taking pictures. Is it still connected?");
        EXPECT_EQ(lostAlertsLogged(log), c.alerts);
        const std::vector<OperatorAlert> alerts = critical();
        ASSERT_EQ(alerts.size(), c.alerts);
        if (c.alerts > 0) {
            EXPECT_EQ(alerts[0].title, "Hardware output lost");
            EXPECT_EQ(alerts[0].detail, "Card A stopped taking pictures. Is it still connected?");
        }

        // Failed stays failed: no further alert however often it is read.
        for (int i = 0; i < 40; ++i) publishAfter(EngineCoordinator::statusInterval);
        // Forty more ticks must add no line to the log, so the alert belongs to the change from
        // running to failed and not to the failed state.
        EXPECT_EQ(lostAlertsLogged(log), c.alerts);
        EXPECT_EQ(state->hardwareOutput().state, State::failed);
    }
}

TEST_F(HardwareOutputLossTest, TheStatusIsReadAtMostTwiceASecond) {
    setProgramRate(FrameRate{1, 50});
    setOutput([](HardwareOutputSettings&) {});
    build();
    coordinator->hardwareOutputChanged();
    ASSERT_NE(coordinator->outputs().hardwareOutput(), nullptr);
    publishAfter(1);
    ASSERT_EQ(state->hardwareOutput().state, HardwareOutputStatus::State::running);

    // A loss between two reads shows only at the next read, 0.5 s after the last.
    refuseUntilFailed();
    // The count is taken after the loss and before time moves, so the next two checks see just the
    // reads caused by their own ticks.
    const int before = outputs->last->statusReads;
    publishAfter(0.25);
    EXPECT_EQ(outputs->last->statusReads, before);
    EXPECT_EQ(state->hardwareOutput().state, HardwareOutputStatus::State::running);
    EXPECT_TRUE(critical().empty());
    // 0.25 s and 0.3 s add up to 0.55 s since the last read, which is past the 0.5 s limit, so
    // this tick reads once and finds the loss.
    publishAfter(0.3);
    EXPECT_EQ(outputs->last->statusReads, before + 1);
    EXPECT_EQ(state->hardwareOutput().state, HardwareOutputStatus::State::failed);
    EXPECT_EQ(critical().size(), 1u);

    // Over 3 s of ticks the reads are at least 0.5 s apart, and they go on.
    std::vector<double> readAt;
    for (int i = 0; i < 60; ++i) {
        const int reads = outputs->last->statusReads;
        publishAfter(EngineCoordinator::statusInterval);
        // A tick counts as a read when the counter moved during it, and the test clock gives the
        // moment.
        if (outputs->last->statusReads != reads) readAt.push_back(HostTime::toSeconds(hostClock.now()));
    }
    // Three seconds at 0.5 s apart leave room for about six reads. Asking for five keeps the
    // spacing check below from passing merely because the reads had stopped.
    ASSERT_GE(readAt.size(), 5u);
    // The small tolerance allows for rounding when host time is turned into seconds.
    for (size_t i = 1; i < readAt.size(); ++i) EXPECT_GE(readAt[i] - readAt[i - 1], 0.5 - 1e-9) << i;
}

TEST_F(ProgramOutputsTest, WithoutAnNDIRuntimeTheOutputIsOffAndSaysWhy) {
    if (NDIRuntime::unavailableReason().empty()) GTEST_SKIP() << "an NDI runtime is installed here";
    // The tally tests bind the simulated runtime in this process when they run first.
    if (NDIRuntime::loaded()) GTEST_SKIP() << "a simulated NDI runtime is bound in this process";
    NDIOutputSettings ndi = state->settings().ndiOutput();
    ndi.enabled = true;
    // The name is blank on purpose. The alert must still give the missing runtime as the reason
    // and not the name.
    ndi.name = "   ";
    state->settings().ndiOutput.set(ndi);
    // Building the coordinator is enough to try the NDI output, so the alert is expected without a
    // further call.
    build();
    const auto alerts = critical();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "NDI output is off");
    EXPECT_EQ(alerts[0].detail, NDIRuntime::unavailableReason());
    EXPECT_EQ(state->ndiOutput().state, OutputState::failed(NDIRuntime::unavailableReason()));
}

/// A window whose display is there or not; remembers how it was asked to show.
class ScriptedWindow final : public ProgramWindowControl {
public:
    bool show(const std::optional<std::string>& onDisplayID, bool mayUseMainDisplay) override {
        // The request is noted before the answer is known, so refused attempts are recorded too.
        // The permission to use the main display is only recorded; the script does not act on it.
        asked.emplace_back(onDisplayID, mayUseMainDisplay);
        showing = displayThere;
        // The name is kept after the window hides, so shownOn reports the last display that
        // worked, not whether the window is showing now.
        if (showing) lastShownOn = "Studio Monitor";
        return showing;
    }
    void hide() override { showing = false; }
    bool isShowing() const override { return showing; }
    bool isOnConnectedDisplay() const override { return showing && displayThere; }
    std::optional<std::string> shownOn() const override { return lastShownOn; }

    /// The display comes or goes, and the window hears of it as it would from the system.
    void setDisplay(bool there) {
        // The new state is set before the signal, so a handler that calls show() in response gets
        // the right answer. `showing` is left alone, which means the coordinator must hide the
        // window itself when the display goes.
        displayThere = there;
        emitScreensChanged();
    }
    /// The operator closes the window from inside it.
    void dismiss() { emitDismiss(); }

    bool displayThere = true, showing = false;
    std::optional<std::string> lastShownOn;
    std::vector<std::pair<std::optional<std::string>, bool>> asked;
};

TEST_F(ProgramOutputsTest, TheOutputWindowFollowsItsSettingAndItsDisplay) {
    auto window = std::make_shared<ScriptedWindow>();
    // The window must be in place before build(), because the first attempt to show it is made
    // while the coordinator is being built.
    outputWindow = window;
    window->displayThere = false;
    state->settings().showOutputWindow.set(true);
    state->settings().outputDisplayID.set("display-2");
    build();
    // At launch only its own display will do; it is not there.
    ASSERT_EQ(window->asked.size(), 1u);
    EXPECT_EQ(window->asked[0], std::pair(std::optional<std::string>("display-2"), false));
    EXPECT_FALSE(state->program().outputWindowShowing);
    ASSERT_FALSE(state->alertsModel.alerts().empty());
    EXPECT_EQ(state->alertsModel.alerts().back().title, "Output Window not shown");
    EXPECT_EQ(state->alertsModel.alerts().back().detail,
              "Its display is not connected. It opens there when the display is back.");

    // The operator's request may use the main display.
    window->displayThere = true;
    coordinator->outputWindowChanged(false);
    EXPECT_EQ(window->asked.back().second, true);
    EXPECT_TRUE(state->program().outputWindowShowing);

    // Esc in the window turns the setting off.
    window->hide();
    // The script's dismiss only sends the signal, which is why the window is hidden by hand first.
    // Turning off the setting and clearing the model's flag is left to the coordinator.
    window->dismiss();
    EXPECT_FALSE(state->settings().showOutputWindow());
    EXPECT_FALSE(state->program().outputWindowShowing);

    state->settings().showOutputWindow.set(true);
    coordinator->outputWindowChanged(false);
    state->settings().showOutputWindow.set(false);
    coordinator->outputWindowChanged(false);
    // The window was showing again after the setting came back on, so this checks that turning the
    // setting off really hides it and does not just update the model.
    EXPECT_FALSE(window->showing);
    EXPECT_FALSE(state->program().outputWindowShowing);
}

TEST_F(ProgramOutputsTest, TheOutputWindowClosesWithItsDisplayAndComesBackWithIt) {
    auto window = std::make_shared<ScriptedWindow>();
    outputWindow = window;
    state->settings().showOutputWindow.set(true);
    state->settings().outputDisplayID.set("HDMI-1");
    build();
    ASSERT_TRUE(state->program().outputWindowShowing);
    // Alerts are counted from here, so whatever building the coordinator raised does not matter to
    // the checks below.
    const size_t before = state->alertsModel.alerts().size();

    window->setDisplay(true);
    EXPECT_TRUE(window->showing) << "a change that keeps its display changes nothing";
    EXPECT_TRUE(state->program().outputWindowShowing);
    EXPECT_EQ(state->alertsModel.alerts().size(), before);

    window->setDisplay(false);
    EXPECT_FALSE(window->showing);
    EXPECT_FALSE(state->program().outputWindowShowing);
    // The setting records what the operator wants, not what is on screen. Leaving it on is what
    // lets the window return by itself with its display.
    EXPECT_TRUE(state->settings().showOutputWindow()) << "the setting stays on";
    ASSERT_EQ(state->alertsModel.alerts().size(), before + 1);
    EXPECT_EQ(state->alertsModel.alerts().back().severity, OperatorAlert::Severity::warning);
    EXPECT_EQ(state->alertsModel.alerts().back().title, "Output Window closed");
    EXPECT_EQ(state->alertsModel.alerts().back().detail,
              "Its display was disconnected. It opens again when the display is back.");

    window->setDisplay(true);
    EXPECT_TRUE(window->showing);
    // The automatic return asks for its own display and may not fall back to the main one, where
    // it could cover the operator's screen.
    EXPECT_EQ(window->asked.back(), std::pair(std::optional<std::string>("HDMI-1"), false));
    EXPECT_TRUE(state->program().outputWindowShowing);
    ASSERT_EQ(state->alertsModel.alerts().size(), before + 2);
    EXPECT_EQ(state->alertsModel.alerts().back().severity, OperatorAlert::Severity::info);
    EXPECT_EQ(state->alertsModel.alerts().back().title, "Output Window is back");
    // The text uses the name the window reports for its display, Studio Monitor, and not the saved
    // id HDMI-1.
    EXPECT_EQ(state->alertsModel.alerts().back().detail, "Program is full screen on Studio Monitor again.");

    // Dismissed, it stays closed through later display changes.
    window->hide();
    window->dismiss();
    window->setDisplay(false);
    window->setDisplay(true);
    EXPECT_FALSE(window->showing);
    // Once dismissed, the loss and the return of the display raise no alert either, so the count
    // stays at the two from before.
    EXPECT_EQ(state->alertsModel.alerts().size(), before + 2);
}

TEST_F(ProgramOutputsTest, WithoutAWindowTheOutputWindowWaitsForADisplay) {
    state->settings().showOutputWindow.set(true);
    // No window was handed to the fixture, so the coordinator has nothing to show Program in. It
    // must still build, and report this as a window that was not shown.
    build();
    EXPECT_FALSE(state->program().outputWindowShowing);
    ASSERT_FALSE(state->alertsModel.alerts().empty());
    EXPECT_EQ(state->alertsModel.alerts().back().title, "Output Window not shown");
    EXPECT_TRUE(state->settings().showOutputWindow());
}

}  // namespace
}  // namespace velmorant
