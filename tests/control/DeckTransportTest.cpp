/*
 * Tests the transport commands, which act on the player in focus: the replay in Vazaro mode, the
 * review in Edit mode. A FakeDeck logs what they call, and comparing the whole log checks order
 * and absence as well. Commands that would move a replay viewers can see are stopped with an alert
 * unless Alt is held. Parking, marker jumps, hold, refusal texts and stream reconnection follow,
 * the last of which also deals with the shared delay cue.
 */
#include "control/DeckTransport.h"

#include <gtest/gtest.h>

#include "DeckFixture.h"
#include "control/DeckState.h"

namespace velmorant::test {
namespace {

using DeckTransportTest = DeckTest;
using Calls = std::vector<std::string>;

/// Vazaro mode with the replay engaged and on Program, Program not on air.
void replayOnProgram(DeckTest& test, FakeDeck& deck) {
    // Written straight into the fields, so the calls log stays empty and a test can compare it
    // whole.
    deck.v.sidebarIsReplay = true, deck.v.sidebarIsDashboard = false;
    deck.v.replay.mode = ProgramMode::replay;
    deck.v.programSource = ProgramSource::replay;
    (void)test;
}

// A row gives the call expected from one command in both modes. The units differ for a nudge: the
// replay seeks by 10 seconds, while the review steps in whole frames, 10 * 60000 / 1001 = 599.4,
// so 599. Go to enters the replay in Vazaro mode and seeks to Program's frame, 4000, in Edit mode.
TEST_F(DeckTransportTest, VerbsDriveThePlayerInFocus) {
    struct Case {
        const char* name;
        void (*verb)(DeckModel&);
        Calls vazaro, edit;
    };
    const Case cases[] = {
        {"set speed", [](DeckModel& m) { deckSetSpeed(m, ReplaySpeed::double_); }, {"services.setSpeed 7"}, {"reviewSetSpeed 7"}},
        {"play/pause", [](DeckModel& m) { deckPlayPause(m); }, {"services.play"}, {"reviewTogglePlayPause"}},
        {"pause", [](DeckModel& m) { deckPause(m); }, {"services.pause"}, {"services.pauseReview"}},
        {"shuttle back", [](DeckModel& m) { deckShuttleReverse(m); }, {"shuttleReverse"}, {"reviewShuttleReverse"}},
        {"shuttle on", [](DeckModel& m) { deckShuttleForward(m); }, {"shuttleForward"}, {"reviewShuttleForward"}},
        {"step", [](DeckModel& m) { deckStep(m, -1); }, {"services.step -1"}, {"reviewStep -1"}},
        {"nudge", [](DeckModel& m) { deckNudge(m, 10); }, {"seekRelative 10"}, {"reviewStep 599"}},
        {"seek", [](DeckModel& m) { deckSeek(m, 1200); }, {"services.seek 1200"}, {"reviewSeek 1200"}},
        {"go to", [](DeckModel& m) { deckGoTo(m); }, {"services.enterReplay"}, {"reviewSeek 4000"}},
        {"In", [](DeckModel& m) { deckSetIn(m); }, {"markIn"}, {"setEditIn"}},
        {"Out", [](DeckModel& m) { deckSetOut(m); }, {"markOut"}, {"setEditOut"}},
        {"clip", [](DeckModel& m) { deckSaveClip(m); }, {"saveClip"}, {"saveEditSelectionAsClip"}},
    };
    for (const Case& c : cases) {
        for (const bool vazaro : {true, false}) {
            FakeDeck deck;
            if (vazaro) vazaroFocus(deck);
            // Reviewing is on in Vazaro mode too, and the replay still gets the commands: focus
            // decides, not the review state.
            deck.v.isReviewing = true;
            deck.v.frameRate = FrameRate(1001, 60000);
            deck.v.programFrame = 4000;
            c.verb(deck);
            EXPECT_EQ(deck.calls, vazaro ? c.vazaro : c.edit) << c.name << (vazaro ? " in Vazaro mode" : " in Edit mode");
        }
    }
}

// A missing engine must not stop the parts that touch only the deck: Esc still uses up the media
// cue, and engaging still clears the armed take.
TEST_F(DeckTransportTest, WithoutServicesEngineVerbsDoNothingButTheirModelSteps) {
    FakeDeck deck;
    deck.servicesPresent = false;
    vazaroFocus(deck);
    deck.v.pendingProgramSource = ProgramSource::live;
    cueMedia(deck);
    deckPlayPause(deck);
    deckPause(deck);
    deckStep(deck, 1);
    deckSeek(deck, 3);
    deckGoTo(deck);
    deckSetSpeed(deck, ReplaySpeed::half);
    EXPECT_TRUE(deckPark(deck)) << "Esc used the media cue";
    deckReconnectStream(deck);
    EXPECT_TRUE(deck.calls.empty());
    // The deck is in replay focus already, where setDeckFocus alone would keep the armed take;
    // engaging clears it regardless.
    deckEngage(deck, DeckFocus::replay);
    EXPECT_EQ(deck.calls, Calls{"clearPendingProgramSource"});
}

// Stepping a replay that Program shows is refused without Alt even while Program is off air. The
// title then says "on Program", and "on air" once an output carries the replay.
TEST_F(DeckTransportTest, AnAiringReplayMovesOnlyWithAltHeld) {
    FakeDeck deck;
    replayOnProgram(*this, deck);
    deckStep(deck, 1);
    EXPECT_TRUE(deck.callsStarting("services.").empty());
    ASSERT_EQ(deck.alerts.size(), 1u);
    EXPECT_EQ(deck.alerts[0].title, "Vazaro is on Program");
    EXPECT_EQ(deck.alerts[0].detail,
              "Stepping would show on Program. Cut away from the replay (or press Back) first, or hold Alt to do it on "
              "Program.");

    deck.alt = true;
    deckStep(deck, 1);
    EXPECT_EQ(deck.callsStarting("services."), Calls{"services.step 1"});

    FakeDeck onAir;
    replayOnProgram(*this, onAir);
    // Program itself is on live here. The replay tile being on air, with the stream live, is
    // enough for the guard.
    onAir.v.programSource = ProgramSource::live, onAir.v.replayTileOnAir = true, onAir.v.streamState = StreamState::Kind::live;
    deckGoTo(onAir);
    ASSERT_EQ(onAir.alerts.size(), 1u);
    EXPECT_EQ(onAir.alerts[0].title, "Vazaro is on air");
    EXPECT_EQ(onAir.alerts[0].detail.rfind("Re-cueing the replay would show on Program.", 0), 0u);
    EXPECT_TRUE(onAir.calls.empty());
}

TEST_F(DeckTransportTest, DelayedLiveIsRefusedOnAirWithoutAlt) {
    FakeDeck deck;
    replayOnProgram(*this, deck);
    // An open output window puts Program on air, which picks the "on air" wording of the alert.
    deck.v.outputWindowShowing = true;
    deckDelayedLive(deck);
    ASSERT_EQ(deck.alerts.size(), 1u);
    EXPECT_EQ(deck.alerts[0].title, "Vazaro is on air");
    EXPECT_EQ(deck.alerts[0].detail,
              "Delayed Live would move the replay viewers see. Press Back to take Vazaro off air first, or hold Alt to do it "
              "on air.");
    EXPECT_TRUE(deck.calls.empty());
    deck.alt = true;
    deckDelayedLive(deck);
    EXPECT_EQ(deck.calls, Calls{"services.enterDelayedLive"});
}

// Two gates come first. With the delay setting off the command does nothing, not even clearing the
// armed take. An open archive refuses with an alert and also leaves the take. Past both, the deck
// is tidied and review is entered.
TEST_F(DeckTransportTest, EngagingEditModeNeedsTheDelaySettingAndNoArchive) {
    FakeDeck off;
    vazaroFocus(off);
    off.v.pendingProgramSource = ProgramSource::replay;
    deckEngage(off, DeckFocus::program);
    EXPECT_TRUE(off.calls.empty()) << "delay setting off: nothing at all";

    FakeDeck archive;
    vazaroFocus(archive);
    archive.v.programDelayEnabled = true;
    openArchive(archive);
    deckEngage(archive, DeckFocus::program);
    EXPECT_TRUE(archive.calls.empty());
    ASSERT_EQ(archive.alerts.size(), 1u);
    EXPECT_EQ(archive.alerts[0].title, "Close the archive to edit");

    FakeDeck on;
    vazaroFocus(on);
    on.v.programDelayEnabled = true;
    cueMedia(on);
    on.v.pendingProgramSource = ProgramSource::replay;
    deckEngage(on, DeckFocus::program);
    // The log fixes the order: the armed take and the media cue go first, then the focus moves,
    // and review starts last.
    EXPECT_EQ(on.calls, (Calls{"clearPendingProgramSource", "services.clearMediaPreview", "showSidebar dashboard", "enterReview"}));
}

// The replay is entered in every row, but the switcher preview changes only with the delay off, a
// replay input present and that input not live already.
TEST_F(DeckTransportTest, EngagingVazaroPutsTheReplayInputInPreviewOnlyWithoutDelayAndNotLive) {
    struct Case {
        bool delayOn, hasInput, inputLive, preview;
    };
    for (const Case c : {Case{false, true, false, true}, Case{false, true, true, false}, Case{false, false, false, false},
                         Case{true, true, false, false}}) {
        FakeDeck deck;
        deck.v.programDelayEnabled = c.delayOn;
        deck.v.switcherHasReplayInput = c.hasInput;
        deck.v.replayInputIsLive = c.inputLive;
        deckEngage(deck, DeckFocus::replay);
        EXPECT_TRUE(deck.v.sidebarIsReplay);
        EXPECT_EQ(deck.callsStarting("services.enterReplay").size(), 1u);
        EXPECT_EQ(deck.callsStarting("switcherPreview").size(), c.preview ? 1u : 0u)
            << c.delayOn << c.hasInput << c.inputLive;
    }
}

// True means parking did something; false means it found nothing to do or left alone a replay that
// is on Program or on air. One call undoes one thing: with a media cue and Vazaro focus both set,
// the cue goes and the replay is untouched.
TEST_F(DeckTransportTest, ParkingResults) {
    struct Case {
        const char* name;
        void (*set)(DeckTransportTest&, FakeDeck&);
        bool result;
        Calls calls;
    };
    const Case cases[] = {
        {"media cued", [](DeckTransportTest& t, FakeDeck& d) { t.cueMedia(d), t.vazaroFocus(d); }, true,
         {"services.clearMediaPreview"}},
        {"Vazaro, replay on Program", [](DeckTransportTest& t, FakeDeck& d) { replayOnProgram(t, d); }, false, {}},
        {"Vazaro, replay tile on air",
         [](DeckTransportTest& t, FakeDeck& d) {
             replayOnProgram(t, d);
             // Program is on live, yet the tile keeps the replay on air, so parking still must not
             // touch it.
             d.v.programSource = ProgramSource::live, d.v.replayTileOnAir = true;
         },
         false, {}},
        {"Vazaro, replay engaged off Program",
         [](DeckTransportTest& t, FakeDeck& d) {
             replayOnProgram(t, d);
             // Off Program, the same replay may be left; the armed take is cleared before that
             // happens.
             d.v.programSource = ProgramSource::live, d.v.pendingProgramSource = ProgramSource::replay;
         },
         true, {"clearPendingProgramSource", "services.leaveReplay(restoring)"}},
        {"Vazaro, parked", [](DeckTransportTest& t, FakeDeck& d) { t.vazaroFocus(d); }, false, {}},
        {"Vazaro, archive, playing",
         [](DeckTransportTest& t, FakeDeck& d) { t.vazaroFocus(d), t.openArchive(d), d.v.replay.isPlaying = true; }, true,
         {"services.pause"}},
        {"Vazaro, archive, paused", [](DeckTransportTest& t, FakeDeck& d) { t.vazaroFocus(d), t.openArchive(d); }, false, {}},
        {"Edit, reviewing", [](DeckTransportTest&, FakeDeck& d) { d.v.isReviewing = true; }, true, {"exitReview"}},
        {"Edit, not reviewing", [](DeckTransportTest&, FakeDeck&) {}, false, {}},
    };
    for (const Case& c : cases) {
        FakeDeck deck;
        c.set(*this, deck);
        EXPECT_EQ(deckPark(deck), c.result) << c.name;
        EXPECT_EQ(deck.calls, c.calls) << c.name;
    }
}

// The rate is timescale / duration rounded to a whole number: 30000 / 1001 = 29.97 gives 30. It
// does not go below 1, so 4 / 10 = 0.4 gives 1, as does a zero in either field, and a caller can
// divide by the result.
TEST_F(DeckTransportTest, FramesPerSecondOfTheFootageInFocus) {
    struct Case {
        int32_t duration, timescale;
        int64_t fps;
    };
    for (const Case c : {Case{1001, 30000, 30}, Case{1001, 24000, 24}, Case{1001, 60000, 60}, Case{10, 4, 1},
                         Case{0, 30000, 1}, Case{1001, 0, 1}}) {
        FakeDeck deck;
        vazaroFocus(deck);
        deck.v.footageFrameRate.duration = c.duration, deck.v.footageFrameRate.timescale = c.timescale;
        EXPECT_EQ(deckFramesPerSecond(deck.values()), c.fps) << c.timescale << "/" << c.duration;
    }
    FakeDeck edit;
    edit.v.frameRate = FrameRate(1001, 30000);
    edit.v.footageFrameRate = FrameRate(1, 25);
    EXPECT_EQ(deckFramesPerSecond(edit.values()), 30) << "Edit mode reads the recording's rate";
}

TEST_F(DeckTransportTest, HeadDateFromTheClocksOrTheSeriesStart) {
    const Date start = Date(std::chrono::seconds(1'800'000'000));
    FakeDeck deck;
    vazaroFocus(deck);
    deck.v.footageSeriesStartDate = start;
    deck.v.footageFrameRate = FrameRate(1001, 30000);
    deck.v.replayFrame = 30000;
    // 30000 frames * 1001 / 30000 = 1001 s, added to the series start as 1,001,000 ms.
    EXPECT_EQ(deckHeadDate(deck.values()), start + std::chrono::milliseconds(1'001'000));
    deck.v.footageFrameRate.duration = 0;
    EXPECT_EQ(deckHeadDate(deck.values()), start) << "a zero-length frame adds nothing";

    FakeDeck edit;
    edit.v.seriesStartDate = start;
    edit.v.reviewFrame = 10;
    EXPECT_FALSE(deckHeadDate(edit.values())) << "not reviewing";
    edit.v.isReviewing = true;
    edit.v.reviewDate = start + std::chrono::seconds(5);
    // While reviewing, the date comes from reviewDate rather than from the series start.
    EXPECT_EQ(deckHeadDate(edit.values()), start + std::chrono::seconds(5));
}

// The jump takes the nearest marker strictly after or before the origin. On a tie the list order
// counts as time order: a stands before b in the list, so going on from 50 finds a, and going back
// from 150 finds b. From 100 itself both are skipped, leaving c at 200 or d at 20.
TEST_F(DeckTransportTest, MarkerJumpsKeepListOrderOnTiesAndSkipTheOrigin) {
    const Uuid a = Uuid::random(), b = Uuid::random(), c = Uuid::random(), d = Uuid::random();
    auto marker = [](Uuid id, int64_t frame) {
        ReplayMarker m;
        m.id = id, m.frame = frame;
        return m;
    };
    struct Case {
        const char* name;
        int64_t origin;
        int direction;
        std::optional<Uuid> selected;
    };
    const Case cases[] = {
        {"next of two at 100", 50, 1, a},
        {"previous of two at 100", 150, -1, b},
        {"marker at the origin skipped going on", 100, 1, c},
        {"marker at the origin skipped going back", 100, -1, d},
        {"nothing after", 300, 1, std::nullopt},
        {"no direction", 50, 0, std::nullopt},
    };
    for (const Case& k : cases) {
        FakeDeck deck;
        vazaroFocus(deck);
        // The list is not sorted by frame, so a jump cannot rely on neighbours in it.
        deck.markers = {marker(c, 200), marker(a, 100), marker(d, 20), marker(b, 100)};
        deck.v.replayFrame = k.origin;
        jumpToMarker(deck, k.direction);
        EXPECT_EQ(deck.selectedMarkerID, k.selected) << k.name;
    }
    FakeDeck live;
    vazaroFocus(live);
    live.markers = {marker(a, 100)};
    live.v.footageLiveFrame = 500;
    jumpToMarker(live, -1);
    EXPECT_EQ(live.selectedMarkerID, a) << "no playhead: from the live frame";
    EXPECT_EQ(live.calls, Calls{"services.seek 100"});
}

// Selecting a marker does not move the replay, so it happens even though the replay is on Program
// and the seek is stopped with one alert because Alt is not held.
TEST_F(DeckTransportTest, TheMarkerIsSelectedEvenWhenTheSeekIsRefused) {
    FakeDeck deck;
    replayOnProgram(*this, deck);
    ReplayMarker m;
    m.id = Uuid::random(), m.frame = 10;
    deck.markers = {m};
    deck.v.replayFrame = 50;
    jumpToMarker(deck, -1);
    EXPECT_EQ(deck.selectedMarkerID, m.id);
    EXPECT_TRUE(deck.calls.empty());
    EXPECT_EQ(deck.alerts.size(), 1u);
}

// Only an operator pause or an emergency hold is resumed. A safety hold and a build do not count
// as held by hand, so toggling there asks for a hold, just as it does with the delay on air or
// off.
TEST_F(DeckTransportTest, HoldTogglesByTheDelayState) {
    struct Case {
        ProgramDelayState state;
        const char* call;
    };
    const Case cases[] = {
        {ProgramDelayState::hold(HoldReason::operatorPause), "deckResumeProgram"},
        {ProgramDelayState::hold(HoldReason::emergency), "deckResumeProgram"},
        {ProgramDelayState::hold(HoldReason::safety), "deckHoldProgram"},
        {ProgramDelayState::hold(HoldReason::waitingForFrames), "deckHoldProgram"},
        {ProgramDelayState::onAir(), "deckHoldProgram"},
        {ProgramDelayState::off(), "deckHoldProgram"},
    };
    for (const Case& c : cases) {
        FakeDeck deck;
        deck.v.delayState = c.state;
        deckToggleHold(deck);
        EXPECT_EQ(deck.calls, Calls{c.call});
    }
}

// Refusals come in the order the operator has to act: turn the delay on, then start recording. A
// hold that waits for frames means recording already runs, so nothing is left to refuse.
TEST_F(DeckTransportTest, SafetyRailAndBladeRefusals) {
    using Pair = std::pair<std::string, std::string>;
    DeckValues v;
    EXPECT_EQ(safetyRailRefusal(v, "Hold"),
              Pair("Program delay is off", "Turn on Program Delay (the switch in the delay band) to use Hold, Kill and Emergency."));
    v.programDelayEnabled = true;
    EXPECT_EQ(safetyRailRefusal(v, "Kill"),
              Pair("Kill waits for recording", "Start recording (Ctrl+Shift+R) to use Hold, Kill and Emergency."));
    v.delayState = ProgramDelayState::hold(HoldReason::waitingForFrames);
    EXPECT_FALSE(safetyRailRefusal(v, "Emergency Cut"));

    DeckValues blade;
    EXPECT_EQ(bladeRefusal(blade)->first, "Blade needs the program delay");
    blade.programDelayEnabled = true, blade.delayState = ProgramDelayState::onAir();
    // The frame Program shows now counts as aired: a cursor at 900 is refused, and 901 is the
    // first one allowed.
    blade.programFrame = 900, blade.editCursor = 900;
    EXPECT_EQ(bladeRefusal(blade),
              Pair("Blade works on what has not aired yet", "Move the playhead into the green, not-yet-aired part first."));
    blade.editCursor = 901;
    EXPECT_FALSE(bladeRefusal(blade));
}

// Reconnecting during a build can cue the delay. Program must end on the source it showed before,
// live by a cut and media by the configured change, with the armed take cleared first. The cue
// returns to its earlier state, here not set.
TEST_F(DeckTransportTest, ReconnectingPutsBackWhatProgramShowedWhileBuildingAndTheCueItFound) {
    struct Case {
        ProgramSource source;
        Calls after;
    };
    const Case cases[] = {
        {ProgramSource::live, {"services.setProgramSource 1 cut"}},
        {ProgramSource::media, {"setProgramSource 3 configured"}},
    };
    for (const Case& c : cases) {
        FakeDeck deck;
        deck.v.programDelayEnabled = true;
        deck.v.delayState = ProgramDelayState::hold(HoldReason::waitingForFrames);
        deck.v.programSource = c.source;
        deck.v.pendingProgramSource = ProgramSource::replay;
        deck.engines.reconnectCuesDelay = true;
        deckReconnectStream(deck);
        Calls expected{"services.reconnectStream", "clearPendingProgramSource"};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(deck.calls, expected);
        EXPECT_EQ(deck.v.programSource, c.source);
        EXPECT_FALSE(DeckCue::shared().delayCued()) << "the cue as it was before the reconnection";
    }
}

// Unlike live or media, a replay is not put back. The delay keeps its cue, and a high-priority
// warning tells the operator that the replay left, with the wait rounded up from 12.3 to 13 s.
TEST_F(DeckTransportTest, ReconnectingWithTheReplayOnProgramWarnsThatItLeft) {
    FakeDeck deck;
    replayOnProgram(*this, deck);
    deck.v.programDelayEnabled = true;
    deck.v.delayState = ProgramDelayState::hold(HoldReason::waitingForFrames);
    deck.v.delayBuild = DelayBuild{17.7, 30};
    // An alert with the same title is there already. postRefusal would drop a second one, but this
    // warning must still get through.
    deck.alerts.push_back({Uuid::random(), true, "Vazaro left Program", "earlier"});
    deck.engines.reconnectCuesDelay = true;
    deckReconnectStream(deck);
    EXPECT_TRUE(DeckCue::shared().delayCued()) << "left as the reconnection made it";
    EXPECT_EQ(deck.calls, Calls{"services.reconnectStream"});
    ASSERT_EQ(deck.alerts.size(), 2u) << "appended without the title check";
    EXPECT_TRUE(deck.alerts[1].warning);
    const std::string message =
        "Going live again put Delay on Program, so viewers see its held frame until the delay is ready (in 13 s). Cue "
        "your replay and take it again if you need it.";
    EXPECT_EQ(deck.alerts[1].detail, message);
    EXPECT_EQ(deck.spokenWhenAppended, std::vector<bool>{true});
    EXPECT_EQ(spoken(), (std::vector<Announcement>{{"Vazaro left Program. " + message, true}}));
}

// Putting a source back needs both a build and a source other than the delay. The first round has
// live on Program without a build, the second a build with the delay on Program, so neither calls
// for more than the reconnection.
TEST_F(DeckTransportTest, ReconnectingOnlyReconnectsUnlessABuildLostItsSource) {
    for (const bool building : {false, true}) {
        FakeDeck deck;
        deck.v.programDelayEnabled = true;
        deck.v.delayState = building ? ProgramDelayState::hold(HoldReason::waitingForFrames) : ProgramDelayState::onAir();
        deck.v.programSource = building ? ProgramSource::editedDelay : ProgramSource::live;
        deckReconnectStream(deck);
        EXPECT_EQ(deck.calls, Calls{"services.reconnectStream"});
    }
}

}  // namespace
}  // namespace velmorant::test
