// The model's delay actions over a real delay channel: what reaches the delay engine, and the
// holding slide the coordinator puts up while the delay builds.
#include <gtest/gtest.h>

#include "ReplayFixture.h"
#include "control/DeckCue.h"
#include "media/MediaLibrary.h"
#include "support/TestSupport.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

const FrameRate fps5994{1001, 60000};
const ProgramDelayState buildingHold = ProgramDelayState::hold(HoldReason::waitingForFrames);
const ProgramDelayState operatorPauseHold = ProgramDelayState::hold(HoldReason::operatorPause);

class DelayDeckActionsTest : public test::ReplayFixture {
protected:
    void SetUp() override { DeckCue::shared().reset(); }
    void TearDown() override { DeckCue::shared().reset(); }

    /// The delay on and building, the format known, the model told of the coordinator.
    void buildOnDelay(CaptureState capture = CaptureState::idle()) {
        state->settings().programDelayEnabled.set(true);
        state->engine.mutate([&](EngineStatus& engine) { engine.captureState = capture; });
        build();
        state->services.forceSet(coordinator);
        state->scheduler = &scheduler;
        startSeries(fps5994);
        publishCaptureRate(fps5994);
        published();
    }
    /// The delay engine's state once it ran what it was asked and the model heard of it.
    ProgramDelayState published() {
        settle();
        executor.drain();
        return state->programDelay().state;
    }
};

TEST_F(DelayDeckActionsTest, HoldAndResumeReachTheDelayEngine) {
    buildOnDelay();
    ASSERT_EQ(published(), buildingHold);
    state->deckHoldProgram();
    EXPECT_EQ(published(), operatorPauseHold);
    EXPECT_TRUE(DeckCue::shared().holdInterruptedBuild());

    // The build was interrupted and nothing is recorded yet: the delay is built again, and
    // Program is not released into a delay that is not there.
    state->settings().programDelaySeconds.set(20);
    state->deckResumeProgram();
    EXPECT_EQ(published(), buildingHold);
    EXPECT_EQ(coordinator->delayEngine()->status().configuredDelayFrames, fps5994.frames(20));
    EXPECT_FALSE(DeckCue::shared().holdInterruptedBuild());

    // With nothing deferred, Resume releases the engine: with nothing recorded it can only
    // hold for safety.
    state->deckHoldProgram();
    EXPECT_EQ(published(), operatorPauseHold);
    DeckCue::shared().holdInterruptedBuild.set(false);
    state->deckResumeProgram();
    EXPECT_EQ(published(), ProgramDelayState::hold(HoldReason::safety));
}

TEST_F(DelayDeckActionsTest, TheCoordinatorPutsUpTheHoldingSlideWhenCaptureStartsTheDelay) {
    // The library's Holding playlist is empty: the operator hears once that no slide is chosen
    // (nothing is missing), and the delay stays on Program.
    test::LogCapture log;
    buildOnDelay(CaptureState::capturing());
    EXPECT_TRUE(hasAlert("No holding slide chosen: viewers see the first frame while the delay builds."));
    EXPECT_FALSE(hasAlert("Holding slide unavailable: The holding slide is missing."));
    EXPECT_TRUE(log.contains("Holding: no holding slide chosen; Delay stays on Program"));
    EXPECT_FALSE(DeckCue::shared().delayCued());
}

TEST_F(DelayDeckActionsTest, HoldingMediaIsAPlayableHoldingSlideOrAPreShowItem) {
    build();
    state->services.forceSet(coordinator);
    MediaLibrary& library = *coordinator->mediaLibrary();
    EXPECT_FALSE(state->hasHoldingMedia());

    const auto add = [&](PlaylistKind kind, bool present) {
        MediaAsset asset;
        asset.name = "Slide";
        asset.url = folder.path() / "slide.png";
        asset.missing = !present;
        library.mutate([&](MediaLibrary::Document& document) {
            document.assets.push_back(asset);
            for (auto& playlist : document.playlists)
                if (playlist.kind == kind) playlist.append(asset.id);
        });
        executor.drain();
    };
    add(PlaylistKind::holding, false);
    EXPECT_FALSE(state->hasHoldingMedia());
    EXPECT_TRUE(state->holdingPlaylist());
    add(PlaylistKind::holding, true);
    EXPECT_TRUE(state->hasHoldingMedia());

    library.mutate([](MediaLibrary::Document& document) {
        for (auto& playlist : document.playlists) playlist.items.clear();
    });
    executor.drain();
    EXPECT_FALSE(state->hasHoldingMedia());
    // Any Pre-Show item counts, playable or not.
    add(PlaylistKind::preShow, false);
    EXPECT_TRUE(state->hasHoldingMedia());
}

}  // namespace
}  // namespace velmorant
