// The operator's replay transport on the show's engine: how each command enters replay from
// live, the refusals without footage, reaching the live edge, leaving replay with or without
// putting Program back on its feed, and a new series while replaying.
#include <gtest/gtest.h>

#include "ReplayFixture.h"
#include "EngineCoordinatorTestAccess.h"
#include "replayservice/ReplaySoundGate.h"
#include "replay/ReplayInputDevice.h"
#include "support/TestSupport.h"
#include "settings/AppSettings.h"
#include "replayservice/ReplayTransportService.h"

namespace velmorant {
namespace {

// Drives replay commands through the coordinator and checks what they leave in the observable
// state, in the engine's own status and in the log. The fixture tests build a coordinator, start a
// series and usually give it footage before a command, since replay is refused without frames.
// settle() then comes between a command and reads of the engine, and publishStatus() copies engine
// status into the model where a test needs that. Log captures are opened after the setup, so that
// exact counts cover only the commands under test. The last test needs no coordinator and feeds
// playback rates straight to a sound gate.
class ReplayTransportTest : public test::ReplayFixture {
protected:
    /// The engine messages of this test that contain `text`.
    static int64_t engineSaid(const test::LogCapture& log, const std::string& text) {
        // Held in a local because begin and end must come from the same container.
        const auto messages = log.messages();
        // Counts messages, not occurrences, and matches substrings: "seek to 10" would also count
        // a "seek to 100". An empty text would match every message.
        return std::count_if(messages.begin(), messages.end(),
                             [&](const std::string& message) { return message.find(text) != std::string::npos; });
    }
};

// Commands that start playback enter at the full replay delay and run; pause, seek and step enter
// at the live edge, 0 frames behind, and stay paused. One coordinator serves all the rows, so each
// row has to end back in live.
TEST_F(ReplayTransportTest, EachCommandFromLiveEntersReplayAtItsOwnPoint) {
    struct Case {
        const char* name;
        std::function<void(EngineCoordinator&)> command;
        int64_t enteredDelay;  // frames behind live the engine entered at
        bool playing;
        // Matched as a substring, so "play at" holds whatever position follows it.
        std::string thenSaid;  // what the engine was told after entering ("" for nothing)
        ReplaySpeed speed;
    };
    const Case cases[] = {
        {"enter replay", [](EngineCoordinator& c) { c.enterReplay(); }, 1798, true, "", ReplaySpeed::normal},
        {"pause", [](EngineCoordinator& c) { c.pause(); }, 0, false, "", ReplaySpeed::normal},
        {"seek", [](EngineCoordinator& c) { c.seek(400); }, 0, false, "seek to 400", ReplaySpeed::normal},
        {"speed", [](EngineCoordinator& c) { c.setSpeed(ReplaySpeed::double_); }, 1798, true, "setSpeed 2",
         ReplaySpeed::double_},
        {"step", [](EngineCoordinator& c) { c.step(-3); }, 0, false, "step -3", ReplaySpeed::normal},
        {"play", [](EngineCoordinator& c) { c.play(); }, 1798, true, "play at", ReplaySpeed::normal},
    };
    build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rate is the length of a frame, 1001/60000 s, so 30 s is 30 * 60000 / 1001 = 1798.2,
        // cut to 1798 whole frames.
        startSeries(FrameRate{1001, 60000});  // 30 s of replay delay: 1798 frames
        giveFootage();
        ASSERT_EQ(state->replay().mode, ProgramMode::live);
        // The speed row leaves double in the model. Writing normal back gives each row the same
        // start, so a leftover speed can't pass for the command's own result.
        state->replay.mutate([](ReplayStatus& replay) { replay.speed = ReplaySpeed::normal; });
        test::LogCapture log;
        c.command(*coordinator);
        settle();
        EXPECT_EQ(engineSaid(log, "Vazaro entered at"), 1);
        // The words on both sides pin the number: "delay 0 frames" can't match inside "delay 1790
        // frames".
        EXPECT_EQ(engineSaid(log, "delay " + std::to_string(c.enteredDelay) + " frames"), 1);
        // Skipped for an empty text, which would count all messages instead of none.
        if (!std::string(c.thenSaid).empty()) EXPECT_EQ(engineSaid(log, c.thenSaid), 1);
        EXPECT_EQ(state->replay().mode, ProgramMode::replay);
        EXPECT_EQ(state->replay().speed, c.speed);
        // The model and the engine hold the mode separately, so both are checked.
        EXPECT_EQ(coordinator->replay()->status().mode, ProgramMode::replay);
        EXPECT_EQ(coordinator->replay()->status().isPlaying, c.playing);
        // Puts the engine back in live for the next row's ASSERT, without asking for a Program
        // switch.
        coordinator->leaveReplay(false);
    }
}

TEST_F(ReplayTransportTest, CommandsInReplayOrDelayedLiveDoNotEnterAgain) {
    build();
    startSeries(FrameRate{1001, 30000});
    giveFootage();
    coordinator->enterReplay();
    settle();
    // Opened after the first entry, so a count of 0 below means that no command entered a second
    // time.
    test::LogCapture log;
    coordinator->pause();
    coordinator->seek(10);
    coordinator->setSpeed(ReplaySpeed::half);
    settle();
    EXPECT_EQ(engineSaid(log, "Vazaro entered at"), 0);
    EXPECT_EQ(engineSaid(log, "seek to 10"), 1);
    EXPECT_EQ(state->replay().speed, ReplaySpeed::half);

    coordinator->enterDelayedLive();
    settle();
    EXPECT_EQ(state->replay().mode, ProgramMode::delayedLive);
    // At 1001/30000 s a frame, 30 s is 30 * 30000 / 1001 = 899.1, so 899 frames.
    EXPECT_EQ(engineSaid(log, "Delayed live entered, delay 899 frames"), 1);
    coordinator->play();
    settle();
    // Play neither reaches the engine nor leaves delayed live. The capture also spans the earlier
    // commands, none of which was a play.
    EXPECT_EQ(engineSaid(log, "play at"), 0);
    EXPECT_EQ(state->replay().mode, ProgramMode::delayedLive);
}

// Runs each command against each reason for refusal. A refusal has to raise exactly one alert and
// leave mode, speed and Program as they were.
TEST_F(ReplayTransportTest, WithoutFootageOrPermissionEveryCommandIsRefusedAndReplayStaysLive) {
    struct Case {
        const char* name;
        bool series, footage, includesProgram;
        std::string alert;
    };
    const Case cases[] = {
        {"no series", false, false, true, "Nothing to replay yet"},
        {"no frames yet", true, false, true, "Nothing to replay yet"},
        {"Program not for replay", true, true, false, "Nothing is recorded for replay"},
    };
    // Putting replay on Program is in the list too, since it needs footage just as the transport
    // commands do.
    const std::function<void(EngineCoordinator&)> commands[] = {
        [](EngineCoordinator& c) { c.enterReplay(); },       [](EngineCoordinator& c) { c.pause(); },
        [](EngineCoordinator& c) { c.seek(5); },             [](EngineCoordinator& c) { c.enterDelayedLive(); },
        [](EngineCoordinator& c) { c.setSpeed(ReplaySpeed::half); },
        [](EngineCoordinator& c) { c.playRange(1, 9, true); },
        [](EngineCoordinator& c) { c.setProgramSource(ProgramSource::replay, TransitionStyle::cut()); },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        state->settings().replayIncludesProgram.set(c.includesProgram);
        if (c.series) startSeries();
        if (c.footage) giveFootage();
        for (const auto& command : commands) {
            // Cleared before each command, so the one-element comparison below can't be met by an
            // alert from the command before.
            state->alertsModel.alerts.set({});
            command(*coordinator);
            EXPECT_EQ(alertTitles(), std::vector<std::string>{c.alert});
            EXPECT_EQ(state->replay().mode, ProgramMode::live);
            // Matters most for setSpeed: a refused half speed must not stay behind in the model.
            EXPECT_EQ(state->replay().speed, ReplaySpeed::normal);
            EXPECT_EQ(bus().current(), ProgramSource::live);
        }
        coordinator.reset();
    }
}

TEST_F(ReplayTransportTest, RangePlayEntersAtTheInPointOnlyFromLive) {
    build();
    startSeries();
    giveFootage();
    test::LogCapture log;
    coordinator->playRange(100, 200, false);
    settle();
    EXPECT_EQ(state->replay().mode, ProgramMode::replay);
    EXPECT_TRUE(state->replay().isPlaying);
    EXPECT_EQ(coordinator->replay()->status().mode, ProgramMode::replay);
    // A second capture, so that only the messages of the second range count. That range must start
    // from within replay, without a trip through live.
    test::LogCapture again;
    coordinator->playRange(300, 400, true);
    settle();
    EXPECT_EQ(engineSaid(again, "exitToLive"), 0);
    EXPECT_EQ(coordinator->replay()->status().mode, ProgramMode::replay);
}

// The tile on air outranks the setting: replay then stays, paused, with advice in the alert. Off
// air, the setting chooses between a silent return to live and staying in replay with an alert.
TEST_F(ReplayTransportTest, ReachingLiveDependsOnTheReplayTileAndTheSetting) {
    struct Case {
        const char* name;
        bool tileOnAir, returnAtEnd;
        ProgramMode mode;
        // Empty also for "return off", which does raise an alert but without detail; the flag
        // below tells the two apart.
        std::string detail;  // of "Vazaro reached live"; none when no alert
        bool alert;
    };
    const Case cases[] = {
        {"tile on air, return on", true, true, ProgramMode::replay,
         "Cut to another input to take the replay off Program.", true},
        {"tile on air, return off", true, false, ProgramMode::replay,
         "Cut to another input to take the replay off Program.", true},
        {"return on", false, true, ProgramMode::live, "", false},
        {"return off", false, false, ProgramMode::replay, "", true},
    };
    build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startSeries();
        giveFootage();
        state->settings().returnToLiveAtBufferEnd.set(c.returnAtEnd);
        // Written in each row, also when the tile is off air, so that the tile set by an earlier
        // row is cleared.
        SwitcherState switcher;
        if (c.tileOnAir) switcher.liveID = ReplayInputDevice::inputID;
        state->switcher.set(switcher);
        coordinator->enterReplay();
        settle();
        state->alertsModel.alerts.set({});
        // Calls the handler directly, so the test needn't play through the whole delay to reach
        // the edge.
        EngineCoordinatorTestAccess::replayReachedLive(*coordinator);
        settle();
        EXPECT_EQ(state->replay().mode, c.mode);
        const auto& alerts = state->alertsModel.alerts();
        if (c.alert) {
            // ASSERT rather than EXPECT: indexing an empty list below would be undefined
            // behaviour.
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].title, "Vazaro reached live");
            EXPECT_EQ(alerts[0].detail, c.detail);
        } else {
            EXPECT_TRUE(alerts.empty());
        }
        // Paused at the edge when the replay tile is on Program.
        if (c.tileOnAir) EXPECT_FALSE(coordinator->replay()->status().isPlaying);
        coordinator->leaveReplay(false);
    }
}

