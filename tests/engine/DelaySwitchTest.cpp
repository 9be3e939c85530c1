// The delay switch, a changed delay reaching the engine, the return to live and Program's mute
// and fade, over a channel whose delay waits for its first frames.
#include <gtest/gtest.h>

#include "FakeStreamingService.h"
#include "ReplayFixture.h"
#include "program/ProgramClock.h"
#include "support/TestSupport.h"
#include "settings/AppSettings.h"
#include "streamservice/StreamsService.h"

namespace velmorant {
namespace {

const FrameRate switch2997{1001, 30000};

class DelaySwitchTest : public test::ReplayFixture {
protected:
    /// The delay on, Program on it, the engine waiting for frames, the format known.
    void buildOnDelay() {
        state->settings().programDelayEnabled.set(true);
        build();
        startSeries(switch2997);
        publishCaptureRate(switch2997);
        state->alertsModel.alerts.set({});
    }
    ProgramDelayState delayState() {
        settle();
        return coordinator->delayEngine()->status().state;
    }
};

TEST_F(DelaySwitchTest, SwitchingTheDelayOffPutsProgramOnTheInputAndEndsWhatRanOnIt) {
    buildOnDelay();
    ASSERT_NE(delayState(), ProgramDelayState::off());
    state->replayModel.isReviewing.set(true);
    state->delayEditsModel.returnToLiveProgress.set(ReturnToLiveState{});
    coordinator->emergencyCut();
    state->settings().programDelayEnabled.set(false);
    coordinator->programDelayEnabledChanged();
    EXPECT_EQ(delayState(), ProgramDelayState::off());
    EXPECT_EQ(bus().current(), ProgramSource::live);
    EXPECT_EQ(state->program().source, ProgramSource::live);
    EXPECT_FALSE(state->replayModel.isReviewing());
    EXPECT_FALSE(state->delayEditsModel.returnToLiveProgress());
    EXPECT_FALSE(state->delayEditsModel.isEmergencyActive());
}

TEST_F(DelaySwitchTest, TheDelayStaysOnWhileAStreamShowsIt) {
    struct Row {
        ProgramSource onProgram;
        bool streamRuns;
    };
    for (const Row row : {Row{ProgramSource::editedDelay, true}, Row{ProgramSource::live, true},
                          Row{ProgramSource::editedDelay, false}}) {
        const ProgramSource onProgram = row.onProgram;
        SCOPED_TRACE(std::to_string(int(onProgram)) + (row.streamRuns ? " streaming" : " no stream service"));
        test::FakeStreamFactory factory;
        makeStreamService = factory.maker();
        buildOnDelay();
        if (row.streamRuns) {
            StreamPreset preset;
            preset.name = "Main";
            preset.destination = StreamDestinationKind::customRTMP;
            preset.serverURL = "rtmp://127.0.0.1:1935/live";
            state->streamPresets.set({preset});
            state->settings().selectedStreamPresetID.set(preset.id);
            coordinator->streamConfigurationChanged();
            coordinator->goLiveOnStream(preset, "sk-live", true);
            ASSERT_NE(coordinator->streams().mainService(), nullptr);
        }
        bus().switchTo(onProgram, TransitionStyle::cut());
        // Live as the model last heard it; without a service that is a stale report.
        state->stream.mutate([](StreamStatus& stream) { stream.state = StreamState::live(std::chrono::system_clock::now()); });
        state->alertsModel.alerts.set({});
        state->settings().programDelayEnabled.set(false);
        coordinator->programDelayEnabledChanged();
        const bool refused = onProgram == ProgramSource::editedDelay && row.streamRuns;
        EXPECT_EQ(state->settings().programDelayEnabled(), refused);
        EXPECT_EQ(hasAlert("Delay stays on while streaming"), refused);
        EXPECT_EQ(delayState() == ProgramDelayState::off(), !refused);
        if (refused)
            EXPECT_EQ(state->alertsModel.alerts().back().detail,
                      "Use Return to Live (Ctrl+Alt+L) to bring Program to Live without a jump, or end the stream "
                      "first.");
        coordinator.reset();
        state->stream.set(StreamStatus{});
    }
}

TEST_F(DelaySwitchTest, AChangedDelayReachesTheEngineAndWaitsForItsFrames) {
    buildOnDelay();
    state->settings().programDelaySeconds.set(40);
    coordinator->programDelaySettingsChanged();
    settle();
    EXPECT_EQ(coordinator->delayEngine()->status().configuredDelayFrames, switch2997.frames(40));
    // Without a known format the change waits for the next channel.
    state->engine.mutate([](EngineStatus& engine) { engine.format.reset(); });
    state->settings().programDelaySeconds.set(80);
    coordinator->programDelaySettingsChanged();
    settle();
    EXPECT_EQ(coordinator->delayEngine()->status().configuredDelayFrames, switch2997.frames(40));
}

TEST_F(DelaySwitchTest, FinishingAReturnPutsTheInputOnProgramAndSwitchesTheDelayOff) {
    buildOnDelay();
    test::LogCapture log;
    coordinator->finishReturnToLive(TransitionStyle::cut());
    EXPECT_EQ(bus().current(), ProgramSource::live);
    EXPECT_EQ(state->program().source, ProgramSource::live);
    EXPECT_FALSE(state->settings().programDelayEnabled());
    EXPECT_EQ(delayState(), ProgramDelayState::off());
    ASSERT_EQ(alertTitles(), std::vector<std::string>{"Program is Live"});
    // Nothing had aired yet, so nothing was skipped.
    EXPECT_EQ(state->alertsModel.alerts().front().detail,
              "Viewers get the input as it happens. Recording carries on; Program Delay is off.");
    EXPECT_TRUE(log.contains("Return to Live: Program is the input (0.00 s skipped)"));
}

TEST_F(DelaySwitchTest, AnArmedReturnFinishesWhenProgramIsSwitchedToTheInput) {
    buildOnDelay();
    test::LogCapture log;
    coordinator->armReturnToLiveAfterMedia();
    ASSERT_TRUE(state->delayEditsModel.returnToLiveProgress());
    EXPECT_TRUE(log.contains("Return to Live: armed for the end of the Media on Program"));
    EXPECT_EQ(state->normalProgramSource(), ProgramSource::live);
    coordinator->setProgramSource(ProgramSource::live, TransitionStyle::cut());
    EXPECT_FALSE(state->delayEditsModel.returnToLiveProgress());
    EXPECT_FALSE(state->settings().programDelayEnabled());
    EXPECT_TRUE(hasAlert("Program is Live"));
    EXPECT_TRUE(log.contains("Return to Live: Program is the input (0.00 s skipped)"));

    // Not armed with the delay off.
    coordinator->armReturnToLiveAfterMedia();
    EXPECT_FALSE(state->delayEditsModel.returnToLiveProgress());
}

TEST_F(DelaySwitchTest, CancellingACatchUpKeepsTheDelayReachedAndAnAfterMediaReturnIsOnlyCleared) {
    buildOnDelay();
    ReturnToLiveState afterMedia;
    state->delayEditsModel.returnToLiveProgress.set(afterMedia);
    coordinator->cancelReturnToLive();
    EXPECT_FALSE(state->delayEditsModel.returnToLiveProgress());
    EXPECT_EQ(state->settings().programDelaySeconds(), 30);

    // The delay has not aired: the least it can keep is one second, under a lowered minimum.
    ReturnToLiveState catchUp;
    catchUp.method = ReturnToLiveState::CatchUp{10};
    state->delayEditsModel.returnToLiveProgress.set(catchUp);
    test::LogCapture log;
    coordinator->cancelReturnToLive();
    EXPECT_FALSE(state->delayEditsModel.returnToLiveProgress());
    EXPECT_EQ(state->settings().programDelaySeconds(), 1);
    settle();
    EXPECT_EQ(coordinator->delayEngine()->status().configuredDelayFrames, switch2997.frames(1));
    EXPECT_EQ(coordinator->delayEngine()->safety().minimumSeconds, 0.2);
    EXPECT_TRUE(log.contains("Return to Live stopped: staying 0.0 s behind"));
}

TEST_F(DelaySwitchTest, ACatchUpStartsOnlyWhileTheDelayAirs) {
    buildOnDelay();
    coordinator->startReturnToLive(10);
    EXPECT_FALSE(state->delayEditsModel.returnToLiveProgress());
}

TEST_F(DelaySwitchTest, MuteAndFadeReachTheProgramClock) {
    build();
    test::LogCapture log;
    coordinator->setProgramMuted(true);
    EXPECT_TRUE(coordinator->programClock()->muted());
    EXPECT_TRUE(log.contains("Program audio muted"));
    coordinator->setProgramMuted(false);
    EXPECT_FALSE(coordinator->programClock()->muted());
    EXPECT_TRUE(log.contains("Program audio on"));

    EXPECT_TRUE(coordinator->toggleFadeToBlack(1));
    EXPECT_TRUE(log.contains("Program: fade to black (1.0 s)"));
    EXPECT_FALSE(coordinator->toggleFadeToBlack(0.5));
    EXPECT_TRUE(log.contains("Program: fade up from black (0.5 s)"));
}

TEST_F(DelaySwitchTest, ReviewEntersPausedAndLeavesTheModelIdle) {
    buildOnDelay();
    coordinator->reviewEnter(std::nullopt);
    settle();
    EXPECT_EQ(coordinator->reviewEngine()->status().mode, ProgramMode::replay);
    EXPECT_FALSE(coordinator->reviewEngine()->status().isPlaying);

    coordinator->reviewSetPreviewSkip(HalfOpenFrameRange{10, 20});
    EXPECT_TRUE(coordinator->previewingCut());
    EXPECT_EQ(coordinator->reviewEngine()->previewSkip(), (HalfOpenFrameRange{10, 20}));
    coordinator->reviewSetSpeed(ReplaySpeed::double_);
    EXPECT_EQ(state->review().speed, ReplaySpeed::double_);
    coordinator->reviewSetPreviewSkip(std::nullopt);
    EXPECT_FALSE(coordinator->previewingCut());
    EXPECT_FALSE(coordinator->reviewEngine()->previewSkip());

    coordinator->reviewSetPreviewSkip(HalfOpenFrameRange{10, 20});
    ClocksSnapshot clocks = state->clocks.snapshot();
    clocks.reviewFrame = 15;
    state->clocks.apply(clocks);
    coordinator->reviewExit();
    settle();
    EXPECT_FALSE(coordinator->previewingCut());
    EXPECT_FALSE(coordinator->reviewEngine()->previewSkip());
    EXPECT_EQ(coordinator->reviewEngine()->status().mode, ProgramMode::live);
    EXPECT_EQ(state->review(), ReplayStatus{});
    EXPECT_EQ(state->review().delaySeconds, 30);
    EXPECT_FALSE(state->clocks.reviewFrame());
}

TEST_F(DelaySwitchTest, WithoutAReviewEngineReviewHasNoFrame) {
    build();
    coordinator->reviewEnter(5);
    EXPECT_EQ(coordinator->reviewCurrentFrame(), std::nullopt);
}

}  // namespace
}  // namespace velmorant
