// The emergency cut of the delayed Program: the fallback it shows, resuming from it, and the
// clean-up of an emergency that outlived its recording.
#include <gtest/gtest.h>

#include "ReplayFixture.h"
#include "media/MediaLibrary.h"
#include "media/MediaPlayer.h"
#include "program/ProgramClock.h"
#include "support/TestSupport.h"
#include "settings/AppSettings.h"
#include "mediaservice/MediaService.h"
#include "delaychannel/EmergencyCut.h"

namespace velmorant {
namespace {

class EmergencyCutTest : public test::ReplayFixture {
protected:
    void buildWithDelay() {
        state->settings().programDelayEnabled.set(true);
        // Armed to wait for Go To Program, so that a resumed delay waits again.
        state->settings().programStartsWhenBuilt.set(false);
        build();
        startSeries(FrameRate{1001, 30000});
    }
    ProgramDelayState delayState() {
        settle();
        return coordinator->delayEngine()->status().state;
    }
    std::optional<ProgramSlate> slate() { return coordinator->programClock()->slate(); }

    /// A library asset whose file is there.
    Uuid addAsset() {
        const auto file = folder.path() / "fallback.mov";
        test::writeText(file, "not a movie, but a file");
        MediaAsset asset;
        asset.name = "Fallback";
        asset.url = file;
        coordinator->mediaLibrary()->mutate([&](MediaLibrary::Document& document) { document.assets.push_back(asset); });
        executor.drain();
        return asset.id;
    }
};

TEST_F(EmergencyCutTest, EachFallbackHoldsProgramAndSaysWhatItShows) {
    struct Case {
        const char* name;
        EmergencyFallback fallback;
        std::optional<ProgramSlate> slate;
        std::string logLine;
        bool unavailableNotice;
    };
    const Case cases[] = {
        {"freeze", EmergencyFallback::freezeLastFrame(), std::nullopt,
         "EMERGENCY CUT \u2014 fallback: Freeze last clean frame", false},
        {"black", EmergencyFallback::black(), ProgramSlate::black, "EMERGENCY CUT \u2014 fallback: Black", false},
        // The media is not in the library: Program stays on the held frame, and the operator
        // is told that the media did not play.
        {"offline media", EmergencyFallback::media(Uuid::random()), std::nullopt,
         "EMERGENCY CUT \u2014 fallback: Holding media", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state->settings().emergencyFallback.set(c.fallback);
        buildWithDelay();
        state->alertsModel.alerts.set({});
        test::LogCapture log;
        coordinator->emergencyCut();
        EXPECT_TRUE(state->delayEditsModel.isEmergencyActive());
        EXPECT_EQ(delayState(), ProgramDelayState::hold(HoldReason::emergency));
        EXPECT_EQ(slate(), c.slate);
        EXPECT_EQ(bus().current(), ProgramSource::editedDelay);
        EXPECT_FALSE(coordinator->emergency().mediaPlaylist());
        EXPECT_TRUE(log.contains(c.logLine));
        EXPECT_EQ(log.contains("Emergency media unavailable: holding the last frame"), c.unavailableNotice);
        std::vector<std::string> alerts{"EMERGENCY CUT"};
        if (c.unavailableNotice) alerts.push_back("Emergency media unavailable");
        EXPECT_EQ(alertTitles(), alerts);
        EXPECT_EQ(state->alertsModel.alerts().front().detail, "Program is held. Remove the problem section, then RESUME.");

        coordinator->clearEmergency();
        EXPECT_FALSE(state->delayEditsModel.isEmergencyActive());
        // The hold is over: its critical alert goes with it rather than stay listed until dismissed.
        EXPECT_TRUE(alertTitles().empty());
        EXPECT_FALSE(slate());
        // Resumed: the armed delay waits for its frames again.
        EXPECT_EQ(delayState(), ProgramDelayState::hold(HoldReason::waitingForFrames));
        EXPECT_EQ(bus().current(), ProgramSource::editedDelay);
        coordinator.reset();
    }
}

TEST_F(EmergencyCutTest, AMediaFallbackPlaysOnProgramUntilTheEmergencyIsCleared) {
    buildWithDelay();
    const Uuid asset = addAsset();
    state->settings().emergencyFallback.set(EmergencyFallback::media(asset));
    test::LogCapture log;
    coordinator->emergencyCut();
    EXPECT_EQ(bus().current(), ProgramSource::media);
    EXPECT_EQ(state->program().source, ProgramSource::media);
    EXPECT_EQ(delayState(), ProgramDelayState::hold(HoldReason::emergency));
    ASSERT_TRUE(coordinator->emergency().mediaPlaylist());
    const MediaPlaylist& playlist = *coordinator->emergency().mediaPlaylist();
    EXPECT_EQ(playlist.name, "Emergency");
    EXPECT_TRUE(playlist.loopAll);
    EXPECT_EQ(playlist.endAction, PlaylistEndAction::holdLastFrame);
    ASSERT_EQ(playlist.items.size(), 1u);
    EXPECT_EQ(playlist.items[0].assetID, asset);
    EXPECT_TRUE(log.contains("EMERGENCY CUT \u2014 fallback: Holding media"));
    EXPECT_FALSE(log.contains("Emergency media unavailable: holding the last frame"));
    // Program's media status names the emergency playlist, not the one played before.
    ASSERT_TRUE(coordinator->media().programAdHocPlaylist());
    EXPECT_EQ(coordinator->media().programAdHocPlaylist()->id, playlist.id);
    ASSERT_TRUE(drainUntil([&] {
        coordinator->publishStatus();
        return state->media().playlistName == "Emergency";
    }));
    EXPECT_EQ(state->media().itemCount, 1);

    // Back to the delay with a cut, whatever the media player did meanwhile.
    coordinator->mediaPlayer()->drain();
    coordinator->clearEmergency();
    EXPECT_FALSE(coordinator->emergency().mediaPlaylist());
    EXPECT_EQ(bus().current(), ProgramSource::editedDelay);
    EXPECT_EQ(state->program().source, ProgramSource::editedDelay);
    EXPECT_EQ(delayState(), ProgramDelayState::hold(HoldReason::waitingForFrames));
}

TEST_F(EmergencyCutTest, AStaleMediaFallbackGivesProgramBackToTheBus) {
    for (bool delayEnabled : {true, false}) {
        SCOPED_TRACE(delayEnabled);
        buildWithDelay();
        state->settings().emergencyFallback.set(EmergencyFallback::media(addAsset()));
        coordinator->emergencyCut();
        ASSERT_EQ(bus().current(), ProgramSource::media);
        state->settings().programDelayEnabled.set(delayEnabled);
        startSeries();
        EXPECT_FALSE(coordinator->emergency().mediaPlaylist());
        const ProgramSource expected = delayEnabled ? ProgramSource::editedDelay : ProgramSource::live;
        EXPECT_EQ(bus().current(), expected);
        EXPECT_EQ(state->program().source, expected);
        coordinator.reset();
    }
}

TEST_F(EmergencyCutTest, WithoutADelayNothingHappens) {
    build();
    test::LogCapture log;
    coordinator->emergencyCut();
    EXPECT_FALSE(state->delayEditsModel.isEmergencyActive());
    EXPECT_TRUE(state->alertsModel.alerts().empty());
    EXPECT_FALSE(log.contains("EMERGENCY CUT \u2014 fallback: Freeze last clean frame"));
}

TEST_F(EmergencyCutTest, AStaleEmergencyEndsWithANewRecordingWithoutResuming) {
    state->settings().emergencyFallback.set(EmergencyFallback::black());
    buildWithDelay();
    coordinator->emergencyCut();
    ASSERT_EQ(slate(), ProgramSlate::black);
    test::LogCapture log;
    startSeries(FrameRate{1001, 60000});
    EXPECT_FALSE(state->delayEditsModel.isEmergencyActive());
    EXPECT_FALSE(slate());
    for (const std::string& title : alertTitles()) EXPECT_NE(title, "EMERGENCY CUT");
    EXPECT_TRUE(log.contains("The Emergency Cut ended with its recording: Program shows the bus again"));
    // The new channel's delay starts afresh; it is not the held one resumed.
    EXPECT_EQ(delayState(), ProgramDelayState::hold(HoldReason::waitingForFrames));

    // Nothing left over: nothing happens and nothing is said.
    test::LogCapture quiet;
    coordinator->endStaleEmergency();
    EXPECT_FALSE(quiet.contains("The Emergency Cut ended with its recording: Program shows the bus again"));
}

}  // namespace
}  // namespace velmorant