// When restoring, Program goes to the edited delay if the delay is enabled, unless a return to
// live after media is under way, which wins and gives live. When not restoring, Program stays on
// replay although replay itself has gone back to live.
TEST_F(ReplayTransportTest, LeavingReplayChoosesProgramsFeed) {
    struct Case {
        const char* name;
        bool delayEnabled;
        bool afterMediaReturn;
        bool restoring;
        ProgramSource before, after;
    };
    const Case cases[] = {
        {"delay off", false, false, true, ProgramSource::replay, ProgramSource::live},
        {"delay on", true, false, true, ProgramSource::replay, ProgramSource::editedDelay},
        {"return after media", true, true, true, ProgramSource::replay, ProgramSource::live},
        {"not restoring", true, false, false, ProgramSource::replay, ProgramSource::replay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        state->settings().programDelayEnabled.set(c.delayEnabled);
        startSeries();
        giveFootage();
        // One command both enters replay from live and cuts Program to it, so no enterReplay()
        // comes first.
        coordinator->setProgramSource(ProgramSource::replay, TransitionStyle::cut());
        ASSERT_EQ(bus().current(), c.before);
        if (c.afterMediaReturn)
            state->delayEditsModel.returnToLiveProgress.set(ReturnToLiveState{ReturnToLiveState::AfterMedia{}});
        coordinator->leaveReplay(c.restoring);
        settle();
        EXPECT_EQ(bus().current(), c.after);
        EXPECT_EQ(state->program().source, c.after);
        EXPECT_EQ(state->replay().mode, ProgramMode::live);
        // The replay frame is kept in the model and in the clocks; both must be empty after
        // leaving.
        EXPECT_FALSE(state->replay().currentFrame);
        EXPECT_FALSE(state->clocks.snapshot().replayFrame);
        EXPECT_EQ(coordinator->replay()->status().mode, ProgramMode::live);
        coordinator.reset();
    }
}

TEST_F(ReplayTransportTest, LeavingReplayMakesNoSwitchWhenProgramAlreadyShowsTheFeed) {
    build();
    startSeries();
    giveFootage();
    coordinator->enterReplay();
    // The model's record is stale on purpose: only a Program switch would rewrite it.
    state->program.mutate([](ProgramStatus& program) { program.source = ProgramSource::media; });
    test::LogCapture log;
    // Entering replay left Program on live, which is also the feed chosen here, so there is
    // nothing to switch.
    coordinator->leaveReplay(true);
    EXPECT_EQ(bus().current(), ProgramSource::live);
    EXPECT_EQ(state->program().source, ProgramSource::media);
    EXPECT_EQ(engineSaid(log, "Program: "), 0);
}

TEST_F(ReplayTransportTest, ANewSeriesReturnsReplayToLiveAndRestoresProgramOnlyFromReplay) {
    struct Case {
        const char* name;
        bool replayOnProgram;
        ProgramMode mode;
        ProgramSource after;
    };
    const Case cases[] = {
        {"replay on Program", true, ProgramMode::replay, ProgramSource::live},
        {"delayed live, Program on media", false, ProgramMode::delayedLive, ProgramSource::media},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        startSeries();
        giveFootage();
        if (c.mode == ProgramMode::replay)
            coordinator->enterReplay();
        else
            coordinator->enterDelayedLive();
        // Switches the bus directly, so that Program's source can be set apart from the replay
        // mode. Media on Program must survive the new series; replay must give way to live.
        bus().switchTo(c.replayOnProgram ? ProgramSource::replay : ProgramSource::media, TransitionStyle::cut());
        // Kept for comparison only: the new series replaces the engine, so don't dereference this
        // afterwards.
        ReplayEngine* old = coordinator->replay();
        startSeries(FrameRate{1, 50});
        EXPECT_NE(coordinator->replay(), old);
        EXPECT_EQ(state->replay().mode, ProgramMode::live);
        EXPECT_EQ(bus().current(), c.after);
        coordinator.reset();
    }
}

TEST_F(ReplayTransportTest, TheStatusTickCopiesThePlayoutEnginesIntoTheModel) {
    state->settings().programDelayEnabled.set(true);
    build();
    startSeries();
    giveFootage();
    coordinator->enterReplay();
    coordinator->setSpeed(ReplaySpeed::half);
    settle();
    // Makes the model disagree with the engine, so the half speed seen after the tick can only
    // have come from the engine.
    state->replay.mutate([](ReplayStatus& replay) { replay.speed = ReplaySpeed::normal; });
    // The engine already plays, but the model learns of it only with the tick.
    ASSERT_FALSE(state->replay().isPlaying);
    coordinator->publishStatus();
    EXPECT_TRUE(state->replay().isPlaying);
    EXPECT_EQ(state->replay().speed, ReplaySpeed::half);
    EXPECT_EQ(state->replay().mode, ProgramMode::replay);
    const ProgramDelayStatus delay = coordinator->delayEngine()->status();
    EXPECT_EQ(state->programDelay().state, delay.state);
    EXPECT_EQ(state->programDelay().configuredDelayFrames, 1798);

    coordinator->leaveReplay(false);
    settle();
    coordinator->publishStatus();
    EXPECT_FALSE(state->replay().isPlaying);
    EXPECT_EQ(state->replay().mode, ProgramMode::live);
}

TEST_F(ReplayTransportTest, TheReplayInputLeavingProgramPausesAPlayingReplay) {
    build();
    startSeries();
    giveFootage();
    coordinator->enterReplay();
    settle();
    // Without this tick the model would still say not playing, and the ASSERT would fail.
    coordinator->publishStatus();
    ASSERT_TRUE(state->replay().isPlaying);
    coordinator->replayTransport().replayInput()->switcherDidHide();
    // Queued work runs first and settle() follows, so a pause that results from the hide has
    // reached the engine before its status is read.
    executor.drain();
    settle();
    EXPECT_FALSE(coordinator->replay()->status().isPlaying);
    EXPECT_EQ(state->replay().mode, ProgramMode::replay);
}

// Leaving normal speed gives one reset, further rates off normal give none, and coming back feeds
// at once. So 1, -1, 1, 0.5, 0.25 gives feed, reset, feed, reset, none. A gate that starts paused
// has fed nothing and gives no reset, and 0.9999 already counts as off normal.
TEST(ReplaySoundGateTest, SoundIsFedOnlyAtNormalSpeedWithOneResetPerChange) {
    using Action = ReplaySoundGate::Action;
    struct Case {
        const char* name;
        std::vector<double> rates;
        std::vector<Action> actions;
    };
    const Case cases[] = {
        {"normal", {1, 1}, {Action::feed, Action::feed}},
        {"1x to 2x and staying", {1, 2, 2}, {Action::feed, Action::reset, Action::none}},
        {"paused from the start", {0, 0, 1}, {Action::none, Action::none, Action::feed}},
        {"reverse, back, slow", {1, -1, 1, 0.5, 0.25}, {Action::feed, Action::reset, Action::feed, Action::reset,
                                                        Action::none}},
        {"almost normal", {1, 0.9999}, {Action::feed, Action::reset}},
    };
    for (const Case& c : cases) {
        // A new gate for each row, because its answer depends on the rates it was shown before.
        ReplaySoundGate gate;
        std::vector<Action> actions;
        for (double rate : c.rates) actions.push_back(gate.shown(rate));
        EXPECT_EQ(actions, c.actions) << c.name;
    }
}

}  // namespace
}  // namespace velmorant
