// The operator's actions on the delayed Program and the delay changes made on air, over a
// model with recording services: what each action asks of the coordinator, the settings and
// marks it leaves, and the texts the operator reads and hears.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "control/DeckCue.h"
#include "app/MainScheduler.h"
#include "support/TestSupport.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

// A hold that waits for frames is what the tests below mean by a delay that is still building. The
// other two are holds with footage already on Program, told apart by who ends them: Resume or
// Clear Emergency.
const ProgramDelayState building = ProgramDelayState::hold(HoldReason::waitingForFrames);
const ProgramDelayState operatorHold = ProgramDelayState::hold(HoldReason::operatorPause);
const ProgramDelayState emergencyHold = ProgramDelayState::hold(HoldReason::emergency);

using Calls = std::vector<std::string>;

// Joins a real model to fake services that record their calls as text, a scheduler moved by hand
// and a list of spoken lines. The helpers write the status the engine would report, after which a
// test calls one action and reads the calls, settings, marks and alerts it left.
class DelayActionsTest : public ::testing::Test {
protected:
    // Table tests also call this by hand at the start of a row, to get a new model and an empty
    // call list. The baseline is a delay of 30 s with a Minimum Delay of 15 s at 25 fps, with the
    // delay on Program. The scheduler is not renewed, so timers left over from one row would be
    // seen in the next.
    void SetUp() override {
        DeckCue::shared().reset();
        state = test::makeState();
        services = std::make_shared<FakeServices>();
        state->services.forceSet(services);
        state->scheduler = &timers;
        // The vector is emptied, not replaced, because the speaking member was bound to it when
        // the fixture was built.
        spoken.clear();
        settings().programDelayEnabled.set(true);
        settings().delayChangesBySpeed.set(true);
        settings().programDelaySeconds.set(30);
        settings().minimumSafetySeconds.set(15);
        setRate(FrameRate{1, 25});
        setSource(ProgramSource::editedDelay);
    }
    void TearDown() override { DeckCue::shared().reset(); }

    AppSettings& settings() { return state->settings(); }
    DeckCue& cue() { return DeckCue::shared(); }
    void setRate(FrameRate rate) {
        // The rate is given as the length of a frame, a numerator and a denominator in seconds:
        // 1/25 is 25 fps, and 1001/30000 is 29.97 fps.
        state->engine.mutate([&](EngineStatus& status) { status.frameRate = rate; });
    }
    void setSource(ProgramSource source) {
        state->program.mutate([&](ProgramStatus& status) { status.source = source; });
    }
    /// The delay in `delayState`, `seconds` behind live at the current rate.
    void setDelay(ProgramDelayState delayState, double seconds, bool awaitingGo = false, bool readyForGo = false) {
        state->programDelay.mutate([&](ProgramDelayStatus& status) {
            status.state = delayState;
            status.awaitingGo = awaitingGo;
            status.readyForGo = readyForGo;
            status.programFrame = 1000;
        });
        // Starts from the current snapshot, so positions that are not set here keep their values.
        ClocksSnapshot clocks = state->clocks.snapshot();
        // Seconds become whole frames at the current rate, so setRate must come first. 30 s at 25
        // fps is 750 frames, while 12.4 s at 29.97 fps is 371.6, rounded to 372 frames or 12.41 s.
        clocks.delayFrames = int64_t(std::llround(seconds * state->engine().frameRate.fps()));
        clocks.programFrame = 1000;
        // Keeps the positions consistent: live lies ahead of the Program frame by exactly the
        // delay, so 750 frames of delay put it at 1750.
        clocks.programLiveFrame = 1000 + clocks.delayFrames;
        clocks.oldestFrame = 0;
        state->clocks.apply(clocks);
    }
    void setEmergency(bool active) { state->delayEditsModel.isEmergencyActive.set(active); }
    const std::vector<OperatorAlert>& alerts() { return state->alertsModel.alerts(); }
    /// Puts Program on air to viewers (the output window shows).
    void putOnAir() {
        // Tests about frozen viewers need this, since no freeze is reported while viewers do not
        // see Program.
        state->program.mutate([&](ProgramStatus& status) { status.outputWindowShowing = true; });
    }

    // Declared ahead of the model and so destroyed after it, because the model holds a plain
    // pointer to this scheduler.
    ManualScheduler timers;
    std::unique_ptr<AppState> state;
    std::shared_ptr<FakeServices> services;
    std::vector<std::string> spoken;
    test::SpokenLines speaking{spoken};
};

// ---- Go To Program and Start Now.

