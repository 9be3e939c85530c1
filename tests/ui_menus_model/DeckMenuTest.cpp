#include <gtest/gtest.h>

#include "RecordingCommands.h"
#include "ui/menus/model/DeckMenu.h"

namespace velmorant {
namespace {

using test::RecordingCommands;
using test::titles;
using Calls = std::vector<std::string>;

const std::string nothingRecorded = "refuse(Nothing recorded yet / Start recording (Ctrl+Shift+R) first.)";

DeckMenuInputs recordingDeck() {
    DeckMenuInputs in;
    in.hasRecording = true;
    in.delayOn = true;
    in.normalSource = ProgramSource::editedDelay;
    return in;
}

TEST(DeckMenu, ListsItsEntriesInOrderWithTheMediaItemsOnlyWhileMediaIsCued) {
    RecordingCommands commands;
    DeckMenuInputs in = recordingDeck();
    const std::vector<std::string> expected{
        "Back to Delay", "Take Preview to Program", "—", "Switch Mode", "# Mode", "Edit", "Vazaro", "—", "Edit at Program",
        "Enter Vazaro", "Delayed Live", "Show Live Input", "—", "Play", "Shuttle Reverse", "Shuttle Forward", "Step Back",
        "Step Forward", "Back 1 Second", "Forward 1 Second", "Back 10 Seconds", "Forward 10 Seconds", "Go to Program",
        "Play In to Out", "Loop In to Out", "> Speed", "—", "# Markers", "Add Marker", "Add Goal", "Add Big Moment",
        "Add Shot", "Add Foul", "Add Interview", "Add Misc", "Add Problem", "Previous Marker", "Next Marker",
        "Mark Problem at Live", "Previous Problem", "Next Problem", "—", "# In and Out", "Set In", "Set Out", "Save Clip"};
    EXPECT_EQ(titles(DeckMenu::derive(in, commands).items), expected);

    in.mediaCued = true;
    const auto withCue = titles(DeckMenu::derive(in, commands).items);
    ASSERT_GE(withCue.size(), 4u);
    EXPECT_EQ(withCue[2], "Play Preview Media");
    EXPECT_EQ(withCue[3], "Clear Preview");
    EXPECT_EQ(withCue.size(), expected.size() + 2);
}

TEST(DeckMenu, PreviewMediaItemFollowsThePlayerAndIsDisabledForAStill) {
    struct Case {
        bool image, playing;
        std::string title;
        bool enabled;
    };
    for (const Case& c : std::vector<Case>{{false, false, "Play Preview Media", true},
                                           {false, true, "Pause Preview Media", true},
                                           {true, false, "Play Preview Media", false}}) {
        RecordingCommands commands;
        DeckMenuInputs in = recordingDeck();
        in.mediaCued = true;
        in.cueIsImage = c.image;
        in.previewPlaying = c.playing;
        const MenuSpec menu = DeckMenu::derive(in, commands);
        const MenuItem* play = findItem(menu, "deck.previewMediaPlay");
        ASSERT_TRUE(play);
        EXPECT_EQ(play->title, c.title);
        EXPECT_EQ(play->enabled, c.enabled);
        EXPECT_EQ(commands.choose(play), Calls{"previewMediaTogglePlay"});
        commands.services = false;
        EXPECT_EQ(commands.choose(play), Calls{}) << "no engine service: nothing happens";
        EXPECT_EQ(commands.choose(findItem(menu, "deck.clearPreview")), Calls{});
    }
}

TEST(DeckMenu, BackTitleNamesTheNormalSourceOrCuesTheBuildingDelay) {
    struct Case {
        bool building;
        ProgramSource normal, program;
        std::string title;
    };
    for (const Case& c : std::vector<Case>{
             {true, ProgramSource::editedDelay, ProgramSource::media, "Cue Delay"},
             {false, ProgramSource::editedDelay, ProgramSource::media, "Back to Delay"},
             {true, ProgramSource::editedDelay, ProgramSource::live, "Back to Delay"},
             {true, ProgramSource::live, ProgramSource::media, "Back to Input"},
             {false, ProgramSource::replay, ProgramSource::live, "Back to Vazaro"},
             {false, ProgramSource::media, ProgramSource::live, "Back to Media"},
         }) {
        DeckMenuInputs in = recordingDeck();
        in.delayBuilding = c.building;
        in.normalSource = c.normal;
        in.programSource = c.program;
        EXPECT_EQ(DeckMenu::backTitle(in), c.title);
    }
    DeckMenuInputs cue = recordingDeck();
    cue.delayBuilding = true;
    cue.programSource = ProgramSource::media;
    RecordingCommands commands;
    const MenuSpec menu = DeckMenu::derive(cue, commands);
    const MenuItem* back = findItem(menu, "deck.back");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->help, "Cue Delay (Ctrl+L). Puts Delay back on Program.");
    EXPECT_EQ(back->shortcut, "Ctrl+L");
    EXPECT_EQ(commands.choose(back), Calls{"returnToProgram"});
    commands.waitsForCapture = true;
    EXPECT_EQ(commands.choose(back),
              Calls{"refuse(Delay starts with recording / Press Ctrl+Shift+R to start recording.)"});
}

TEST(DeckMenu, TakeActsOrPostsItsRefusalOrStaysSilent) {
    RecordingCommands commands;
    const MenuSpec menu = DeckMenu::derive(recordingDeck(), commands);
    const MenuItem* take = findItem(menu, "deck.take");
    EXPECT_EQ(commands.choose(take), Calls{"take"});
    commands.take_ = MenuRefusal(std::nullopt);
    EXPECT_EQ(commands.choose(take), Calls{});
    commands.take_ = MenuRefusal({"No source", "Pick one."});
    EXPECT_EQ(commands.choose(take), Calls{"refuse(No source / Pick one.)"});
}

TEST(DeckMenu, WithoutARecordingTheTransportIsDisabledAndTheEntriesSayWhy) {
    RecordingCommands commands;
    DeckMenuInputs in = recordingDeck();
    in.hasRecording = false;
    in.replayMode = true;
    in.hasInPoint = in.hasOutPoint = true;
    const MenuSpec menu = DeckMenu::derive(in, commands);
    for (const char* id : {"deck.playPause", "deck.shuttleReverse", "deck.shuttleForward", "deck.back1", "deck.forward1",
                           "deck.back10", "deck.forward10", "deck.goTo", "deck.playInToOut", "deck.loopInToOut", "deck.speed"}) {
        ASSERT_TRUE(findItem(menu, id)) << id;
        EXPECT_FALSE(findItem(menu, id)->enabled) << id;
    }
    EXPECT_EQ(findItem(menu, "deck.goTo")->title, "Cue Vazaro");
    for (const char* id : {"deck.enterVazaro", "deck.delayedLive", "deck.stepBack", "deck.stepForward", "deck.saveClip"}) {
        ASSERT_TRUE(findItem(menu, id)) << id;
        EXPECT_TRUE(findItem(menu, id)->enabled) << id;
        EXPECT_EQ(commands.choose(findItem(menu, id)), Calls{nothingRecorded}) << id;
    }
    // Save Clip asks again when chosen: the recording may have started since the build.
    commands.recording = true;
    EXPECT_EQ(commands.choose(findItem(menu, "deck.saveClip")), Calls{"deckSaveClip"});

    const MenuSpec recorded = DeckMenu::derive(recordingDeck(), commands);
    EXPECT_EQ(commands.choose(findItem(recorded, "deck.stepBack")), Calls{"deckStep(-1)"});
    EXPECT_EQ(commands.choose(findItem(recorded, "deck.forward1")), Calls{"deckStep(30)"});
    EXPECT_EQ(commands.choose(findItem(recorded, "deck.back10")), Calls{"deckNudge(-10)"});
    EXPECT_EQ(commands.choose(findItem(recorded, "deck.enterVazaro")), Calls{"deckEngage(replay)"});
    EXPECT_FALSE(findItem(recorded, "deck.playInToOut")->enabled) << "Edit mode";
}

TEST(DeckMenu, WithTheDelayOffEditModeIsRefusedInBothModes) {
    const std::string refusal =
        "refuse(Edit mode needs the program delay / Turn on Program Delay (the switch in the delay band) to remove "
        "mistakes before they air.)";
    for (const bool replayMode : {false, true}) {
        RecordingCommands commands;
        DeckMenuInputs in = recordingDeck();
        in.delayOn = false;
        in.replayMode = replayMode;
        const MenuSpec menu = DeckMenu::derive(in, commands);
        EXPECT_EQ(commands.choose(findItem(menu, "deck.switchMode")), Calls{refusal});
        EXPECT_FALSE(findItem(menu, "deck.mode.edit")->enabled);
        EXPECT_EQ(commands.choose(findItem(menu, "deck.mode.edit")), Calls{refusal});
        EXPECT_EQ(commands.choose(findItem(menu, "deck.mode.vazaro")), Calls{"setDeckFocus(replay)"});
        EXPECT_FALSE(findItem(menu, "deck.editAtProgram")->enabled);
    }
    RecordingCommands commands;
    DeckMenuInputs in = recordingDeck();
    in.replayMode = true;
    const MenuSpec menu = DeckMenu::derive(in, commands);
    EXPECT_EQ(commands.choose(findItem(menu, "deck.switchMode")), Calls{"setDeckFocus(program)"});
    EXPECT_TRUE(findItem(menu, "deck.mode.vazaro")->checked);
    EXPECT_FALSE(findItem(menu, "deck.mode.edit")->checked);
}

TEST(DeckMenu, SpeedSubmenuListsTheTenSpeedsAndChecksTheDeckSpeed) {
    RecordingCommands commands;
    DeckMenuInputs in = recordingDeck();
    in.speed = ReplaySpeed::half;
    const MenuSpec menu = DeckMenu::derive(in, commands);
    const MenuItem* speed = findItem(menu, "deck.speed");
    ASSERT_TRUE(speed);
    EXPECT_EQ(titles(speed->children),
              (std::vector<std::string>{"\u22124\u00D7", "\u22122\u00D7", "\u22121\u00D7", "\u22120.5\u00D7", "0.25\u00D7",
                                        "0.5\u00D7", "1\u00D7", "2\u00D7", "4\u00D7", "8\u00D7"}));
    std::vector<std::string> checked;
    for (const MenuItem& item : speed->children)
        if (item.checked) checked.push_back(item.title);
    EXPECT_EQ(checked, std::vector<std::string>{"0.5\u00D7"});
    EXPECT_EQ(commands.choose(&speed->children.back()), Calls{"deckSetSpeed(8\u00D7)"});
}

TEST(DeckMenu, MarkerJumpsNeedMarkersAndHelpNamesTheSwitcherKeys) {
    RecordingCommands commands;
    DeckMenuInputs in = recordingDeck();
    MenuSpec menu = DeckMenu::derive(in, commands);
    EXPECT_EQ(commands.choose(findItem(menu, "deck.nextMarker")), Calls{"refuse(No markers yet / Press M to add one.)"});
    commands.markers = true;
    EXPECT_EQ(commands.choose(findItem(menu, "deck.previousMarker")), Calls{"jumpToMarker(-1)"});
    EXPECT_EQ(commands.choose(findItem(menu, "deck.addMarker.bigMoment")), Calls{"addMarker bigMoment"});
    EXPECT_EQ(findItem(menu, "deck.addMarker")->help, "Add Marker (M or Ctrl+M). 1–6 add a category.");
    in.switcherCanSwitch = true;
    menu = DeckMenu::derive(in, commands);
    EXPECT_EQ(findItem(menu, "deck.addMarker")->help,
              "Add Marker (M or Ctrl+M). Alt+1–Alt+6 add a category (1–8 pick switcher inputs).");
    EXPECT_EQ(findItem(menu, "deck.previousProblem")->help,
              "Previous Problem (Shift+N or Ctrl+Alt+Up). The playhead goes 2 s before the previous Problem marker, "
              "signal gap or sound at full level.");
}

TEST(DeckMenu, ShowLiveInputIsDisabledOnlyWhenParkedWithNothingCued) {
    struct Case {
        bool parked, cued, enabled;
    };
    for (const Case& c : std::vector<Case>{{false, false, true}, {true, false, false}, {true, true, true}}) {
        RecordingCommands commands;
        DeckMenuInputs in = recordingDeck();
        in.parked = c.parked;
        in.mediaCued = c.cued;
        const MenuSpec menu = DeckMenu::derive(in, commands);
        EXPECT_EQ(findItem(menu, "deck.showLiveInput")->enabled, c.enabled);
    }
}

}  // namespace
}  // namespace velmorant
