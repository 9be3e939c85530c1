// What follows the end of a playlist on Program, the holding slide going on air, and the delay
// following Program's source.
#include <gtest/gtest.h>

#include "ReplayFixture.h"
#include "EngineCoordinatorTestAccess.h"
#include "control/DeckCue.h"
#include "mediaservice/PlaylistEnd.h"
#include "support/TestSupport.h"
#include "settings/AppSettings.h"
#include "mediaservice/MediaTake.h"

namespace velmorant {
namespace {

// Checks what Program does after a playlist runs out, first through the pure decision in
// PlaylistEnd::decide, then through a coordinator built by the replay fixture. The decision tests
// start from one input that describes a normal end on Program and change a few fields per case, so
// a differing result comes from those fields. The fixture tests drive the bus, the settings and
// the delay status, and read the outcome from the bus, the model, the deck's cue and the log. Work
// caused by a bus switch has to be drained and settled before the model is read.
MediaPlaylist playlistOf(PlaylistKind kind, PlaylistEndAction end) {
    MediaPlaylist playlist;
    playlist.name = "Show";
    playlist.kind = kind;
    playlist.endAction = end;
    playlist.transition = TransitionStyle::dissolve(0.5);
    return playlist;
}

/// A playlist that played out on Program, found in the library, Program normally on the delay.
PlaylistEnd::Input endedOnProgram(const MediaPlaylist& playlist) {
    // The same id goes into the input and into the status, because an end counts only when the two
    // agree. Cases that expect Kind::ignore break one of these baseline fields or add a pending
    // take.
    PlaylistEnd::Input input;
    input.id = playlist.id;
    input.status.playlistID = playlist.id;
    input.status.ended = true;
    input.status.assetName = "Slide.png";
    input.busSource = ProgramSource::media;
    input.playlist = playlist;
    input.normalSource = ProgramSource::editedDelay;
    return input;
}

TEST(PlaylistEnd, WhatProgramDoesWhenAPlaylistRunsOut) {
    using Kind = PlaylistEnd::Kind;
    const MediaPlaylist holding = playlistOf(PlaylistKind::holding, PlaylistEndAction::holdLastFrame);
    const MediaPlaylist preShow = playlistOf(PlaylistKind::preShow, PlaylistEndAction::holdLastFrame);
    const MediaPlaylist postShow = playlistOf(PlaylistKind::postShow, PlaylistEndAction::backToDelay);
    // The target in `to` is compared only for holdingMissing and backToNormal. For the other kinds
    // its default of live is a filler and says nothing about the decision.
    struct Case {
        const char* name;
        MediaPlaylist playlist;
        std::function<void(PlaylistEnd::Input&)> change;
        Kind kind;
        ProgramSource to = ProgramSource::live;
    };
    const Case cases[] = {
        {"holding slide missing", holding, [](auto& in) { in.status.unplayable = true; }, Kind::holdingMissing,
         ProgramSource::editedDelay},
        {"holding kind known only from what was put on air", preShow,
         [](auto& in) {
             // The playlist itself still says preShow here, which would normally hold its last
             // frame. The kind remembered in currentKind is enough to turn the unplayable slide
             // into holdingMissing.
             in.status.unplayable = true;
             in.currentKind = PlaylistKind::holding;
         },
         Kind::holdingMissing, ProgramSource::editedDelay},
        {"holding playlist deleted meanwhile", holding,
         [](auto& in) {
             in.status.unplayable = true;
             in.currentKind = PlaylistKind::holding;
             // With the playlist gone, currentKind is the one remaining sign that a holding slide
             // was on air. Its dissolve is gone as well, so the expected transition becomes a cut.
             in.playlist.reset();
         },
         Kind::holdingMissing, ProgramSource::editedDelay},
        {"pre-show holds its last frame", preShow, nullptr, Kind::holdLastFrame},
        {"unplayable pre-show holds too", preShow, [](auto& in) { in.status.unplayable = true; }, Kind::holdLastFrame},
        {"deleted playlist holds", postShow, [](auto& in) { in.playlist.reset(); }, Kind::holdLastFrame},
        {"back to the delay while it builds cues it", postShow, [](auto& in) { in.delayBuilding = true; },
         Kind::cueDelay},
        {"back to the delay", postShow, nullptr, Kind::backToNormal, ProgramSource::editedDelay},
        {"back to the input with the delay off", postShow,
         [](auto& in) {
             // A building delay matters only when the delay is where Program would return to. With
             // live as the normal source the decision goes straight back to the input, although
             // delayBuilding is true.
             in.normalSource = ProgramSource::live;
             in.delayBuilding = true;
         },
         Kind::backToNormal, ProgramSource::live},
        {"emergency on", postShow, [](auto& in) { in.emergency = true; }, Kind::emergencyHeld},
        {"emergency fallback playlist", postShow, [](auto& in) { in.emergencyPlaylist = in.id; }, Kind::emergencyHeld},
        {"a take on its way", postShow, [](auto& in) { in.pendingTake = true; }, Kind::ignore},
        {"another playlist", postShow, [](auto& in) { in.status.playlistID = Uuid::random(); }, Kind::ignore},
        {"no playlist playing", postShow, [](auto& in) { in.status.playlistID.reset(); }, Kind::ignore},
        {"not really ended", postShow, [](auto& in) { in.status.ended = false; }, Kind::ignore},
        {"Program not on media", postShow, [](auto& in) { in.busSource = ProgramSource::live; }, Kind::ignore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh input per case keeps one case's changes out of the next.
        PlaylistEnd::Input input = endedOnProgram(c.playlist);
        // Cases given nullptr hold an empty std::function, and calling one throws
        // std::bad_function_call, so the untouched baseline has to skip the call.
        if (c.change) c.change(input);
        const auto decision = PlaylistEnd::decide(input);
        EXPECT_EQ(decision.kind, c.kind);
        if (c.kind == Kind::holdingMissing || c.kind == Kind::backToNormal) {
            EXPECT_EQ(decision.to, c.to);
            // The check looks at input.playlist after the change has run, not at the case's own
            // copy. A playlist that is still there gives its 0.5 dissolve, and a deleted one gives
            // a cut.
            EXPECT_EQ(decision.transition, input.playlist ? c.playlist.transition : TransitionStyle::cut());
        }
    }
}

TEST(PlaylistEnd, AMissingSlideIsNamedOrCalledTheHoldingSlide) {
    const MediaPlaylist holding = playlistOf(PlaylistKind::holding, PlaylistEndAction::holdLastFrame);
    PlaylistEnd::Input input = endedOnProgram(holding);
    input.status.unplayable = true;
    EXPECT_EQ(PlaylistEnd::decide(input).slideName, "Slide.png");
    // An empty asset name must not leave a gap in the operator's message, so the decision falls
    // back to a general phrase.
    input.status.assetName.clear();
    EXPECT_EQ(PlaylistEnd::decide(input).slideName, "The holding slide");
    EXPECT_EQ(PlaylistEnd::sourceWord(ProgramSource::editedDelay), "Delay");
    EXPECT_EQ(PlaylistEnd::sourceWord(ProgramSource::live), "Input");
}

class ProgramFollowUpTest : public test::ReplayFixture {
protected:
    // The deck's cue outlives a model: an earlier test may have left the delay cued.
    ProgramFollowUpTest() { DeckCue::shared().reset(); }
    // The cue is shared by the whole process, so it is cleared on the way out too and a test that
    // cues the delay cannot affect later tests.
    ~ProgramFollowUpTest() override { DeckCue::shared().reset(); }
};

TEST_F(ProgramFollowUpTest, TheHoldingSlideWaitsForAMediaTakeOnItsWay) {
    build();
    // A random id is enough to mark a take as pending. No media has to exist, since the automatic
    // hold is refused because of the pending take alone.
    coordinator->mediaTake().setPending(Uuid::random(), nullptr);
    test::LogCapture log;
    EXPECT_FALSE(EngineCoordinatorTestAccess::playHoldingAutomatically(*coordinator, 
        playlistOf(PlaylistKind::holding, PlaylistEndAction::holdLastFrame), 0));
    EXPECT_TRUE(log.contains("Holding: a media take is on its way to Program; no automatic hold"));
    EXPECT_EQ(bus().current(), ProgramSource::live);
}

TEST_F(ProgramFollowUpTest, AnEndThatIsNotProgramsChangesNothing) {
    build();
    test::LogCapture log;
    // Program is on live and the id belongs to no playlist on air, so the end must be ignored.
    EngineCoordinatorTestAccess::playlistEnded(*coordinator, Uuid::random());
    EXPECT_EQ(bus().current(), ProgramSource::live);
    EXPECT_TRUE(state->alertsModel.alerts().empty());
    EXPECT_FALSE(DeckCue::shared().delayCued());
    // Holding the last frame would also leave the bus, the alerts and the cue untouched. The
    // missing log line is what tells an ignored end from a held one.
    EXPECT_FALSE(log.contains("Playlist ended; program holds the last frame"));
}

TEST_F(ProgramFollowUpTest, TheNormalSourceAndTheBuildingDelayFollowTheSettings) {
    build();
    EXPECT_EQ(state->normalProgramSource(), ProgramSource::live);
    EXPECT_FALSE(state->isDelayBuilding());
    state->settings().programDelayEnabled.set(true);
    EXPECT_EQ(state->normalProgramSource(), ProgramSource::editedDelay);
    // The status is written straight into the model, so the test needs no frames to bring the
    // delay into its waiting state.
    state->programDelay.mutate(
        [](ProgramDelayStatus& status) { status.state = ProgramDelayState::hold(HoldReason::waitingForFrames); });
    EXPECT_TRUE(state->isDelayBuilding());
}

TEST_F(ProgramFollowUpTest, MediaOnProgramHoldsTheDelayOnlyWhileItAirs) {
    // The delay waits for frames: media on Program leaves it waiting, the delay back resumes
    // nothing it did not hold.
    state->settings().programDelayEnabled.set(true);
    build();
    // The rate is given as seconds per frame, 1001/60000, which is about 59.94 frames a second.
    startSeries(FrameRate{1001, 60000});
    bus().switchTo(ProgramSource::media, TransitionStyle::cut());
    executor.drain();
    settle();
    EXPECT_EQ(state->program().source, ProgramSource::media);
    // The engine's own status is read here rather than the model's copy. Media going on air must
    // not replace the waitingForFrames reason with a hold of its own.
    EXPECT_EQ(coordinator->delayEngine()->status().state, ProgramDelayState::hold(HoldReason::waitingForFrames));
    bus().switchTo(ProgramSource::editedDelay, TransitionStyle::cut());
    executor.drain();
    settle();
    EXPECT_EQ(state->program().source, ProgramSource::editedDelay);
    EXPECT_EQ(coordinator->delayEngine()->status().state, ProgramDelayState::hold(HoldReason::waitingForFrames));
}

}  // namespace
}  // namespace velmorant
