// Media on Program through scripted players: starting playlists, the media preview and its
// transport, edited playlists, and takes with their ways back when the Program player fails.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "MediaFixture.h"
#include "app/AppState.h"
#include "base/MainScheduler.h"
#include "settings/AppSettings.h"
#include "mediaservice/MediaService.h"
#include "mediaservice/MediaTake.h"

namespace velmorant {
namespace {

using Alerts = std::vector<std::pair<std::string, std::string>>;

bool hasCall(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Tests ask whether a picture is there and not what it shows, so a small buffer is enough.
DisplayFrame blankPicture() {
    DisplayFrame frame;
    frame.pixelBuffer = PixelBuffer::create(PixelFormat::bgra, 16, 16);
    frame.format = CaptureFormat{};
    return frame;
}

// `cue` and `programPlays` end by clearing the call log of the player they set up, so a test
// compares just the calls that follow from its own action.
class MediaOnProgramTest : public test::MediaFixture {
protected:
    void SetUp() override {
        build();
        executor.drain();
        state->alertsModel.alerts.set({});
    }
    /// Puts `item` of `playlist` in the preview as the model does, with the preview player at
    /// `seconds` on it.
    void cue(const MediaPlaylist& playlist, int item, double seconds = 0) {
        // The asset is looked up with at(), which throws for an unknown id, so the playlist must
        // be made of assets that the library holds.
        const Uuid assetID = playlist.items[size_t(item)].assetID;
        const MediaAsset asset = library().assetsByID().at(assetID);
        state->mediaPreviewCue.set(
            MediaCue{assetID, playlist.id, item, asset.name, asset.kind == MediaKind::image});
        coordinator->cueMediaInPreview(playlist, item);
        // The position is kept in two places, in the status and beside it, and the scripted seek
        // sets the second alone. Both are set here so that the coordinator reads the same time
        // from either.
        preview->changeStatus([&](MediaPlayerStatus& status) { status.position = seconds; });
        preview->seek(seconds);
        preview->clearCalls();
    }
    /// Program plays item `item` of `playlist`, at `seconds`.
    void programPlays(const MediaPlaylist& playlist, int item, double seconds, bool playing = true) {
        coordinator->playPlaylist(playlist, item, TransitionStyle::cut(), false);
        // Starting a playlist loads its item at zero, so the wanted position and the playing flag
        // can be set only after that.
        program->seek(seconds);
        program->changeStatus([&](MediaPlayerStatus& status) { status.isPlaying = playing; });
        program->clearCalls();
        executor.drain();
        state->alertsModel.alerts.set({});
    }
    void take() {
        // The call queues work, and the Program player is asked to load when the queue is drained.
        // A test that needs to act in between calls takeMediaPreview itself.
        coordinator->takeMediaPreview();
        executor.drain();
    }
};

TEST_F(MediaOnProgramTest, APlaylistStartsAtItsFirstPlayableItem) {
    const Uuid a = addAsset("A"), b = addAsset("B"), gone = addAsset("Gone", MediaKind::video, false);
    struct Case {
        const char* name;
        std::vector<Uuid> items;
        bool loops;
        int startAt;
        std::string played;
    };
    // The third case starts one past the end of a looping list of two, so 2 wraps to 0. In the
    // last case the start falls on the missing item, and the search goes on to 2 and never back to
    // 0.
    const Case cases[] = {
        {"below zero counts as zero", {a, b}, false, -1, "play List from 0"},
        {"a missing first item is passed over", {gone, b}, false, 0, "play List from 1"},
        {"a looping list past its end wraps", {a, gone}, true, 2, "play List from 0"},
        {"from a later item", {a, gone, b}, false, 1, "play List from 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pre-show kind differs from the helper's default, so finding it below shows that the
        // kind was taken from this playlist.
        const MediaPlaylist playlist = addPlaylist("List", c.items, c.loops, PlaylistKind::preShow);
        bus().switchTo(ProgramSource::live);
        program->clearCalls();
        test::LogCapture log;
        coordinator->playPlaylist(playlist, c.startAt, TransitionStyle::cut(), false);
        // The scripted player logs the index as it receives it, so this text shows that the
        // coordinator itself passed over missing items, wrapped the index and raised -1 to 0.
        EXPECT_EQ(program->calls(), std::vector<std::string>{c.played});
        EXPECT_EQ(bus().current(), ProgramSource::media);
        EXPECT_EQ(state->program().source, ProgramSource::media);
        EXPECT_EQ(coordinator->currentPlaylistKind(), PlaylistKind::preShow);
        // The playlist is in the library and can be found there, so no separate copy of it is
        // kept.
        EXPECT_FALSE(coordinator->media().programAdHocPlaylist());
        EXPECT_TRUE(log.contains("Playing PRE-SHOW List"));
        EXPECT_TRUE(alerts().empty());
    }
    // The started item's asset is marked used.
    EXPECT_TRUE(library().assetsByID().at(b).lastUsed);
}

TEST_F(MediaOnProgramTest, APlaylistWithNothingPlayableIsRefusedAndProgramStaysAsItWas) {
    const Uuid a = addAsset("A"), gone = addAsset("Gone", MediaKind::video, false);
    const std::string generic = "Nothing in it can be played. Program is unchanged.";
    struct Case {
        const char* name;
        std::vector<Uuid> items;
        int startAt;
        std::string detail;
    };
    // The advice about locating a file is given when the first unplayable item is an asset in the
    // library with a missing file. The other cases end in the general text; {a} from 1 has nothing
    // to play because the list does not loop.
    const Case cases[] = {
        {"its file is missing", {gone},
         0,
         "Gone is missing. Its file was moved, renamed or is on a drive that isn't connected. Use Locate\u2026 in "
         "Media to find it. Program is unchanged."},
        // Only the first unplayable item is looked at, and its asset left the library.
        {"an asset deleted from the library", {Uuid::random(), gone}, 0, generic},
        {"nothing at or after the start", {a}, 1, generic},
        {"no items", {}, 0, generic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MediaPlaylist playlist = addPlaylist("Show", c.items);
        state->alertsModel.alerts.set({});
        // Replay mode and a pending take are planted first, because a successful start would clear
        // both. Finding them untouched afterwards shows that the refusal comes before any change.
        state->replay.mutate([](ReplayStatus& replay) { replay.mode = ProgramMode::replay; });
        const Uuid take = Uuid::random();
        coordinator->mediaTake().setPending(take, nullptr);
        program->clearCalls();
        test::LogCapture log;
        coordinator->playPlaylist(playlist, c.startAt, TransitionStyle::cut(), false);
        EXPECT_EQ(alerts(), (Alerts{{"Can't play Show", c.detail}}));
        EXPECT_EQ(state->alertsModel.alerts().front().severity, OperatorAlert::Severity::warning);
        EXPECT_TRUE(log.contains("Not playing Show: nothing playable"));
        EXPECT_TRUE(program->calls().empty());
        EXPECT_EQ(bus().current(), ProgramSource::live);
        EXPECT_EQ(state->replay().mode, ProgramMode::replay);
        EXPECT_EQ(coordinator->mediaTake().pending(), take);
    }
}

TEST_F(MediaOnProgramTest, StartingAPlaylistLeavesReplayAndCancelsATake) {
    const MediaPlaylist playlist = addPlaylist("Holding", {addAsset("Slide")});
    struct Case {
        const char* name;
        ProgramSource on;
        bool keepsReplayDesk;
        ProgramMode after;
    };
    // Replay mode survives in one combination: the caller asks to keep the replay desk and replay
    // is not on Program. With replay on Program the playlist replaces it, so the mode goes to live
    // even though the caller asked to keep it.
    const Case cases[] = {
        {"an operator's playlist", ProgramSource::live, false, ProgramMode::live},
        {"the holding slide while replay is on Program", ProgramSource::replay, true, ProgramMode::live},
        {"the holding slide while the input is on Program", ProgramSource::live, true, ProgramMode::replay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus().switchTo(c.on);
        state->replay.mutate([](ReplayStatus& replay) { replay.mode = ProgramMode::replay; });
        coordinator->mediaTake().setPending(Uuid::random(), nullptr);
        coordinator->playPlaylist(playlist, 0, TransitionStyle::cut(), c.keepsReplayDesk);
        EXPECT_EQ(state->replay().mode, c.after);
        // The pending take is dropped in all three cases, whatever happens to replay mode;
        // otherwise its time limit could later replace the playlist that has just started.
        EXPECT_FALSE(coordinator->mediaTake().pending());
    }
}

TEST_F(MediaOnProgramTest, MediaForgetsItsOldPictureOnlyWhenProgramComesFromAnotherSource) {
    const MediaPlaylist playlist = addPlaylist("List", {addAsset("A")});
    for (const bool onMedia : {false, true}) {
        SCOPED_TRACE(onMedia ? "already on media" : "from the input");
        bus().switchTo(onMedia ? ProgramSource::media : ProgramSource::live);
        // The frame is handed in as media's own even while the input is on Program. The check that
        // follows proves the bus stored it, so that its absence later means it was dropped.
        bus().submitFrame(blankPicture(), ProgramSource::media);
        ASSERT_TRUE(bus().lastFrame(ProgramSource::media));
        coordinator->playPlaylist(playlist, 0, TransitionStyle::cut(), false);
        // The scripted player delivers no pictures, so a frame found here can only be the old one.
        // It stays when media was already on Program, which avoids a gap, and is gone when Program
        // came from the input.
        EXPECT_EQ(bus().lastFrame(ProgramSource::media).has_value(), onMedia);
    }
}

TEST_F(MediaOnProgramTest, APlaylistTheLibraryDoesNotHoldIsKeptToBeFoundById) {
    // This list is built by hand and not by addPlaylist, so the library knows the clip but not the
    // playlist. The coordinator must keep its own copy for later lookups by id.
    MediaPlaylist single;
    single.name = "One clip";
    single.append(addAsset("Clip"));
    coordinator->playPlaylist(single, 0, TransitionStyle::cut(), false);
    EXPECT_EQ(coordinator->media().programAdHocPlaylist(), single);
    EXPECT_EQ(coordinator->media().programPlaylist(single.id), single);
    EXPECT_FALSE(coordinator->media().programPlaylist(Uuid::random()));
}

TEST_F(MediaOnProgramTest, CueingLoadsOneItemPausedAndBlanksThePreview) {
    // The list loops, so the false expected for the cued copy below shows that the setting was
    // changed for the preview.
    const MediaPlaylist playlist = addPlaylist("List", {addAsset("A"), addAsset("B"), addAsset("C")}, true);
    const uint64_t sequence = state->mediaPreviewFrameStore.sequence();
    coordinator->cueMediaInPreview(playlist, 1);
    // The old item is stopped before the new one is loaded, so it cannot send another picture into
    // the store that is being blanked.
    EXPECT_EQ(preview->calls(), (std::vector<std::string>{"stop", "cue"}));
    // The store may have been empty already, so an empty frame alone would prove nothing; the
    // higher sequence number shows that it was blanked again.
    EXPECT_GT(state->mediaPreviewFrameStore.sequence(), sequence);
    EXPECT_FALSE(state->mediaPreviewFrameStore.frame());
    const auto cued = preview->lastCue();
    ASSERT_TRUE(cued);
    EXPECT_EQ(cued->playlist.id, playlist.id);
    // The preview gets a list of one, in which item 1 of the original becomes item 0. With looping
    // and advancing off and the last frame held, the preview cannot run on into C.
    EXPECT_EQ(cued->playlist.items, std::vector<PlaylistItem>{playlist.items[1]});
    EXPECT_FALSE(cued->playlist.loopAll);
    EXPECT_FALSE(cued->playlist.autoAdvance);
    EXPECT_EQ(cued->playlist.endAction, PlaylistEndAction::holdLastFrame);
    EXPECT_EQ(cued->item, 0);
    EXPECT_EQ(cued->at, 0);
    EXPECT_FALSE(cued->autoplay);
    EXPECT_TRUE(cued->skipsUnplayable);
    // The index inside the preview is 0 for any item, so the item's own id is remembered to find
    // it in the full playlist later.
    EXPECT_EQ(coordinator->media().previewItemID(), playlist.items[1].id);

    // An index past the items changes nothing.
    preview->clearCalls();
    // The valid indices are 0 to 2, so 3 is the first one out of range. The call has to return
    // before the stop, or the preview would lose its item.
    coordinator->cueMediaInPreview(playlist, 3);
    EXPECT_TRUE(preview->calls().empty());
    EXPECT_EQ(coordinator->media().previewItemID(), playlist.items[1].id);
}

TEST_F(MediaOnProgramTest, PlayingThePreviewFollowsWhereThePlayerStands) {
    const MediaPlaylist playlist = addPlaylist("List", {addAsset("A", MediaKind::video, true, 8)});
    struct Case {
        const char* name;
        bool playing, ended, hasAsset;
        double position;
        std::vector<std::string> calls;
    };
    // The clip lasts 8 seconds, so 7.95 leaves 0.05, less than the tenth that still counts as the
    // end, and play goes back to 0 first. An ended item is cued afresh instead of sought, as is a
    // preview with no asset.
    const Case cases[] = {
        {"paused mid-way plays", false, false, true, 3, {"play"}},
        {"playing pauses", true, false, true, 3, {"pause"}},
        {"stopped within a tenth of the end starts over", false, false, true, 7.95, {"seek 0", "play"}},
        {"ended is loaded again and plays", false, true, true, 8, {"cue"}},
        {"nothing loaded is loaded and plays", false, false, false, 0, {"cue"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cue(playlist, 0);
        // The status is changed after cueing, since loading writes a fresh status and would undo
        // it.
        preview->changeStatus([&](MediaPlayerStatus& status) {
            status.isPlaying = c.playing;
            status.ended = c.ended;
            if (!c.hasAsset) status.assetID.reset();
        });
        preview->seek(c.position);
        preview->clearCalls();
        coordinator->previewMediaTogglePlay();
        EXPECT_EQ(preview->calls(), c.calls);
        if (c.calls.front() == "cue") {
            // A reload by the play button starts by itself, unlike the paused load that cueing
            // makes.
            EXPECT_TRUE(preview->lastCue()->autoplay);
            EXPECT_EQ(preview->lastCue()->at, 0);
        }
    }
}

TEST_F(MediaOnProgramTest, SeeksInThePreviewStayWithinTheItem) {
    const MediaPlaylist playlist = addPlaylist("List", {addAsset("A", MediaKind::video, true, 8)});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double duration, to;
        std::string call;
    };
    // A negative target and one that is not a number both become 0. A target past the end stops at
    // the duration, so 20 becomes 8; with a duration of 0 there is no upper limit to apply and 20
    // goes through.
    const Case cases[] = {
        {8, -3, "seek 0"}, {8, nan, "seek 0"}, {8, 5.5, "seek 5.5"}, {8, 20, "seek 8"}, {0, 20, "seek 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        cue(playlist, 0);
        preview->changeStatus([&](MediaPlayerStatus& status) { status.duration = c.duration; });
        coordinator->previewMediaSeek(c.to);
        EXPECT_EQ(preview->calls(), std::vector<std::string>{c.call});
    }
}

TEST_F(MediaOnProgramTest, AStillInThePreviewHasNoTransport) {
    // The scripted player takes its image flag from the asset's kind.
    const MediaPlaylist playlist = addPlaylist("List", {addAsset("Slide", MediaKind::image)});
    cue(playlist, 0);
    EXPECT_FALSE(coordinator->previewIsVideo());
    coordinator->previewMediaTogglePlay();
    coordinator->previewMediaSeek(2);
    // The log was cleared after cueing, so an empty one means that neither the toggle nor the seek
    // reached the player.
    EXPECT_TRUE(preview->calls().empty());
    coordinator->clearMediaPreview();
    EXPECT_FALSE(coordinator->previewIsVideo());
}

TEST_F(MediaOnProgramTest, EditedPlaylistsReachBothPlayersAndKeepTheCueInStep) {
    MediaPlaylist playlist =
        addPlaylist("List", {addAsset("A"), addAsset("B"), addAsset("C"), addAsset("D"), addAsset("E")});
    const MediaPlaylist other = addPlaylist("Other", {addAsset("F")});
    cue(playlist, 2);
    const PlaylistItem previewed = playlist.items[2];

    // Another playlist reaches the Program player only.
    coordinator->playlistDidChange(other);
    EXPECT_EQ(program->adopted(), other);
    // The preview shows an item of the first list, so an edit to another list must not replace
    // what it holds.
    EXPECT_FALSE(preview->adopted());

    // The previewed item moved from 2 to 4.
    playlist.items.erase(playlist.items.begin() + 2);
    playlist.items.push_back(previewed);
    coordinator->playlistDidChange(playlist);
    EXPECT_EQ(program->adopted(), playlist);
    ASSERT_TRUE(preview->adopted());
    // Even after the edit the preview player gets its one item and not the whole list, as it did
    // when the item was cued.
    EXPECT_EQ(preview->adopted()->items, std::vector<PlaylistItem>{previewed});
    ASSERT_TRUE(state->mediaPreviewCue());
    EXPECT_EQ(state->mediaPreviewCue()->itemIndex, 4);
    EXPECT_EQ(coordinator->media().previewPlaylist(), playlist);

    // The previewed item removed: the preview and the cue are emptied.
    playlist.items.pop_back();
    coordinator->playlistDidChange(playlist);
    EXPECT_FALSE(state->mediaPreviewCue());
    EXPECT_FALSE(coordinator->media().previewPlaylist());
    // The item is gone from the list, so its remembered id has to go as well; otherwise a later
    // edit would still look for it.
    EXPECT_FALSE(coordinator->media().previewItemID());
}

TEST_F(MediaOnProgramTest, ProgramPlayFromTheInputSwitchesToMediaWithTheProgramTransition) {
    state->settings().programTransition.set(TransitionStyle::cut());
    // A pending take is planted to show that pressing play drops it; its later switch would
    // otherwise override the operator's choice.
    coordinator->mediaTake().setPending(Uuid::random(), nullptr);
    coordinator->mediaTogglePlayPause();
    EXPECT_FALSE(coordinator->mediaTake().pending());
    // The bus has switched before the queue is drained, while the model's copy of the source is
    // read after draining.
    EXPECT_EQ(bus().current(), ProgramSource::media);
    EXPECT_EQ(program->calls(), std::vector<std::string>{"play"});
    executor.drain();
    EXPECT_EQ(state->program().source, ProgramSource::media);
    // The first toggle set the scripted player to playing, so this one pauses it, and Program
    // stays on media.
    coordinator->mediaTogglePlayPause();
    EXPECT_EQ(program->calls(), (std::vector<std::string>{"play", "pause"}));
}

// ---- Takes.

TEST_F(MediaOnProgramTest, ATakeGoesToProgramOnTheFirstPictureFromThePreviewPosition) {
    const MediaPlaylist playlist = addPlaylist("Clips", {addAsset("Intro"), addAsset("Interview")});
    cue(playlist, 1, 1.0);
    test::LogCapture log;
    take();
    const auto loaded = program->lastCue();
    ASSERT_TRUE(loaded);
    // Program gets the whole playlist with the real index, unlike the single-item copy in the
    // preview, so it can go on through the list after this clip.
    EXPECT_EQ(loaded->playlist, playlist);
    EXPECT_EQ(loaded->item, 1);
    EXPECT_EQ(loaded->at, 1.0);
    // The item is loaded paused at 1.0 and started only after its first picture, so no part of the
    // clip runs before it is on Program.
    EXPECT_FALSE(loaded->autoplay);
    // Passing over an unplayable item would put something else on Program than what was taken. The
    // take has to fail instead, so that Program can go back.
    EXPECT_FALSE(loaded->skipsUnplayable);
    EXPECT_EQ(bus().current(), ProgramSource::live);

    // A second take while this one loads does nothing.
    program->clearCalls();
    // The preview still shows the same cue here, so it is the pending take that blocks the second
    // one.
    take();
    EXPECT_TRUE(program->calls().empty());

    // Calls the callback that the take gave to the Program player; the switch, the play and the
    // emptied cue all follow from it.
    program->showFirstFrame();
    executor.drain();
    EXPECT_EQ(bus().current(), ProgramSource::media);
    EXPECT_EQ(state->program().source, ProgramSource::media);
    EXPECT_EQ(program->calls(), std::vector<std::string>{"play"});
    EXPECT_TRUE(library().assetsByID().at(playlist.items[1].assetID).lastUsed);
    EXPECT_FALSE(state->mediaPreviewCue());
    EXPECT_FALSE(coordinator->mediaTake().pending());
    EXPECT_TRUE(log.contains("Took Interview to Program"));
    EXPECT_TRUE(alerts().empty());
    // The time limit that follows finds nothing to do.
    scheduler.advance(MediaTake::wait);
    EXPECT_EQ(program->calls(), std::vector<std::string>{"play"});
}

TEST_F(MediaOnProgramTest, ATakeWithoutAPictureSucceedsAtTheTimeLimitWhenTheItemLoaded) {
    const MediaPlaylist playlist = addPlaylist("Clips", {addAsset("Interview")});
    cue(playlist, 0, 2.0);
    // showFirstFrame is not called in this test, so the time limit has to settle the take.
    take();
    // A preview that shows another item by now stays.
    const MediaPlaylist other = addPlaylist("Other", {addAsset("Other clip")});
    cue(other, 0);
    // This stops 0.01 s before the limit, and the next step of 0.02 s ends 0.01 s after it. The
    // two checks show that the switch comes at the limit and not earlier.
    scheduler.advance(MediaTake::wait - 0.01);
    EXPECT_EQ(bus().current(), ProgramSource::live);
    scheduler.advance(0.02);
    EXPECT_EQ(bus().current(), ProgramSource::media);
    // A finished take empties the preview cue when it still names the taken item. Here the
    // operator has moved on to another clip, which must be kept.
    EXPECT_TRUE(state->mediaPreviewCue());
    EXPECT_TRUE(alerts().empty());
}

TEST_F(MediaOnProgramTest, AStillIsTakenFromItsStart) {
    const MediaPlaylist playlist = addPlaylist("Slides", {addAsset("Slide", MediaKind::image)});
    // A still has no playing time, so the 7 seconds set here must not reach Program.
    cue(playlist, 0, 7.0);
    take();
    ASSERT_TRUE(program->lastCue());
    EXPECT_EQ(program->lastCue()->at, 0);
}

TEST_F(MediaOnProgramTest, ACancelBeforeTheTakeLoadsEndsItSilently) {
    const MediaPlaylist playlist = addPlaylist("Clips", {addAsset("Interview")});
    cue(playlist, 0);
    // The helper `take` is avoided because it drains the queue; the cancel has to arrive while the
    // load is still queued.
    coordinator->takeMediaPreview();
    coordinator->cancelPendingTake();
    executor.drain();
    // One second goes well past the half-second limit, so a limit left running would have shown
    // itself.
    scheduler.advance(1);
    EXPECT_FALSE(program->lastCue());
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(bus().current(), ProgramSource::live);

    // Cancelled while loading: the later first picture does nothing, and nothing is restored.
    take();
    ASSERT_TRUE(program->lastCue());
    coordinator->cancelPendingTake();
    program->clearCalls();
    // The scripted player still holds the callback of the cancelled take, so calling it shows that
    // the coordinator ignores a picture that comes too late.
    program->showFirstFrame();
    executor.drain();
    scheduler.advance(1);
    EXPECT_TRUE(program->calls().empty());
    EXPECT_EQ(bus().current(), ProgramSource::live);
    EXPECT_TRUE(alerts().empty());
}

TEST_F(MediaOnProgramTest, ATakeOfWhatCannotPlayIsRefusedBeforeProgramIsTouched) {
    struct Case {
        const char* name;
        std::function<void(const MediaPlaylist&)> spoil;
    };
    // Each case spoils the state after cueing, when the preview had already loaded the item, so
    // the checks must be made at the moment of the take and not when the item was cued.
    const Case cases[] = {
        {"the preview shows another asset",
         [&](const MediaPlaylist&) { preview->changeStatus([](MediaPlayerStatus& s) { s.assetID = Uuid::random(); }); }},
        {"the preview could not play it",
         [&](const MediaPlaylist&) { preview->changeStatus([](MediaPlayerStatus& s) { s.unplayable = true; }); }},
        {"its file is gone", [&](const MediaPlaylist& playlist) { removeFile(playlist.items[0].assetID); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new asset is made for each pass. Its file has the same name as the last one and is
        // written again, so the passes do not affect each other.
        const MediaPlaylist playlist = addPlaylist("Clips", {addAsset("Interview")});
        cue(playlist, 0);
        c.spoil(playlist);
        state->alertsModel.alerts.set({});
        program->clearCalls();
        test::LogCapture log;
        take();
        EXPECT_EQ(alerts(), (Alerts{{"Can't play Interview", "The file is missing or can't be read. Program is unchanged."}}));
        EXPECT_TRUE(log.contains("Take refused: Interview cannot be played"));
        // The refusal comes before the Program player is asked for anything, so what is on Program
        // is not disturbed even for a moment.
        EXPECT_TRUE(program->calls().empty());
        EXPECT_FALSE(coordinator->mediaTake().pending());
    }
}

TEST_F(MediaOnProgramTest, AFailedTakeTellsWhereProgramWent) {
    // Countdown stands at index 3 so that its name in the alert can come only from the remembered
    // item and not from the first in the list.
    const MediaPlaylist preShow = addPlaylist(
        "Pre-show", {addAsset("P0"), addAsset("P1"), addAsset("P2"), addAsset("Countdown")}, false, PlaylistKind::preShow);
    const MediaPlaylist clips = addPlaylist("Clips", {addAsset("Broken")});
    struct Case {
        const char* name;
        std::function<void()> before;
        std::vector<std::string> calls;
        std::string detail;
    };
    const std::string prefix = "The file could not be loaded. ";
    // Three ways back are covered: media with a known item cues that item again, media without one
    // stops and holds its last frame, and with another source on Program the failed player is
    // merely paused.
    const Case cases[] = {
        {"back to the playing item, moved on by the time that passed",
         [&] { programPlays(preShow, 3, 12.0); },
         {"cue"},
         prefix + "Program went back to Countdown."},
        {"back to the paused item where it stood",
         [&] { programPlays(preShow, 3, 12.0, false); },
         {"cue"},
         prefix + "Program went back to Countdown."},
        {"media without a known item holds",
         [&] {
             bus().switchTo(ProgramSource::media);
             // An empty status names no asset, so the take finds nothing on media that it could go
             // back to.
             program->setStatus({}, 0);
         },
         {"stop"},
         prefix + "Program holds the last media frame; take another source."},
        {"another source is left alone", [&] { bus().switchTo(ProgramSource::live); }, {"pause"},
         prefix + "Program is unchanged."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        const ProgramSource before = bus().current();
        cue(clips, 0);
        // The flag is read while loading, so it must be set before the take. It is set after
        // `before` has run, because that step needs its own load to succeed.
        program->failsToLoad = true;
        take();
        // The failure comes 0.4 s after Program's item was recorded.
        advanceClock(0.4);
        // Clears the cue made by the take itself, so that the log holds just what the failure
        // causes.
        program->clearCalls();
        test::LogCapture log;
        scheduler.advance(MediaTake::wait);
        program->failsToLoad = false;
        EXPECT_EQ(program->calls(), c.calls);
        EXPECT_EQ(bus().current(), before);
        EXPECT_EQ(alerts(), (Alerts{{"Can't play Broken", c.detail}}));
        EXPECT_TRUE(log.contains("Take of Broken failed: the program player could not load it"));
        state->alertsModel.alerts.set({});
    }
}

TEST_F(MediaOnProgramTest, ARestoredItemResumesWhereItWouldBeNow) {
    const MediaPlaylist preShow = addPlaylist(
        "Pre-show", {addAsset("P0"), addAsset("P1"), addAsset("P2"), addAsset("Countdown")}, false, PlaylistKind::preShow);
    const MediaPlaylist clips = addPlaylist("Clips", {addAsset("Broken")});
    for (const bool playing : {true, false}) {
        SCOPED_TRACE(playing ? "playing" : "paused");
        // The pre-show is on Program at 12 seconds, and the take records that as the place to go
        // back to.
        programPlays(preShow, 3, 12.0, playing);
        cue(clips, 0);
        program->failsToLoad = true;
        take();
        // During the take the kind already follows the taken list, so the old kind has to be
        // remembered with the item and put back when the take fails.
        EXPECT_EQ(coordinator->currentPlaylistKind(), PlaylistKind::custom);
        advanceClock(0.4);
        test::LogCapture log;
        scheduler.advance(MediaTake::wait);
        program->failsToLoad = false;
        // The take's own cue has been overwritten by the one that brings the old item back, so
        // this holds the restored playlist, item and position.
        const auto back = program->lastCue();
        ASSERT_TRUE(back);
        EXPECT_EQ(back->playlist.id, preShow.id);
        // While playing, 12.0 plus the 0.4 s that passed gives 12.4, as if the item had never been
        // interrupted. A paused item stays at 12.0 and is loaded paused.
        EXPECT_EQ(back->item, 3);
        // Only the monotonic clock moved: the resume point follows it.
        EXPECT_NEAR(back->at, playing ? 12.4 : 12.0, 1e-9);
        EXPECT_EQ(back->autoplay, playing);
        // Unlike the take, going back may pass over an item that cannot play, since any playable
        // picture from the old list is better than none.
        EXPECT_TRUE(back->skipsUnplayable);
        EXPECT_EQ(coordinator->currentPlaylistKind(), PlaylistKind::preShow);
        EXPECT_TRUE(log.contains("Program back to Countdown after the failed take"));
        state->alertsModel.alerts.set({});
    }
}

TEST_F(MediaOnProgramTest, AFailedTakeThatHoldsForgetsThePlaylistKind) {
    const MediaPlaylist clips = addPlaylist("Clips", {addAsset("Broken")});
    bus().switchTo(ProgramSource::media);
    // Media is on Program with a kind set, but no item was ever loaded in the Program player. The
    // failed take therefore has nothing to restore and ends in a hold.
    coordinator->setCurrentPlaylistKind(PlaylistKind::holding);
    cue(clips, 0);
    program->failsToLoad = true;
    take();
    scheduler.advance(MediaTake::wait);
    // With no playlist running, a leftover kind would say that the holding slide or the taken list
    // is still on Program.
    EXPECT_FALSE(coordinator->currentPlaylistKind());
}

}  // namespace
}  // namespace velmorant
