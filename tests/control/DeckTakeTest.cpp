/*
 * Tests taking Preview to Program and the way back, on a FakeDeck whose fields are set up and
 * whose calls log is then read. takeRefusal and canTake judge a snapshot; take switches Program,
 * hands over to the switcher, or merely arms the change. returnToProgram goes the other way,
 * cueing the delay if media holds Program during a build and leaving the replay otherwise. The
 * delay cue lives in the shared DeckCue, outside the FakeDeck.
 */
#include "control/DeckTake.h"

#include <gtest/gtest.h>

#include "DeckFixture.h"
#include "control/DeckState.h"

namespace velmorant::test {
namespace {

using DeckTakeTest = DeckTest;
using Pair = std::pair<std::string, std::string>;

TEST_F(DeckTakeTest, AnArmedTakeOrARunningTransitionRefusesSilently) {
    FakeDeck armed;
    vazaroFocus(armed);
    armed.v.replay.mode = ProgramMode::replay;
    armed.v.pendingProgramSource = ProgramSource::replay;
    // TakeRefusal is an optional inside an optional. Empty outside means the take may go ahead;
    // filled outside but empty inside means refused without a word; filled both ways carries a
    // title and a detail for the operator.
    const TakeRefusal silent = takeRefusal(armed.values());
    ASSERT_TRUE(silent.has_value());
    EXPECT_FALSE(silent->has_value());
    take(armed);
    EXPECT_TRUE(armed.calls.empty()) << "an armed take waits for its confirmation";

    FakeDeck switching;
    switching.v.switcherPreviewOnMonitor = true;
    switching.v.switcherTransitioning = true;
    EXPECT_FALSE(canTake(switching.values()));
    const TakeRefusal transition = takeRefusal(switching.values());
    ASSERT_TRUE(transition.has_value());
    EXPECT_FALSE(transition->has_value());

    // Only the transition flag changes, so it alone caused the refusal. With the switcher preview
    // on the monitor, the take is then a switcher cut.
    switching.v.switcherTransitioning = false;
    EXPECT_FALSE(takeRefusal(switching.values()).has_value());
    take(switching);
    EXPECT_EQ(switching.calls, std::vector<std::string>{"switcherCut"});
}

// canTake is not simply the absence of a refusal: an open archive and unplayable media both answer
// true there, yet takeRefusal gives a text that says why the take is refused. The other rows
// answer false and have a text as well.
TEST_F(DeckTakeTest, RefusalTexts) {
    struct Case {
        const char* name;
        void (*set)(DeckTakeTest&, FakeDeck&);
        Pair refusal;
        bool canTake;
    };
    const Case cases[] = {
        {"archive open", [](DeckTakeTest& t, FakeDeck& d) { t.vazaroFocus(d), t.openArchive(d); },
         {"Close the archive to take", "Press Ctrl+L to close it."}, true},
        {"Preview shows the edited delay", [](DeckTakeTest&, FakeDeck& d) { d.v.isReviewing = true; },
         {"Take works from Vazaro or the live input", "Press R for Vazaro."}, false},
        {"Preview equals Program", [](DeckTakeTest&, FakeDeck&) {}, {"Already on Program", ""}, false},
        {"unplayable media",
         [](DeckTakeTest& t, FakeDeck& d) {
             t.cueMedia(d);
             d.v.previewMediaAssetID = t.asset, d.v.previewMediaUnplayable = true;
         },
         {"Can't play Opener", "The file is missing or can't be read. Press Esc to clear Preview."}, true},
        {"media playing on Program",
         [](DeckTakeTest& t, FakeDeck& d) {
             t.cueMedia(d);
             d.v.programSource = ProgramSource::media, d.v.programMediaAssetID = t.asset;
             d.v.programMediaIsPlaying = true;
         },
         {"Already on Program", "Opener is playing on Program. Press Esc to clear Preview."}, false},
    };
    for (const Case& c : cases) {
        FakeDeck deck;
        c.set(*this, deck);
        const TakeRefusal refusal = takeRefusal(deck.values());
        // Both levels are checked first, because reading an empty optional below is undefined
        // behaviour rather than a reported failure.
        ASSERT_TRUE(refusal && *refusal) << c.name;
        EXPECT_EQ(**refusal, c.refusal) << c.name;
        EXPECT_EQ(canTake(deck.values()), c.canTake) << c.name;
    }
}

TEST_F(DeckTakeTest, AnArchiveWithRecordingRunningBlocksTake) {
    FakeDeck deck;
    vazaroFocus(deck);
    openArchive(deck);
    deck.v.captureRunning = true;
    EXPECT_FALSE(canTake(deck.values()));
    deck.v.captureRunning = false;
    EXPECT_TRUE(canTake(deck.values())) << "capture idle: Preview's replay differs from Program";
}

// Cutting to live would bypass a delay that is on air, so the take stops at pendingProgramSource
// and Program keeps the edited delay. deckDidTakeCount stays 0, as nothing has been taken yet.
TEST_F(DeckTakeTest, TakingLiveWhileTheDelayRunsOnlyArmsIt) {
    FakeDeck deck;
    deck.v.programDelayEnabled = true;
    deck.v.delayState = ProgramDelayState::onAir();
    deck.v.programSource = ProgramSource::editedDelay;
    ASSERT_FALSE(takeRefusal(deck.values()).has_value());
    take(deck);
    EXPECT_EQ(deck.v.pendingProgramSource, ProgramSource::live);
    EXPECT_EQ(deck.v.programSource, ProgramSource::editedDelay);
    EXPECT_EQ(deck.deckDidTakeCount, 0);
    take(deck);
    EXPECT_EQ(deck.callsStarting("setProgramSource").size(), 1u) << "a second take waits for the armed one";
}

TEST_F(DeckTakeTest, TakingTheEngagedReplayWithTheDelayOffSwitchesAndTellsOnce) {
    FakeDeck deck;
    vazaroFocus(deck);
    deck.v.replay.mode = ProgramMode::replay;
    take(deck);
    EXPECT_EQ(deck.v.programSource, ProgramSource::replay);
    // The 2 is the replay source; comparing the whole log also shows that nothing else was called.
    EXPECT_EQ(deck.calls, std::vector<std::string>{"setProgramSource 2 configured"});
    EXPECT_EQ(deck.deckDidTakeCount, 1);
}

// Taking media from live with the delay on drops the delay cue. The cue stays if media was on
// Program already, and if the take goes through the switcher with the delay off.
TEST_F(DeckTakeTest, TakingMediaClearsTheDelayCueUnlessMediaIsOnProgram) {
    struct Case {
        ProgramSource program;
        bool delayOn, cuedAfter;
        const char* call;
    };
    const Case cases[] = {
        {ProgramSource::live, true, false, "takeMediaPreview"},
        {ProgramSource::media, true, true, "takeMediaPreview"},
        {ProgramSource::live, false, true, "takeMediaThroughSwitcher(cut)"},
    };
    for (const Case& c : cases) {
        FakeDeck deck;
        cueMedia(deck);
        deck.v.programSource = c.program;
        deck.v.programDelayEnabled = c.delayOn;
        deck.v.mediaCueTakesThroughSwitcher = !c.delayOn;
        // DeckCue is shared and the first row clears it, so each row has to set it again.
        DeckCue::shared().delayCued.set(true);
        take(deck);
        EXPECT_EQ(deck.calls, std::vector<std::string>{c.call});
        EXPECT_EQ(DeckCue::shared().delayCued(), c.cuedAfter) << c.call;
    }
}

TEST_F(DeckTakeTest, BackWhileMediaHoldsABuildingDelayCuesIt) {
    FakeDeck deck;
    vazaroFocus(deck);
    deck.v.programDelayEnabled = true;
    deck.v.delayState = ProgramDelayState::hold(HoldReason::waitingForFrames);
    deck.v.delayBuild = DelayBuild{17.7, 30};
    deck.v.programSource = ProgramSource::media;
    deck.v.replay.mode = ProgramMode::replay;
    deck.v.replay.isPlaying = true;
    deck.v.pendingProgramSource = ProgramSource::replay;
    ASSERT_TRUE(backCuesDelay(deck.values()));
    returnToProgram(deck);
    EXPECT_FALSE(deck.v.pendingProgramSource);
    EXPECT_TRUE(DeckCue::shared().delayCued());
    EXPECT_EQ(deckFocus(deck.values()), DeckFocus::program);
    EXPECT_EQ(deck.callsStarting("services."), std::vector<std::string>{"services.pause"});
    ASSERT_EQ(deck.alerts.size(), 1u);
    EXPECT_EQ(deck.alerts[0].title, "Delay cued");
    EXPECT_EQ(deck.alerts[0].detail, "Delay takes Program when it is ready (in 13 s). Media stays on Program until then.");
}

TEST_F(DeckTakeTest, BackWhileTheReplayAirsCuesTheDelayButLeavesTheReplay) {
    FakeDeck deck;
    vazaroFocus(deck);
    deck.v.programDelayEnabled = true;
    deck.v.delayState = ProgramDelayState::hold(HoldReason::waitingForFrames);
    deck.v.delayBuild = DelayBuild{29.5, 30};
    deck.v.programSource = ProgramSource::media;
    // With the replay tile on air, pausing or leaving the replay would show to viewers, so no
    // engine call is made and the sidebar stays on the replay.
    deck.v.replayTileOnAir = true;
    deck.v.replay.isPlaying = true;
    returnToProgram(deck);
    EXPECT_TRUE(DeckCue::shared().delayCued());
    EXPECT_TRUE(deck.v.sidebarIsReplay);
    EXPECT_TRUE(deck.callsStarting("services.").empty());
}

TEST_F(DeckTakeTest, BackOtherwiseLeavesTheReplayRestoringTheFeed) {
    FakeDeck deck;
    deck.v.programDelayEnabled = true;
    deck.v.delayState = ProgramDelayState::hold(HoldReason::waitingForFrames);
    deck.v.programSource = ProgramSource::live;  // not media: nothing to cue
    deck.v.isReviewing = true;
    returnToProgram(deck);
    EXPECT_FALSE(DeckCue::shared().delayCued());
    EXPECT_EQ(deck.calls, std::vector<std::string>{"services.leaveReplay(restoring)"});

    FakeDeck absent;
    absent.servicesPresent = false;
    // The armed take is still cleared, as that is a change to the deck and needs no engine.
    absent.v.pendingProgramSource = ProgramSource::live;
    returnToProgram(absent);
    EXPECT_EQ(absent.calls, std::vector<std::string>{"clearPendingProgramSource"}) << "no engine call without services";
}

// Waiting needs all the conditions at once: the first row has them, and the others each break one.
TEST_F(DeckTakeTest, BackWaitsForRecordingOnlyWithTheDelayOnAndNothingRecorded) {
    struct Case {
        const char* name;
        void (*set)(DeckTakeTest&, FakeDeck&);
        bool waits;
    };
    const Case cases[] = {
        {"delay on, off, live, parked", [](DeckTakeTest&, FakeDeck&) {}, true},
        {"delay setting off", [](DeckTakeTest&, FakeDeck& d) { d.v.programDelayEnabled = false; }, false},
        {"recording", [](DeckTakeTest&, FakeDeck& d) { d.v.delayState = ProgramDelayState::hold(HoldReason::waitingForFrames); },
         false},
        {"media on Program", [](DeckTakeTest&, FakeDeck& d) { d.v.programSource = ProgramSource::media; }, false},
        {"reviewing", [](DeckTakeTest&, FakeDeck& d) { d.v.isReviewing = true; }, false},
        {"archive open", [](DeckTakeTest& t, FakeDeck& d) { t.openArchive(d); }, false},
    };
    for (const Case& c : cases) {
        FakeDeck deck;
        // Set before the row runs, so that the row which turns the delay off has the last word.
        deck.v.programDelayEnabled = true;
        c.set(*this, deck);
        EXPECT_EQ(backWaitsForCapture(deck.values()), c.waits) << c.name;
    }
}

}  // namespace
}  // namespace velmorant::test
