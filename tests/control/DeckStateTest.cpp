/*
 * Checks the questions the deck answers from a DeckValues snapshot, and the two operations that
 * change the deck, setDeckFocus and postRefusal. A table row fills a fresh snapshot or FakeDeck
 * and gives the expected answer. The answers have to agree with one another: a parked deck without
 * a cue previews live, and the on-air tally decides wording in both the title and the spoken
 * summary. The operations are judged by the fields, calls and alerts they leave on the FakeDeck.
 */
#include "control/DeckState.h"

#include <gtest/gtest.h>

#include "DeckFixture.h"

namespace velmorant::test {
namespace {

using DeckStateTest = DeckTest;

// A cue wins the preview outright. Without one, a parked deck previews live, and an unparked one
// previews the replay in Vazaro focus or the edited delay in Edit focus. Vazaro focus parks while
// the replay mode is live and no archive is open; Edit focus parks whenever it is not reviewing,
// archive or not. The normal source is the edited delay if the setting is on, but live when
// returning to live after media.
TEST_F(DeckStateTest, PreviewParkingAndTheNormalSourceFollowFocusArchiveCueAndPlayers) {
    struct Case {
        const char* name;
        bool vazaro, archive, cue, reviewing;
        ProgramMode replayMode;
        bool afterMedia, delayOn;
        bool parked;
        ProgramSource preview, normal;
    };
    using PS = ProgramSource;
    using PM = ProgramMode;
    const Case cases[] = {
        {"Edit, not reviewing", false, false, false, false, PM::live, false, true, true, PS::live, PS::editedDelay},
        {"Edit, reviewing", false, false, false, true, PM::live, false, true, false, PS::editedDelay, PS::editedDelay},
        {"Edit, reviewing, media cued", false, false, true, true, PM::live, false, true, false, PS::media, PS::editedDelay},
        {"Edit, archive open, not reviewing", false, true, false, false, PM::live, false, true, true, PS::live, PS::editedDelay},
        {"Vazaro, no replay engaged", true, false, false, false, PM::live, false, true, true, PS::live, PS::editedDelay},
        {"Vazaro, replay engaged", true, false, false, false, PM::replay, false, true, false, PS::replay, PS::editedDelay},
        {"Vazaro, Delayed Live", true, false, false, false, PM::delayedLive, false, false, false, PS::replay, PS::live},
        {"Vazaro focus with archive open is never parked", true, true, false, false, PM::live, false, true, false,
         PS::replay, PS::editedDelay},
        {"Vazaro parked, media cued", true, false, true, false, PM::live, false, true, true, PS::media, PS::editedDelay},
        {"delay setting off", false, false, false, false, PM::live, false, false, true, PS::live, PS::live},
        {"return to live after media", true, false, false, false, PM::replay, true, true, false, PS::replay, PS::live},
        {"return to live after media, delay off", false, false, false, true, PM::live, true, false, false,
         PS::editedDelay, PS::live},
    };
    for (const Case& c : cases) {
        FakeDeck deck;
        if (c.vazaro) vazaroFocus(deck);
        if (c.archive) openArchive(deck);
        if (c.cue) cueMedia(deck);
        // Written after the helpers, so the row's own values stand whatever the helpers set.
        deck.v.isReviewing = c.reviewing;
        deck.v.replay.mode = c.replayMode;
        deck.v.returningToLiveAfterMedia = c.afterMedia;
        deck.v.programDelayEnabled = c.delayOn;
        const DeckValues v = deck.values();
        EXPECT_EQ(deckIsParked(v), c.parked) << c.name;
        EXPECT_EQ(previewSource(v), c.preview) << c.name;
        EXPECT_EQ(normalProgramSource(v), c.normal) << c.name;
    }
}

// An output counts only if someone can see it: NDI needs both a running output and at least one
// receiver, so three receivers with the output off give false. A stream counts in the live state
// alone; connecting, reconnecting and waiting do not.
TEST_F(DeckStateTest, ProgramIsOnAirOnlyWhereViewersSeeIt) {
    struct Case {
        const char* name;
        void (*set)(DeckValues&);
        bool onAir;
    };
    const Case cases[] = {
        {"nothing", [](DeckValues&) {}, false},
        {"NDI running, no receivers", [](DeckValues& v) { v.ndiOutputRunning = true; }, false},
        {"NDI running, one receiver", [](DeckValues& v) { v.ndiOutputRunning = true, v.ndiReceivers = 1; }, true},
        {"NDI off with receivers", [](DeckValues& v) { v.ndiReceivers = 3; }, false},
        {"stream live", [](DeckValues& v) { v.streamState = StreamState::Kind::live; }, true},
        {"stream connecting", [](DeckValues& v) { v.streamState = StreamState::Kind::connecting; }, false},
        {"stream reconnecting", [](DeckValues& v) { v.streamState = StreamState::Kind::reconnecting; }, false},
        {"stream waiting", [](DeckValues& v) { v.streamState = StreamState::Kind::waiting; }, false},
        {"extra stream live", [](DeckValues& v) { v.anyExtraStreamLive = true; }, true},
        {"output window", [](DeckValues& v) { v.outputWindowShowing = true; }, true},
        {"hardware output", [](DeckValues& v) { v.hardwareOutputRunning = true; }, true},
    };
    for (const Case& c : cases) {
        DeckValues v;
        c.set(v);
        EXPECT_EQ(programIsOnAir(v), c.onAir) << c.name;
    }
}

// Program must be on media, playing, and on the cued asset. If the cue came from a playlist, the
// item index has to match as well: cue item 2 against playing item 3 is false although the asset
// is the same. Without a playlist the index is ignored, so cue item 0 against playing item 4 is
// true.
TEST_F(DeckStateTest, CuedMediaIsOnProgramOnlyWhenThatItemPlaysThere) {
    const Uuid playlist = Uuid::random();
    struct Case {
        const char* name;
        bool cueFromPlaylist;
        int cueItem;
        std::optional<int> playingItem;
        bool playing;
        ProgramSource source;
        bool onProgram;
    };
    const Case cases[] = {
        {"cue without playlist matches the asset", false, 0, 4, true, ProgramSource::media, true},
        {"same playlist item", true, 2, 2, true, ProgramSource::media, true},
        {"other playlist item", true, 2, 3, true, ProgramSource::media, false},
        {"paused player", false, 0, 0, false, ProgramSource::media, false},
        {"Program not on media", false, 0, 0, true, ProgramSource::live, false},
    };
    for (const Case& c : cases) {
        FakeDeck deck;
        cueMedia(deck, c.cueFromPlaylist ? std::optional(playlist) : std::nullopt, c.cueItem);
        deck.v.programSource = c.source;
        deck.v.programMediaAssetID = asset;
        // Program plays from the playlist in rows whose cue has none too, which shows that the cue
        // decides whether items are compared.
        deck.v.programMediaPlaylistID = playlist;
        deck.v.programMediaItemIndex = c.playingItem;
        deck.v.programMediaIsPlaying = c.playing;
        EXPECT_EQ(mediaPreviewIsOnProgram(deck.values()), c.onProgram) << c.name;
    }
    FakeDeck other;
    cueMedia(other);
    other.v.programSource = ProgramSource::media, other.v.programMediaIsPlaying = true;
    other.v.programMediaAssetID = Uuid::random();
    EXPECT_FALSE(mediaPreviewIsOnProgram(other.values())) << "another asset";
}

TEST_F(DeckStateTest, OnAirTitleNamesTheHoldTheBuildOrTheOutputs) {
    struct Case {
        const char* name;
        ProgramSource source;
        ProgramDelayState state;
        std::optional<DelayBuild> build;
        bool emergency, onAir;
        const char* title;
    };
    using PS = ProgramSource;
    using S = ProgramDelayState;
    const Case cases[] = {
        {"operator hold", PS::editedDelay, S::hold(HoldReason::operatorPause), {}, false, false, "Hold"},
        {"safety hold", PS::editedDelay, S::hold(HoldReason::safety), {}, false, true, "Hold \u00B7 Safety"},
        {"building, 12.3 s left", PS::editedDelay, S::hold(HoldReason::waitingForFrames), DelayBuild{17.7, 30}, false,
         false, "Building \u00B7 13 s"},
        {"built past target", PS::editedDelay, S::hold(HoldReason::waitingForFrames), DelayBuild{31, 30}, false, false,
         "Building \u00B7 0 s"},
        {"build figures not a number", PS::editedDelay, S::hold(HoldReason::waitingForFrames),
         DelayBuild{std::nan(""), 30}, false, false, "Building \u00B7 0 s"},
        {"no build figures", PS::editedDelay, S::hold(HoldReason::waitingForFrames), {}, false, false, "Building"},
        {"media holds the delay, on air", PS::editedDelay, S::hold(HoldReason::mediaOnProgram), {}, false, true, "On Air"},
        {"media holds the delay, off air", PS::editedDelay, S::hold(HoldReason::mediaOnProgram), {}, false, false,
         "Off Air"},
        {"emergency hold", PS::editedDelay, S::hold(HoldReason::emergency), {}, false, false, "EMERGENCY \u00B7 Slate"},
        {"emergency active, any source", PS::live, S::onAir(), {}, true, true, "EMERGENCY \u00B7 Slate"},
        {"hold while Program shows live", PS::live, S::hold(HoldReason::operatorPause), {}, false, true, "On Air"},
        {"delay on air", PS::editedDelay, S::onAir(), {}, false, false, "Off Air"},
    };
    for (const Case& c : cases) {
        DeckValues v;
        v.programSource = c.source;
        v.delayState = c.state;
        v.delayBuild = c.build;
        v.isEmergencyActive = c.emergency;
        // The output window alone puts Program on air, so this one flag stands for the tally.
        v.outputWindowShowing = c.onAir;
        // Set in rows without an emergency too, so a badge title shown at the wrong time would
        // fail them.
        v.emergencyBadgeTitle = "EMERGENCY \u00B7 Slate";
        EXPECT_EQ(onAirTitle(v), c.title) << c.name;
    }
}

// The sentence names the source, then its state, then the safety level. Safety is spoken while the
// delay runs, but not during a build, even at critical. A safety hold's own name takes the place
// of the on-air word, while a build is followed by it.
TEST_F(DeckStateTest, TheSpokenSummaryNamesSourceStateAndSafety) {
    struct Case {
        const char* name;
        void (*set)(DeckValues&);
        const char* summary;
    };
    const Case cases[] = {
        {"live while the delay runs",
         [](DeckValues& v) { v.programDelayEnabled = true, v.delayState = ProgramDelayState::onAir(), v.safety = SafetyLevel::safe; },
         "Program: live input, bypassing the delay, off air, safe"},
        {"live, delay off", [](DeckValues&) {}, "Program: live input, off air"},
        {"delay on air at 29.97",
         [](DeckValues& v) {
             v.programSource = ProgramSource::editedDelay, v.programDelayEnabled = true;
             v.delayState = ProgramDelayState::onAir(), v.safety = SafetyLevel::warning;
             // 1799 frames of 1001/30000 s last 60.03 s, spoken as 1 minute. The live stream
             // supplies the words "on air".
             v.frameRate = FrameRate(1001, 30000), v.delayFrames = 1799, v.streamState = StreamState::Kind::live;
         },
         "Program: delay 1 minute, on air, delay low"},
        {"building: no safety word, on air word from the tally",
         [](DeckValues& v) {
             v.programSource = ProgramSource::editedDelay, v.programDelayEnabled = true;
             v.delayState = ProgramDelayState::hold(HoldReason::waitingForFrames), v.safety = SafetyLevel::critical;
             // 1200 frames of 1001/60000 s last 20.02 s, spoken as 20 seconds, and 30 - 20 leaves
             // 10 s of the build.
             v.delayBuild = DelayBuild{20, 30}, v.delayFrames = 1200;
             v.frameRate = FrameRate(1001, 60000);
         },
         "Program: delay 20 seconds, building \u00B7 10 s, off air"},
        {"delay not running reads the setting; zero-length frame rate is 1 fps",
         [](DeckValues& v) {
             // The delay is not running, so its length comes from the setting instead of
             // delayFrames: 3723 s = 3600 + 2 * 60 + 3.
             v.programSource = ProgramSource::editedDelay, v.programDelaySeconds = 3723, v.frameRate.duration = 0;
         },
         "Program: delay 1 hour, 2 minutes, 3 seconds, off air"},
        {"delay running with a zero-length frame rate",
         [](DeckValues& v) {
             v.programSource = ProgramSource::editedDelay, v.programDelayEnabled = true;
             // At the fallback of 1 fps, 90 frames count as 90 s, or 1 minute, 30 seconds. A rate
             // taken from the zero duration would mean dividing by zero.
             v.delayState = ProgramDelayState::hold(HoldReason::safety), v.frameRate.duration = 0, v.delayFrames = 90;
             v.safety = SafetyLevel::critical;
         },
         "Program: delay 1 minute, 30 seconds, hold \u00B7 safety, do not go live"},
        {"named media", [](DeckValues& v) { v.programSource = ProgramSource::media, v.programMediaAssetName = "Opener"; },
         "Program: media Opener, off air"},
        {"unnamed media", [](DeckValues& v) { v.programSource = ProgramSource::media; }, "Program: media, off air"},
        {"replay on air", [](DeckValues& v) { v.programSource = ProgramSource::replay, v.hardwareOutputRunning = true; },
         "Program: replay, on air"},
    };
    for (const Case& c : cases) {
        DeckValues v;
        c.set(v);
        EXPECT_EQ(programAccessibilitySummary(v), c.summary) << c.name;
    }
}

// Focus is read from the sidebar: the replay pane means replay focus, and another pane such as
// Media reads as program focus.
TEST_F(DeckStateTest, FocusFollowsTheSidebarAndMovesIt) {
    FakeDeck deck;
    deck.v.sidebarIsDashboard = false;  // e.g. the Media pane
    EXPECT_EQ(deckFocus(deck.values()), DeckFocus::program);
    deck.v.pendingProgramSource = ProgramSource::live;
    setDeckFocus(deck, DeckFocus::program);
    EXPECT_TRUE(deck.v.sidebarIsDashboard) << "Edit focus moves another pane to the dashboard";
    EXPECT_EQ(deck.v.pendingProgramSource, ProgramSource::live) << "the same focus keeps an armed take";

    setDeckFocus(deck, DeckFocus::replay);
    EXPECT_TRUE(deck.v.sidebarIsReplay);
    EXPECT_EQ(deckFocus(deck.values()), DeckFocus::replay);
    EXPECT_FALSE(deck.v.pendingProgramSource) << "a focus change clears an armed take";

    deck.calls.clear();
    setDeckFocus(deck, DeckFocus::replay);
    EXPECT_TRUE(deck.calls.empty()) << "the sidebar is written only when it differs";
}

// A refusal has to leave the deck as it was: the sidebar stays on the replay and the armed take
// survives, although a completed focus change would clear it.
TEST_F(DeckStateTest, EditFocusIsRefusedWhileAnArchiveIsOpen) {
    FakeDeck deck;
    vazaroFocus(deck);
    openArchive(deck);
    deck.v.pendingProgramSource = ProgramSource::replay;
    setDeckFocus(deck, DeckFocus::program);
    EXPECT_TRUE(deck.v.sidebarIsReplay);
    EXPECT_EQ(deck.v.pendingProgramSource, ProgramSource::replay);
    ASSERT_EQ(deck.alerts.size(), 1u);
    EXPECT_EQ(deck.alerts[0].title, "Close the archive to edit");
    EXPECT_EQ(deck.alerts[0].detail,
              "Edit mode cuts the live program, not Tuesday Final. Close the archive first (Ctrl+L).");
}

// Alerts are matched by title alone, so the second post is dropped even though its detail differs,
// and the first alert keeps its empty detail. The dropped post is not spoken either.
TEST_F(DeckStateTest, ARefusalIsOneInfoAlertSpokenOnceAndNeverTwiceByTitle) {
    FakeDeck deck;
    postRefusal(deck, "Already on Program", "");
    postRefusal(deck, "Already on Program", "Opener is playing on Program. Press Esc to clear Preview.");
    postRefusal(deck, "Blade needs the program delay", "Turn on Program Delay.");
    ASSERT_EQ(deck.alerts.size(), 2u);
    EXPECT_FALSE(deck.alerts[0].warning);
    EXPECT_EQ(deck.alerts[0].detail, "");
    EXPECT_EQ(deck.spokenWhenAppended, (std::vector<bool>{true, true})) << "marked spoken before it is added";
    // The clock does not move between the posts, so both texts join one batch. An empty detail
    // adds nothing after the title's full stop.
    EXPECT_EQ(spoken(), (std::vector<Announcement>{
                            {"Already on Program. Blade needs the program delay. Turn on Program Delay.", false}}));
}

}  // namespace
}  // namespace velmorant::test
