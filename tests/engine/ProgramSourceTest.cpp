// Putting a source on Program: what each source gets ready first, the refusals, and that the
// model's Program source always ends equal to what the bus shows.
#include <gtest/gtest.h>

#include "ReplayFixture.h"
#include "media/MediaPlayer.h"
#include "support/TestSupport.h"
#include "app/MainScheduler.h"
#include "settings/AppSettings.h"
#include "mediaservice/MediaTake.h"

namespace velmorant {
namespace {

class ProgramSourceTest : public test::ReplayFixture {};

// Each case states where Program starts, which source is asked for, and which source the bus must
// show afterwards with which alerts. When shown differs from to, the request was refused: Program
// stays where it was and the operator gets one alert.
TEST_F(ProgramSourceTest, EverySourceAndRefusalEndsWithTheModelEqualToTheBus) {
    struct Case {
        const char* name;
        bool series, footage;
        ProgramSource from, to, shown;
        std::vector<std::string> alerts;
    };
    const Case cases[] = {
        {"delay without a recording", false, false, ProgramSource::live, ProgramSource::editedDelay,
         ProgramSource::live, {"Start recording first"}},
        {"delay", true, false, ProgramSource::live, ProgramSource::editedDelay, ProgramSource::editedDelay, {}},
        {"replay without footage", true, false, ProgramSource::media, ProgramSource::replay, ProgramSource::media,
         {"Nothing to replay yet"}},
        {"replay", true, true, ProgramSource::media, ProgramSource::replay, ProgramSource::replay, {}},
        {"live", true, true, ProgramSource::replay, ProgramSource::live, ProgramSource::live, {}},
        {"media without a playlist", false, false, ProgramSource::live, ProgramSource::media, ProgramSource::media,
         {}},
    };
    // The model outlives the coordinator, so anything a case leaves in it would reach the next
    // one. That is why the coordinator is built at the top of the loop and reset at the bottom,
    // and why the alerts are emptied before the request.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        if (c.series) startSeries();
        if (c.footage) giveFootage();
        // The bus is moved directly, past the coordinator's own checks, so a case can start on
        // media or replay without having prepared either.
        bus().switchTo(c.from, TransitionStyle::cut());
        // A stale record: the operation must rewrite it from the bus.
        state->program.mutate([](ProgramStatus& program) { program.source = ProgramSource::replay; });
        state->alertsModel.alerts.set({});
        // Nothing is drained between the request and the checks: bus and model must agree as soon
        // as the call returns, even though a half second fade was asked for. In the first case the
        // record says replay while the bus shows live, and the request is refused; the record must
        // still come back as live, so a refusal has to rewrite it too.
        coordinator->setProgramSource(c.to, TransitionStyle::fade(0.5));
        EXPECT_EQ(bus().current(), c.shown);
        EXPECT_EQ(state->program().source, bus().current());
        EXPECT_EQ(alertTitles(), c.alerts);
        coordinator.reset();
    }
}

TEST_F(ProgramSourceTest, TheDelayIsArmedWhenOffAndSwitchedToAtOnce) {
    // With the minimum safety at 15 s, a delay set under it is armed at the minimum and the half
    // second a safety hold waits for (450 + 15 frames at 29.97): started any closer to live,
    // Program would hold for safety at once.
    struct Case {
        // At 29.97 frames a second, 20 s is 599.4 frames and is armed as 599. That is above the
        // 465 the minimum calls for, so it is left alone, while 10 s falls below it and is raised
        // to 465.
        double delaySeconds;
        int64_t armedFrames;
    };
    for (const Case c : {Case{20, 599}, Case{10, 465}}) {
        SCOPED_TRACE(c.delaySeconds);
        state->settings().programDelaySeconds.set(c.delaySeconds);
        state->settings().minimumSafetySeconds.set(15);
        build();
        // The frame rate is given as the duration of one frame, 1001/30000 s. A series has to be
        // running before the delay is asked for, or the request ends in the recording alert
        // instead of arming anything.
        startSeries(FrameRate{1001, 30000});
        settle();
        // The engine must be off here, otherwise the state read further down would not show that
        // asking for the source armed it.
        ASSERT_EQ(coordinator->delayEngine()->status().state, ProgramDelayState::off());
        coordinator->setProgramSource(ProgramSource::editedDelay, TransitionStyle::cut());
        settle();
        const ProgramDelayStatus status = coordinator->delayEngine()->status();
        // The new series does not yet hold enough frames to play this far behind live, so the
        // armed delay holds while it waits for them. The bus is on the delay all the same: the
        // switch does not wait for the hold to end.
        EXPECT_EQ(status.state, ProgramDelayState::hold(HoldReason::waitingForFrames));
        EXPECT_EQ(status.configuredDelayFrames, c.armedFrames);
        EXPECT_EQ(bus().current(), ProgramSource::editedDelay);
        coordinator.reset();
    }
}

TEST_F(ProgramSourceTest, ADelayStoppedWithTheRecordingIsNotStartedAgain) {
    // With this setting on, the delay is already running once the series has settled, without
    // anyone asking for the delay source. The test needs that, so that there is a running delay
    // for the stop to end.
    state->settings().programDelayEnabled.set(true);
    build();
    startSeries(FrameRate{1001, 30000});
    settle();
    ASSERT_NE(coordinator->delayEngine()->status().state, ProgramDelayState::off());
    coordinator->stopCapture();
    executor.drain();
    settle();
    ASSERT_EQ(coordinator->delayEngine()->status().state, ProgramDelayState::off());
    // Going to live and back makes the second request a real change of source. The switch is
    // carried out and the model follows it, but the engine stays off, because the stopped
    // recording's delay must not come back to life.
    coordinator->setProgramSource(ProgramSource::live, TransitionStyle::cut());
    coordinator->setProgramSource(ProgramSource::editedDelay, TransitionStyle::cut());
    settle();
    EXPECT_EQ(coordinator->delayEngine()->status().state, ProgramDelayState::off());
    EXPECT_EQ(bus().current(), ProgramSource::editedDelay);
    EXPECT_EQ(state->program().source, ProgramSource::editedDelay);

    // The next recording's channel is armed by the switch again.
    state->settings().programDelayEnabled.set(false);
    // The setting is off by now, so the arming checked below comes from asking for the source and
    // not from the start of the series.
    startSeries(FrameRate{1001, 30000});
    coordinator->setProgramSource(ProgramSource::editedDelay, TransitionStyle::cut());
    settle();
    EXPECT_NE(coordinator->delayEngine()->status().state, ProgramDelayState::off());
}

TEST_F(ProgramSourceTest, ReplayAlreadyInReplayModeIsNotEnteredAgain) {
    build();
    startSeries();
    giveFootage();
    coordinator->pause();  // replay, paused at the live edge
    // An empty job run with sync returns only after the work queued before it, so the entry into
    // replay caused by the pause is over before the log capture starts. Without this wait its
    // message could land in the capture and fail the check for no second entry.
    coordinator->replay()->queue().sync([] {});
    test::LogCapture log;
    coordinator->setProgramSource(ProgramSource::replay, TransitionStyle::cut());
    // The wait is needed here as well: a message that must be absent proves nothing until the
    // queue has had time to write it.
    coordinator->replay()->queue().sync([] {});
    EXPECT_FALSE(log.contains("Vazaro entered at frame 0 (live 0, delay 1798 frames)"));
    EXPECT_EQ(bus().current(), ProgramSource::replay);
    // Playback is still paused, so asking for a source that is already up does not disturb what
    // the operator set.
    EXPECT_FALSE(coordinator->replay()->status().isPlaying);

    // From live it enters at the replay delay, with the speed back at normal.
    coordinator->leaveReplay(false);
    // Half speed is written into the model so that the normal speed at the end can only come from
    // entering replay again.
    state->replay.mutate([](ReplayStatus& replay) { replay.speed = ReplaySpeed::half; });
    coordinator->setProgramSource(ProgramSource::replay, TransitionStyle::cut());
    coordinator->replay()->queue().sync([] {});
    // The same capture was just shown not to hold this message, so it belongs to the second entry.
    // Live is at frame 0 and the delay is 1798 frames, which would lie before the start, so replay
    // enters at frame 0.
    EXPECT_TRUE(log.contains("Vazaro entered at frame 0 (live 0, delay 1798 frames)"));
    EXPECT_EQ(state->replay().mode, ProgramMode::replay);
    EXPECT_EQ(state->replay().speed, ReplaySpeed::normal);
}

TEST_F(ProgramSourceTest, LiveFinishesAReturnToLiveAfterMedia) {
    struct Case {
        const char* name;
        std::optional<ReturnToLiveState> returning;
        bool finishes;
    };
    // A default state stands for the return after media, and giving it the CatchUp method makes it
    // the other kind. Only the first is ended by putting live on Program.
    ReturnToLiveState catchUp;
    catchUp.method = ReturnToLiveState::CatchUp{10};
    const Case cases[] = {
        {"after media", ReturnToLiveState{}, true},
        {"catching up", catchUp, false},
        {"none", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        bus().switchTo(ProgramSource::media, TransitionStyle::cut());
        // The progress is put into the model by hand and no return has really run, which is why
        // the message reports 0.00 s skipped.
        state->delayEditsModel.returnToLiveProgress.set(c.returning);
        test::LogCapture log;
        coordinator->setProgramSource(ProgramSource::live, TransitionStyle::dissolve(1));
        EXPECT_EQ(bus().current(), ProgramSource::live);
        EXPECT_EQ(state->program().source, ProgramSource::live);
        EXPECT_EQ(log.contains("Return to Live: Program is the input (0.00 s skipped)"), c.finishes);
        // A finished return is over; a catch-up goes on.
        EXPECT_EQ(state->delayEditsModel.returnToLiveProgress().has_value(), c.returning && !c.finishes);
        coordinator.reset();
    }
}

TEST_F(ProgramSourceTest, MediaWithoutAPlaylistOrPreShowItemsSwitchesWithoutPlaying) {
    build();
    // Unlike the delay and replay, media is not refused when there is nothing to show: the bus
    // changes and the player is left idle.
    coordinator->setProgramSource(ProgramSource::media, TransitionStyle::cut());
    // The player is drained first, so a start that was wrongly queued would show up in the status
    // read below.
    coordinator->mediaPlayer()->drain();
    EXPECT_EQ(bus().current(), ProgramSource::media);
    EXPECT_FALSE(coordinator->mediaPlayer()->status().isPlaying);
}

TEST_F(ProgramSourceTest, AnyProgramChangeAbandonsAPendingMediaTake) {
    build();
    // Stands in for the timer that would end the take. The pending take owns it and may destroy it
    // when cancelling, so the fact is noted in a flag outside the object, which has to outlive it.
    struct Timeout final : ScheduledWork {
        explicit Timeout(bool& cancelled) : cancelled(cancelled) {}
        void cancel() override { cancelled = true; }
        bool& cancelled;
    };
    bool cancelled = false;
    coordinator->mediaTake().setPending(Uuid::random(), std::make_unique<Timeout>(cancelled));
    test::LogCapture log;
    coordinator->setProgramSource(ProgramSource::live, TransitionStyle::cut());
    EXPECT_FALSE(coordinator->mediaTake().pending());
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(log.contains("Media take cancelled: Program changed first"));

    // With nothing pending nothing is said.
    test::LogCapture quiet;
    // Program is already on live, and the second call goes to the cancelling step directly. The
    // new capture starts after the earlier message, so it would see only a repeated one.
    coordinator->setProgramSource(ProgramSource::live, TransitionStyle::cut());
    coordinator->cancelPendingTake();
    EXPECT_FALSE(quiet.contains("Media take cancelled: Program changed first"));
}

}  // namespace
}  // namespace velmorant