TEST_F(DelayActionsTest, GoToProgramPutsAReadyDelayOnAirAndExplainsAnUnreadyOne) {
    // The rows separate the three conditions for going: the delay must still be building, be armed
    // and be ready. Only an armed delay that is not ready gets an explanation; the unarmed and the
    // on-air rows do nothing at all.
    struct Case {
        const char* name;
        FrameRate rate;
        ProgramDelayState delayState;
        double built;
        bool awaitingGo, ready;
        ProgramSource source;
        bool logged, cued;
        std::optional<std::string> detail;
    };
    // Both rates must give the same text. 12.4 s is 743 frames at 59.94 fps and 372 at 29.97 fps,
    // or 12.40 s and 12.41 s, which read as 12 s recorded and 30 - 12 = 18 s to go.
    const std::string notReady = "18 s more to record. Start Now\u2026 starts Program with the 12 s recorded so far.";
    const Case cases[] = {
        {"ready, delay on Program", FrameRate{1, 25}, building, 30, true, true, ProgramSource::editedDelay, true, false, {}},
        {"ready, Vazaro on Program", FrameRate{1001, 60000}, building, 30, true, true, ProgramSource::replay, true, true, {}},
        {"not ready at 59.94", FrameRate{1001, 60000}, building, 12.4, true, false, ProgramSource::editedDelay, false,
         false, notReady},
        {"not ready at 29.97", FrameRate{1001, 30000}, building, 12.4, true, false, ProgramSource::editedDelay, false,
         false, notReady},
        {"not armed", FrameRate{1, 50}, building, 30, false, true, ProgramSource::editedDelay, false, false, {}},
        {"on air", FrameRate{1, 50}, ProgramDelayState::onAir(), 30, true, true, ProgramSource::replay, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        setRate(c.rate);
        setSource(c.source);
        setDelay(c.delayState, c.built, c.awaitingGo, c.ready);
        test::LogCapture log;
        state->goToProgram();
        EXPECT_EQ(log.contains("Go To Program: 30 s behind Live"), c.logged);
        // The cue is marked only when another source holds Program. With the delay already there,
        // nothing has to be brought back.
        EXPECT_EQ(cue().delayCued(), c.cued);
        if (c.detail) {
            ASSERT_EQ(alerts().size(), 1u);
            EXPECT_EQ(alerts()[0].severity, OperatorAlert::Severity::info);
            EXPECT_EQ(alerts()[0].title, "The delay is not ready yet");
            EXPECT_EQ(alerts()[0].detail, *c.detail);
        } else {
            EXPECT_TRUE(alerts().empty());
        }
        EXPECT_TRUE(spoken.empty());
        // The action itself asks nothing of the services, not even in the rows where the delay
        // goes on air.
        EXPECT_TRUE(services->calls().empty());
    }
}

// What was built becomes the delay before Program goes, so Go and the release start that far
// behind live (the coordinator's calls show the order).
TEST_F(DelayActionsTest, StartNowMakesWhatWasBuiltTheDelayUnlessMinimumDelayIsNotExceeded) {
    struct Case {
        const char* name;
        ProgramDelayState delayState;
        double built;
        bool awaitingGo, emergency;
        ProgramSource source;
        double configuredAfter;
        Calls calls;
        bool cued;
    };
    // The built time loses its fraction, so 20.7 s gives a delay of 20 s that the recording
    // already covers. Exactly 15 s does not exceed Minimum Delay, so that row keeps 30 s and makes
    // no call. Only a start through Go with media on Program marks the cue.
    const Case cases[] = {
        {"through Go", building, 20.7, true, false, ProgramSource::media, 20, {"programDelaySettingsChanged()"}, true},
        {"through resume", building, 20.7, false, false, ProgramSource::editedDelay, 20,
         {"programDelaySettingsChanged()"}, false},
        {"resume clears an emergency", building, 16.2, false, true, ProgramSource::editedDelay, 16,
         {"programDelaySettingsChanged()", "clearEmergency()"}, false},
        {"exactly Minimum Delay", building, 15, true, false, ProgramSource::media, 30, {}, false},
        {"not building", ProgramDelayState::onAir(), 20, true, false, ProgramSource::media, 30, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        setSource(c.source);
        setEmergency(c.emergency);
        setDelay(c.delayState, c.built, c.awaitingGo);
        state->startDelayNow();
        EXPECT_EQ(settings().programDelaySeconds(), c.configuredAfter);
        // The order matters for the emergency row: the new delay of 16 s is announced before the
        // emergency is cleared, so the release already works with it.
        EXPECT_EQ(services->calls(), c.calls);
        EXPECT_EQ(cue().delayCued(), c.cued);
    }
}

// ---- Hold.

TEST_F(DelayActionsTest, HoldWarnsWhenViewersKeepSeeingAnotherSource) {
    // Two outcomes are independent of each other. The warning depends on another source being on
    // Program over an enabled delay that is not off, while the interrupted mark depends only on
    // whether the delay was still building.
    struct Case {
        const char* name;
        ProgramSource source;
        ProgramDelayState delayState;
        bool enabled;
        std::optional<std::string> title, detail;
        bool interrupted;
    };
    // The advice changes with the source. Media over a building delay is told to cue the delay,
    // while the input in the same state is told to go back to it first.
    const Case cases[] = {
        {"Vazaro over a running delay", ProgramSource::replay, ProgramDelayState::onAir(), true,
         "Viewers still see Vazaro",
         "Vazaro is on Program, so this holds only the delayed program and viewers keep seeing Vazaro. Back to Delay "
         "(Ctrl+L) first.",
         false},
        {"Media while the delay builds", ProgramSource::media, building, true, "Viewers still see Media",
         "Media is on Program, so this holds only the delayed program and viewers keep seeing Media. Cue Delay "
         "(Ctrl+L) to put it on Program when the delay is ready.",
         true},
        {"Input while the delay builds: Back does not cue it", ProgramSource::live, building, true,
         "Viewers still see Input",
         "Input is on Program, so this holds only the delayed program and viewers keep seeing Input. Back to Delay "
         "(Ctrl+L) first.",
         true},
        {"Media over a held delay", ProgramSource::media, operatorHold, true, "Viewers still see Media",
         "Media is on Program, so this holds only the delayed program and viewers keep seeing Media. Back to Delay "
         "(Ctrl+L) first.",
         false},
        {"the delay on Program", ProgramSource::editedDelay, building, true, {}, {}, true},
        {"the delay off", ProgramSource::replay, ProgramDelayState::off(), true, {}, {}, false},
        {"the delay switched off", ProgramSource::replay, ProgramDelayState::onAir(), false, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        settings().programDelayEnabled.set(c.enabled);
        setSource(c.source);
        setDelay(c.delayState, 10);
        // A source change is left waiting on purpose: the hold must drop it in every row, even in
        // those where the delay is off.
        state->streamsModel.pendingProgramSource.set(ProgramSource::live);
        state->deckHoldProgram();
        EXPECT_FALSE(state->streamsModel.pendingProgramSource());
        EXPECT_EQ(cue().holdInterruptedBuild(), c.interrupted);
        if (c.title) {
            ASSERT_EQ(alerts().size(), 1u);
            EXPECT_EQ(alerts()[0].severity, OperatorAlert::Severity::warning);
            EXPECT_EQ(alerts()[0].title, *c.title);
            EXPECT_EQ(alerts()[0].detail, *c.detail);
            // The spoken line joins the alert's title and detail, so what the operator hears and
            // reads cannot differ.
            EXPECT_EQ(spoken, std::vector<std::string>{*c.title + ". " + *c.detail});
        } else {
            EXPECT_TRUE(alerts().empty());
            EXPECT_TRUE(spoken.empty());
        }
    }
}

TEST_F(DelayActionsTest, EmergencyCutMarksAnInterruptedBuildAndIsRefusedWithTheDelayOff) {
    setDelay(building, 10);
    // The waiting source must be dropped by the cut as well, or it could still change Program
    // afterwards.
    state->streamsModel.pendingProgramSource.set(ProgramSource::live);
    state->deckEmergencyCut();
    EXPECT_TRUE(cue().holdInterruptedBuild());
    EXPECT_FALSE(state->streamsModel.pendingProgramSource());
    EXPECT_EQ(services->calls(), Calls{"emergencyCut()"});

    // A new model with new services, so the emptiness of the call list below is not disturbed by
    // the first cut.
    SetUp();
    setDelay(ProgramDelayState::off(), 0);
    // With the delay off the cut is refused before it reaches the services, and an alert tells the
    // operator why.
    state->deckEmergencyCut();
    EXPECT_TRUE(services->calls().empty());
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].title, "Program delay is off");
    EXPECT_EQ(alerts()[0].detail, "EMERGENCY CUT holds the delayed program; enable the delay first.");
}

// ---- Resume and Clear Emergency with deferred changes.

TEST_F(DelayActionsTest, ReleasingAppliesTheDeferredChangeAndClearsEveryMark) {
    // The first three flags are the marks a hold may leave behind, running is the delay at the
    // moment of release, and configuredSeen lists the values the delay setting passes through. The
    // settling flag tells whether the release must start the one-second mark for a rebuild.
    struct Case {
        const char* name;
        bool interrupted, pending, minimumOnly;
        ProgramDelayState delayState;
        bool enabled;
        double running;
        bool emergency;
        bool clear;  // Clear Emergency instead of Resume
        Calls calls;
        std::vector<double> configuredSeen;
        bool settling;
    };
    // Resume during an emergency has to act like Clear Emergency, so it calls clearEmergency
    // first. Settling appears only after an emergency with an interrupted build that is short of
    // its target: 12 s of 30 s is short, but 29.8 s is not. With the delay off, the marks are
    // cleared and no change is sent.
    const Case cases[] = {
        {"nothing deferred", false, false, false, operatorHold, true, 30, false, false, {}, {}, false},
        {"interrupted build", true, false, false, operatorHold, true, 12, false, false,
         {"programDelaySettingsChanged()"}, {}, false},
        {"full change", false, true, false, operatorHold, true, 30, false, false, {"programDelaySettingsChanged()"}, {},
         false},
        // The running delay becomes the engine's target for the change, then the setting returns.
        {"minimum only", false, true, true, operatorHold, true, 20, false, false, {"programDelaySettingsChanged()"},
         {20, 30}, false},
        {"minimum only, interrupted", true, true, true, operatorHold, true, 20, false, false,
         {"programDelaySettingsChanged()"}, {}, false},
        {"delay switched off", true, true, false, operatorHold, false, 20, false, false, {}, {}, false},
        {"delay state off", true, true, false, ProgramDelayState::off(), true, 20, false, false, {}, {}, false},
        {"resume during an emergency", true, false, false, emergencyHold, true, 12, true, false,
         {"clearEmergency()", "programDelaySettingsChanged()"}, {}, true},
        {"clear, rebuild short", true, false, false, emergencyHold, true, 12, true, true,
         {"clearEmergency()", "programDelaySettingsChanged()"}, {}, true},
        {"clear, rebuild within a quarter second", true, false, false, emergencyHold, true, 29.8, true, true,
         {"clearEmergency()", "programDelaySettingsChanged()"}, {}, false},
        {"clear, minimum only", false, true, true, emergencyHold, true, 20, true, true,
         {"clearEmergency()", "programDelaySettingsChanged()"}, {20, 30}, false},
        {"clear, nothing deferred", false, false, false, emergencyHold, true, 20, true, true, {"clearEmergency()"}, {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        settings().programDelayEnabled.set(c.enabled);
        setDelay(c.delayState, c.running);
        setEmergency(c.emergency);
        cue().holdInterruptedBuild.set(c.interrupted);
        cue().minimumOnlyChange.set(c.minimumOnly);
        cue().delayChangePending.set(c.pending);
        // Differs from the 15 s of SetUp, so the check below would notice a release that put the
        // old minimum back.
        settings().minimumSafetySeconds.set(9);
        std::vector<double> configuredSeen;
        // Connected after the setup, so only the values written by the release are collected. The
        // minimum-only rows show 20 and then 30; the others leave the setting alone.
        auto watch = settings().programDelaySeconds.connect([&](double value) { configuredSeen.push_back(value); });
        if (c.clear) state->deckClearEmergency();
        else state->deckResumeProgram();
        EXPECT_EQ(services->calls(), c.calls);
        EXPECT_EQ(configuredSeen, c.configuredSeen);
        // Whatever value the setting passed through during the release, it must end at the
        // operator's 30 s.
        EXPECT_EQ(settings().programDelaySeconds(), 30);
        EXPECT_EQ(settings().minimumSafetySeconds(), 9);
        EXPECT_FALSE(cue().holdInterruptedBuild());
        EXPECT_FALSE(cue().delayChangePending());
        EXPECT_FALSE(cue().minimumOnlyChange());
        EXPECT_EQ(cue().settlingBuild(), c.settling);
        // The settling mark owns exactly one timer, and rows without it must not leave any behind.
        EXPECT_EQ(timers.pending(), c.settling ? 1u : 0u);
        // Checks both sides of the limit: the mark still stands at 0.999 s and is gone at 1 s.
        // Running the timer out also leaves the shared scheduler empty for the next row.
        timers.advance(0.999);
        EXPECT_EQ(cue().settlingBuild(), c.settling);
        timers.advance(0.001);
        EXPECT_FALSE(cue().settlingBuild());
    }
}

TEST_F(DelayActionsTest, ARebuildUnderMinimumDelayIsShortUntilTheMinimumAndItsMarginAreHeld) {
    // Set 10 s with Minimum Delay 15 s: the engine builds 15.5 s, so releasing Program earlier
    // would only run it into the safety hold.
    struct Case {
        FrameRate rate;
        double running;
        bool settling;
    };
    // A rebuild counts as short when it is more than a quarter second under its target, here under
    // 15.5 - 0.25 = 15.25 s. 15.2 s at 29.97 fps is 456 frames or 15.22 s and still settles; 15.3
    // s at 59.94 fps is 917 frames or 15.30 s and does not.
    const Case cases[] = {
        {FrameRate{1001, 30000}, 12, true},
        {FrameRate{1001, 30000}, 15.2, true},
        {FrameRate{1001, 60000}, 15.3, false},
        {FrameRate{1001, 60000}, 15.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate.fps() << " fps, " << c.running << " s held");
        SetUp();
        setRate(c.rate);
        settings().programDelaySeconds.set(10);
        settings().minimumSafetySeconds.set(15);
        setDelay(emergencyHold, c.running);
        setEmergency(true);
        cue().holdInterruptedBuild.set(true);
        state->deckClearEmergency();
        EXPECT_EQ(services->calls(), (Calls{"clearEmergency()", "programDelaySettingsChanged()"}));
        EXPECT_EQ(cue().settlingBuild(), c.settling);
        // The operator's 10 s stays in the setting, although the build runs to 15.5 s.
        EXPECT_EQ(settings().programDelaySeconds(), 10);
    }
}

// ---- Delay changes on air.

TEST(DelayBufferGuard, RaisesTheBufferAlongItsLadderThenToWholeMinutes) {
    struct Case {
        double delay, current;
        std::optional<double> guarded;
    };
    // With a delay of 30 s, a buffer of 150 s is enough and 149 s is not, so 120 s of spare
    // footage satisfies the check. A raise goes further and leaves at least 300 s spare: 1700 s
    // goes to 3600 s, and 3300 s just fits 3600 s. Beyond that the sum is rounded up to a minute,
    // so 3301 + 300 = 3601 gives 3660.
    const Case cases[] = {
        {30, 1800, std::nullopt}, {30, 150, std::nullopt}, {30, 149, 600},  {30, 100, 600},
        {3400, 1800, 3720},      {1700, 1800, 3600},      {1, 0, 600},     {3300, 3000, 3600},
        {3301, 3000, 3660},      {7200, 100, 7500},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppSettings::guardedBufferSeconds(c.delay, c.current), c.guarded) << c.delay << " " << c.current;
}

TEST_F(DelayActionsTest, ChangesBySpeedGoDownAnyAmountAndUpAtMostAMinute) {
    settings().delaySpeedPercent.set(5);
    setDelay(ProgramDelayState::onAir(), 40);
    // Coming down from 40 s to 30 s removes 10 s, and at 5 percent faster that takes 10 / 0.05 =
    // 200 s.
    const auto lower = state->delayChangeBySpeed(30);
    ASSERT_TRUE(lower);
    EXPECT_DOUBLE_EQ(lower->seconds, 200);
    EXPECT_TRUE(lower->faster);

    struct Case {
        double to;
        bool bySpeed;
    };
    // The wish is taken in whole seconds. 40.4 rounds to the running 40 and is no change, 41 is a
    // change, 100 is exactly a minute more, and 100.6 rounds to 101 and is too far. Downwards
    // there is no limit, so even -5 is accepted.
    for (const Case& c : {Case{40.4, false}, Case{40.6, true}, Case{100, true}, Case{100.6, false}, Case{1, true},
                          Case{-5, true}})
        EXPECT_EQ(state->delayChangeBySpeed(c.to).has_value(), c.bySpeed) << c.to;

    settings().delayChangesBySpeed.set(false);
    EXPECT_FALSE(state->delayChangeBySpeed(30));
    // Switched back on, so that the refusal after the next line can only come from the hold.
    settings().delayChangesBySpeed.set(true);
    setDelay(operatorHold, 40);
    EXPECT_FALSE(state->delayChangeBySpeed(30));
}

TEST_F(DelayActionsTest, ASpeedChangeIsAppliedAtOnceWithItsNote) {
    settings().delaySpeedPercent.set(5);
    setDelay(ProgramDelayState::onAir(), 40);
    // The note's 3:20 is the 200 s that 10 s take at 5 percent. The setting and the call follow at
    // once, without waiting for a release.
    EXPECT_EQ(state->setProgramDelayKeepingBuffer(30),
              "Program plays at 105 % for about 3:20 until it is 30 s behind the live input. Its sound keeps its pitch.");
    EXPECT_EQ(settings().programDelaySeconds(), 30);
    EXPECT_EQ(services->calls(), Calls{"programDelaySettingsChanged()"});

    services->clearCalls();
    settings().delaySpeedPercent.set(12.5);
    // Program still runs 40 s behind, since the setting alone moves no clock. 10 s more at 12.5
    // percent slower take 80 s, or 1:20, and the speed of 87.5 is shown as 88.
    EXPECT_EQ(state->setProgramDelayKeepingBuffer(50),
              "Program plays at 88 % for about 1:20 until it is 50 s behind the live input. Its sound keeps its pitch.");

    // Under Minimum Delay (15 s) the delay comes down only to it and its margin, and says so.
    services->clearCalls();
    settings().delaySpeedPercent.set(5);
    setDelay(ProgramDelayState::onAir(), 40);
    // The way down ends at 15.5 s, so 24.5 s at 5 percent take 490 s, or 8:10.
    EXPECT_EQ(state->setProgramDelayKeepingBuffer(10),
              "Program plays at 105 % for about 8:10 until it is 15.5 s behind the live input, as Minimum Delay is "
              "15 s. Its sound keeps its pitch.");
    // The setting keeps the 10 s that was asked for; only the note and the running delay respect
    // the minimum.
    EXPECT_EQ(settings().programDelaySeconds(), 10);
}

TEST_F(DelayActionsTest, ARaiseBeyondSpeedFreezesViewersAfterConfirmation) {
    putOnAir();
    setDelay(ProgramDelayState::onAir(), 30);
    // 70 s more is beyond the minute that a change of speed may cover, so this raise has to freeze
    // Program.
    EXPECT_FALSE(state->delayChangeBySpeed(100));
    EXPECT_EQ(state->delayRaiseFreezeSeconds(100), 70);
    // Rounded to whole seconds, 31 lies less than a second above 30.4: no freeze.
    settings().delayChangesBySpeed.set(false);
    setDelay(ProgramDelayState::onAir(), 30.4);
    EXPECT_FALSE(state->delayRaiseFreezeSeconds(31));
    EXPECT_EQ(state->delayRaiseFreezeSeconds(31.6), 2);  // 32 − 30.4, rounded up

    // Nothing freezes what viewers do not see.
    setSource(ProgramSource::replay);
    EXPECT_FALSE(state->delayRaiseFreezeSeconds(100));
    setSource(ProgramSource::editedDelay);
    // The source is the delay again, so this call returns nothing only because the output window
    // is hidden.
    state->program.mutate([](ProgramStatus& status) { status.outputWindowShowing = false; });
    EXPECT_FALSE(state->delayRaiseFreezeSeconds(100));
    putOnAir();

    // Held: from the larger of the configured and the running delay; building: from what is built.
    setDelay(operatorHold, 20);
    settings().programDelaySeconds.set(45);
    // The configured 45 s is larger than the running 20 s, so only 60 - 45 = 15 s is new freeze.
    EXPECT_EQ(state->delayRaiseFreezeSeconds(60), 15);
    setDelay(building, 12.5);
    // While building, the configured 45 s does not count. 12.5 s is stored as 313 frames or 12.52
    // s, which leaves 47.48 s, rounded up to 48.
    EXPECT_EQ(state->delayRaiseFreezeSeconds(60), 48);
}

TEST_F(DelayActionsTest, ConfirmationTextsFollowWhatProgramIsDoing) {
    struct Case {
        const char* name;
        ProgramDelayState delayState;
        bool emergency;
        std::string title, message;
    };
    const Case cases[] = {
        {"running", ProgramDelayState::onAir(), false, "Freeze what viewers see for 1:10?",
         "Program holds on its current frame until 1:10 more has recorded, then plays 1:40 behind the live input. "
         "Viewers see the frozen frame until then."},
        {"held", operatorHold, false, "Freeze what viewers see for 1:10 after Resume?",
         "Resume keeps Program frozen until 1:40 has recorded, about 1:10 from now, then it plays 1:40 behind the live "
         "input."},
        {"held by an emergency", emergencyHold, true, "Freeze what viewers see for 1:10 after Clear Emergency?",
         "Clear Emergency keeps Program frozen until 1:40 has recorded, about 1:10 from now, then it plays 1:40 behind "
         "the live input."},
        {"building", building, false, "Keep viewers on the frozen frame 1:10 longer?",
         "Program stays on its frozen first frame 1:10 longer, until 1:40 has recorded, then plays 1:40 behind the "
         "live input."},
    };
    // The rows share one model, so the delay state and the emergency flag are both set in each
    // pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setDelay(c.delayState, 30);
        setEmergency(c.emergency);
        EXPECT_EQ(state->delayRaiseConfirmationTitle(70), c.title);
        // 99.6 s is shown as 1:40 and the freeze of 70 s as 1:10, which agrees with the 30 s
        // already held: 100 - 30 = 70.
        EXPECT_EQ(state->delayRaiseConfirmationMessage(70, 99.6), c.message);
    }
    // Held with a longer wait than the freeze: the wait is named.
    setEmergency(false);
    setDelay(operatorHold, 10);
    // 10 s is held and 40 s is wanted, so the wait is 30 s. Naming the 5 s of freeze would promise
    // Program too early.
    EXPECT_EQ(state->delayRaiseConfirmationMessage(5, 40),
              "Resume keeps Program frozen until 40 s has recorded, about 30 s from now, then it plays 40 s behind the "
              "live input.");
}

TEST_F(DelayActionsTest, WhileHeldAChangeWaitsForTheRelease) {
    // The rest of the test depends on this figure: a delay of 45 s with 20 s held leaves 25 s to
    // record after the release.
    setDelay(operatorHold, 20);
    EXPECT_EQ(state->setProgramDelayKeepingBuffer(45),
              "The new delay applies when you resume: Program then stays frozen until 45 s has recorded (about 25 s "
              "from now).");
    EXPECT_EQ(settings().programDelaySeconds(), 45);
    // The setting already holds the new value while the services have heard nothing. This mark is
    // what makes the release pass the change on.
    EXPECT_TRUE(cue().delayChangePending());
    EXPECT_FALSE(cue().minimumOnlyChange());
    EXPECT_TRUE(services->calls().empty());

    // The same value again still names the waiting change; with nothing waiting, no note.
    EXPECT_TRUE(state->setProgramDelayKeepingBuffer(45));
    cue().delayChangePending.set(false);
    EXPECT_FALSE(state->setProgramDelayKeepingBuffer(45));

    // Below the running delay, or with no Program frame: the short note.
    setEmergency(true);
    setDelay(emergencyHold, 20);
    // 20.4 s is less than half a second above the running 20 s, so no wait is named. The emergency
    // flag changes the wording from resuming to clearing.
    EXPECT_EQ(state->setProgramDelayKeepingBuffer(20.4), "The new delay applies when you clear the emergency.");
    EXPECT_TRUE(services->calls().empty());
}

TEST_F(DelayActionsTest, MinimumDelayWhileHeldChangesOnlyMinimumDelayAtResume) {
    setDelay(operatorHold, 20);
    // 0.2 s is raised to the smallest minimum of 1 s before it is stored.
    state->setMinimumSafetyKeepingHold(0.2);
    EXPECT_EQ(settings().minimumSafetySeconds(), 1);
    EXPECT_TRUE(cue().delayChangePending());
    // This second mark tells the release that the delay itself was not changed, so Program need
    // not rebuild to the configured length.
    EXPECT_TRUE(cue().minimumOnlyChange());
    EXPECT_TRUE(services->calls().empty());

    // A full change already waiting keeps its marks.
    state->setProgramDelayKeepingBuffer(40);
    // The delay change to 40 s turned the minimum-only mark off. A later change of the minimum
    // must not turn it on again, or the release would skip the longer delay.
    state->setMinimumSafetyKeepingHold(10);
    EXPECT_FALSE(cue().minimumOnlyChange());
    // Drops the waiting change and restores 30 s, so the next change of the minimum starts with no
    // mark set.
    cue().delayChangePending.set(false);
    settings().programDelaySeconds.set(30);

    state->setMinimumSafetyKeepingHold(12);
    std::vector<double> configuredSeen;
    auto watch = settings().programDelaySeconds.connect([&](double value) { configuredSeen.push_back(value); });
    state->deckResumeProgram();
    EXPECT_EQ(services->calls(), Calls{"programDelaySettingsChanged()"});
    // The delay setting takes the running 20 s for the moment of the change and then returns to 30
    // s, so resuming does not make Program wait for 10 s more footage.
    EXPECT_EQ(configuredSeen, (std::vector<double>{20, 30}));
    EXPECT_EQ(settings().minimumSafetySeconds(), 12);
    EXPECT_EQ(settings().programDelaySeconds(), 30);

    // Not held: applied at once.
    services->clearCalls();
    setDelay(ProgramDelayState::onAir(), 30);
    state->setMinimumSafetyKeepingHold(8);
    EXPECT_EQ(settings().minimumSafetySeconds(), 8);
    EXPECT_EQ(services->calls(), Calls{"programDelaySettingsChanged()"});
}

TEST_F(DelayActionsTest, OnAirChangesAreLimitedAndNoteWhatViewersSee) {
    // With changes by speed off, the notes are those about catching up at pauses, not those about
    // playing faster.
    settings().delayChangesBySpeed.set(false);
    // Large enough for the longest delay, so a note about a raised buffer cannot mix with the
    // notes under test.
    settings().bufferDurationSeconds.set(86400);
    struct Case {
        const char* name;
        ProgramDelayState delayState;
        double running;
        double to;
        bool catchUp;
        double stored;
        std::optional<std::string> note;
    };
    // The stored delay is kept between 1 s and 7200 s: 9000 is cut to 7200 with a note, while 0.3
    // and NaN become 1 without one. A lower delay is explained only when viewers stay clearly
    // behind: 40 s against 30 s is, 30.4 s against 30 s is not.
    const Case cases[] = {
        {"too long", ProgramDelayState::onAir(), 30, 9000, true, 7200, "Longest delay is 2:00:00."},
        {"too short", ProgramDelayState::onAir(), 0.2, 0.3, true, 1, std::nullopt},
        {"not a number", ProgramDelayState::onAir(), 0.2, std::nan(""), true, 1, std::nullopt},
        {"lower, catching up at pauses", ProgramDelayState::onAir(), 40, 30, true, 30,
         "Viewers are 40 s behind. The delay comes down by itself at pauses in the sound (Catch up at pauses, up to "
         "2 s each); Remove or Kill footage ahead of Program to catch up sooner."},
        {"lower, not catching up", ProgramDelayState::onAir(), 40, 30, false, 30,
         "Viewers stay 40 s behind: with Catch up at pauses off, a running delay only comes down when you Remove or "
         "Kill footage ahead of Program. The new delay applies from the next recording."},
        {"lower by half a second", ProgramDelayState::onAir(), 30.4, 30, true, 30, std::nullopt},
        {"building", building, 12, 20, true, 20, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setDelay(c.delayState, c.running);
        settings().catchUpAtPauses.set(c.catchUp);
        services->clearCalls();
        EXPECT_EQ(state->setProgramDelayKeepingBuffer(c.to), c.note);
        EXPECT_EQ(settings().programDelaySeconds(), c.stored);
        // None of these rows is an operator or emergency hold, so the services are told at once,
        // even when the stored value was limited.
        EXPECT_EQ(services->calls(), Calls{"programDelaySettingsChanged()"});
    }
}

TEST_F(DelayActionsTest, TheBufferIsRaisedForALongerDelayAndTheSwitchNotesIt) {
    settings().bufferDurationSeconds.set(100);
    // The delay of 30 s finds only 100 s of buffer, so the buffer goes up to 600 s, which the note
    // gives as 10 min.
    EXPECT_EQ(state->setProgramDelayEnabledKeepingBuffer(true),
              "Recording buffer raised to 10 min so the delay always has footage.");
    EXPECT_EQ(settings().bufferDurationSeconds(), 600);
    EXPECT_EQ(services->calls(), Calls{"programDelayEnabledChanged()"});

    services->clearCalls();
    settings().bufferDurationSeconds.set(100);
    // Switching the delay off needs no footage, so the small buffer stays as it is and there is no
    // note.
    EXPECT_FALSE(state->setProgramDelayEnabledKeepingBuffer(false));
    EXPECT_FALSE(settings().programDelayEnabled());
    EXPECT_EQ(settings().bufferDurationSeconds(), 100);
    EXPECT_EQ(services->calls(), Calls{"programDelayEnabledChanged()"});

    settings().programDelayEnabled.set(true);
    settings().delayChangesBySpeed.set(false);
    setDelay(ProgramDelayState::onAir(), 30);
    settings().bufferDurationSeconds.set(1800);
    // 3400 s and 300 s spare make 3700 s, rounded up to 3720 s, which is 62 whole minutes.
    EXPECT_EQ(state->setProgramDelayKeepingBuffer(3400),
              "Recording buffer raised to 62 min so the delay always has footage.");
    EXPECT_EQ(settings().bufferDurationSeconds(), 3720);
}

// ---- Return to Live.

TEST_F(DelayActionsTest, ReturnToLiveIsRefusedOnceWhenProgramIsNotDelayed) {
    for (bool archiveOpen : {false, true}) {
        SCOPED_TRACE(archiveOpen ? "archive open" : "delay off");
        SetUp();
        if (archiveOpen) state->replayModel.archive.set(ArchiveStatus{});
        else settings().programDelayEnabled.set(false);
        // Three presses must leave one alert and one spoken line, so a repeated refusal does not
        // pile up.
        for (int press = 0; press < 3; ++press) state->showReturnToLive();
        EXPECT_FALSE(state->delayEditsModel.isReturnToLiveSheetPresented());
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].title, "Program is already Live");
        EXPECT_EQ(alerts()[0].detail, "Return to Live brings a delayed Program back to the input.");
        EXPECT_EQ(spoken.size(), 1u);
    }
    // The other side of the rule: with the delay on and no archive open, the sheet appears and no
    // alert is raised.
    SetUp();
    state->showReturnToLive();
    EXPECT_TRUE(state->delayEditsModel.isReturnToLiveSheetPresented());
    EXPECT_TRUE(alerts().empty());
}

TEST_F(DelayActionsTest, ReturnToLiveChoicesAndActions) {
    struct Case {
        const char* name;
        ProgramSource source;
        ProgramDelayState delayState;
        bool returning;
        bool catchUp, afterMedia;
    };
    // Catching up needs a delay that is on air, while a return after media may also be armed over
    // a hold. A return that is already running rules out both, and so does a delay that is off.
    const Case cases[] = {
        {"delay on air", ProgramSource::editedDelay, ProgramDelayState::onAir(), false, true, true},
        {"media over a held delay", ProgramSource::media, ProgramDelayState::hold(HoldReason::mediaOnProgram), false,
         false, true},
        {"a return running", ProgramSource::editedDelay, ProgramDelayState::onAir(), true, false, false},
        {"delay off", ProgramSource::editedDelay, ProgramDelayState::off(), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSource(c.source);
        setDelay(c.delayState, 30);
        state->delayEditsModel.returnToLiveProgress.set(c.returning ? std::optional(ReturnToLiveState{})
                                                                    : std::nullopt);
        EXPECT_EQ(state->canCatchUpToLive(), c.catchUp);
        EXPECT_EQ(state->canArmReturnAfterMedia(), c.afterMedia);
    }

    const std::vector<std::function<void()>> actions{
        [&] { state->startReturnToLive(10); },
        [&] { state->armReturnToLiveAfterMedia(); },
        [&] { state->returnToLiveNow(TransitionStyle::cut()); },
        [&] { state->stayDelayed(); },
    };
    for (const auto& action : actions) {
        // Opened again before each action, because each of the four has to close the sheet by
        // itself.
        state->delayEditsModel.isReturnToLiveSheetPresented.set(true);
        action();
        EXPECT_FALSE(state->delayEditsModel.isReturnToLiveSheetPresented());
    }
    // The model is still as the last row left it, with the delay off, and yet the calls arrive.
    // The two queries above only describe what can be offered; the actions do not repeat their
    // checks.
    EXPECT_EQ(services->calls(), (Calls{"startReturnToLive(10)", "armReturnToLiveAfterMedia()",
                                        "finishReturnToLive(" + std::string(TransitionStyle::cut().logWord()) + ")",
                                        "cancelReturnToLive()"}));
    // Without services the sheet still closes.
    state->services.forceSet(nullptr);
    state->delayEditsModel.isReturnToLiveSheetPresented.set(true);
    state->stayDelayed();
    EXPECT_FALSE(state->delayEditsModel.isReturnToLiveSheetPresented());
}

TEST_F(DelayActionsTest, FiguresReadTheModel) {
    setRate(FrameRate{1001, 30000});
    setDelay(building, 12.4);
    const DelayFigures figures = state->delayFigures();
    ASSERT_TRUE(figures.delayBuild());
    // Rounding to whole frames can move the figure by half a frame, about 0.017 s at 29.97 fps, so
    // the tolerance is 0.02. Here 372 frames give 12.412 s.
    EXPECT_NEAR(figures.delayBuild()->built, 12.4, 0.02);
    EXPECT_EQ(figures.delayBuild()->target, 30);
    EXPECT_TRUE(state->isDelayBuilding());
    EXPECT_FALSE(state->backCuesDelay()) << "only while media holds Program";
    setSource(ProgramSource::media);
    EXPECT_TRUE(state->backCuesDelay());
    state->delayEditsModel.returnToLiveProgress.set(ReturnToLiveState{});
    // Media still holds Program and the delay still builds, so the running return alone turns the
    // cue off.
    EXPECT_FALSE(state->backCuesDelay());
    // Waiting for frames is a hold of the engine's own and does not count as the operator's. The
    // emergency flag does, although the delay state itself is unchanged.
    EXPECT_FALSE(state->programIsHeldByOperator());
    setEmergency(true);
    EXPECT_TRUE(state->programIsHeldByOperator());
}

TEST_F(DelayActionsTest, UpNextFramingNeedsTheLiveDelayedRecordingOnScreen) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool available;
    };
    // The first row changes nothing and is available. Each further row takes away a single
    // condition, so a failure points at the one that is no longer checked.
    const Case cases[] = {
        {"delay on air", [] {}, true},
        {"delay switched off", [&] { settings().programDelayEnabled.set(false); }, false},
        {"replay mode", [&] { state->sidebar.set(SidebarItem::replay); }, false},
        {"an archive open", [&] { state->replayModel.archive.set(ArchiveStatus{}); }, false},
        {"nothing on Program yet",
         [&] { state->programDelay.mutate([](ProgramDelayStatus& status) { status.programFrame.reset(); }); }, false},
        {"no footage", [&] { state->engine.mutate([](EngineStatus& status) { status.hasFrames = false; }); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        setDelay(ProgramDelayState::onAir(), 30);
        state->engine.mutate([](EngineStatus& status) { status.hasFrames = true; });
        // Runs after the common setup so that its change is the last word. It looks up the model
        // when called and so acts on the one SetUp has just made.
        c.arrange();
        EXPECT_EQ(state->upNextFramingAvailable(), c.available);
    }
}

TEST_F(DelayActionsTest, ClearingAPendingChangeClearsItsMinimumOnlyMark) {
    // Set before the pending mark, which shows that raising the pending mark leaves this one alone
    // and that only lowering it clears both. Otherwise a stale minimum-only mark could shorten the
    // next full change.
    cue().minimumOnlyChange.set(true);
    cue().delayChangePending.set(true);
    EXPECT_TRUE(cue().minimumOnlyChange());
    cue().delayChangePending.set(false);
    EXPECT_FALSE(cue().minimumOnlyChange());
}

}  // namespace
}  // namespace velmorant
