/*
 * Checks the Program menu as plain data: a test fills in a ProgramMenuInputs, derives a MenuSpec
 * from it, then reads titles, help, checks and enabling off the items. Choosing an item runs its
 * action against a RecordingCommands, which logs the resulting calls as text to compare. State
 * comes from two places. The inputs are a snapshot that fixes how the menu looks, while fields set
 * on the commands object are consulted when an item is chosen, so a menu derived earlier can still
 * act on newer state.
 */
#include <gtest/gtest.h>

#include "RecordingCommands.h"
#include "ui/menus/model/ProgramMenu.h"

namespace velmorant {
namespace {

using test::RecordingCommands;
using test::titles;
using Calls = std::vector<std::string>;

// Starting point for the tests: the delay is on and running, the edited delay is on Program and a
// deck window has focus. Tests change fields of the returned copy, so a different value here
// shifts the expectations of several of them.
ProgramMenuInputs delayedProgram() {
    ProgramMenuInputs in;
    in.delayOn = true;
    in.delayStateOff = false;
    in.current = ProgramSource::editedDelay;
    in.hasShell = true;
    return in;
}

// Supplies the edit history action, which is passed as a callback rather than through the commands
// object, and logs it to the same list. The lambda holds a reference to commands, so that object
// has to outlive the menu.
MenuSpec derived(const ProgramMenuInputs& in, RecordingCommands& commands) {
    return ProgramMenu::derive(in, commands, [&commands] { commands.calls.push_back("showEditHistory"); });
}

TEST(ProgramMenu, ListsItsEntriesInOrder) {
    RecordingCommands commands;
    // Compares the whole list, so an added, removed or moved entry fails here. In the text form
    // made by titles, a separator reads as a dash and a submenu has a leading "> ".
    EXPECT_EQ(titles(derived(delayedProgram(), commands).items),
              (std::vector<std::string>{"Return to Live\u2026", "Go To Program", "—", "Hold Program", "Emergency Cut",
                                        "Fade to Black", "Mute Program Audio", "> Kill Last", "Set Delay\u2026", "—",
                                        "Set Edit In", "Set Edit Out", "Preview Cut", "Remove Selection",
                                        "Edit History\u2026", "Undo Edit", "Redo Edit", "—", "> Program Source", "—",
                                        "Operator Mode"}));
}

TEST(ProgramMenu, HoldReadsResumeOnlyWhileHeldAndSafetyRefusalsGoFirst) {
    RecordingCommands commands;
    ProgramMenuInputs in = delayedProgram();
    in.held = true;
    MenuSpec menu = derived(in, commands);
    EXPECT_EQ(findItem(menu, "program.hold")->title, "Resume Program");
    EXPECT_EQ(findItem(menu, "program.hold")->help, "Resume Program (H or Ctrl+Shift+H)");
    // choose returns the calls made by that one choice, so equality also shows that nothing else
    // was called.
    EXPECT_EQ(commands.choose(findItem(menu, "program.hold")), Calls{"deckToggleHold"});
    in.held = false;
    // Title and help come from the inputs, so the menu is derived again after held changes; the
    // old spec would keep saying Resume Program.
    menu = derived(in, commands);
    EXPECT_EQ(findItem(menu, "program.hold")->title, "Hold Program");

    // The guard's words reach the refusal: "Hold waits for recording", "Kill waits for recording"…
    commands.safety = MenuRefusal({"", "Start recording (Ctrl+Shift+R) to use Hold, Kill and Emergency."});
    // The refusal set above has an empty title, so the item supplies its own, as in "Kill waits
    // for recording", and the guard's second text follows after the slash.
    const std::string detail = " / Start recording (Ctrl+Shift+R) to use Hold, Kill and Emergency.)";
    EXPECT_EQ(commands.choose(findItem(menu, "program.hold")), Calls{"refuse(Hold waits for recording" + detail});
    EXPECT_EQ(commands.choose(findItem(menu, "program.emergency")), Calls{"refuse(Emergency Cut waits for recording" + detail});
    // findItem also reaches into submenus: this item is a child of program.killLast.
    EXPECT_EQ(commands.choose(findItem(menu, "program.kill.10")), Calls{"refuse(Kill waits for recording" + detail});
    // Clearing an emergency is never refused, even by a menu built before it began.
    commands.emergency = true;
    // The safety refusal is still set at this point, which is what shows that clearing goes ahead
    // of it.
    EXPECT_EQ(commands.choose(findItem(menu, "program.emergency")), Calls{"deckClearEmergency"});
}

TEST(ProgramMenu, KillLastOffersFourAmountsOnMetaCtrlDigits) {
    RecordingCommands commands;
    const MenuSpec menu = derived(delayedProgram(), commands);
    const MenuItem* kill = findItem(menu, "program.killLast");
    ASSERT_TRUE(kill);
    EXPECT_EQ(titles(kill->children), (std::vector<std::string>{"2 Seconds", "5 Seconds", "10 Seconds", "15 Seconds"}));
    std::vector<std::string> shortcuts, calls;
    for (const MenuItem& item : kill->children) {
        shortcuts.push_back(item.shortcut);
        EXPECT_TRUE(item.enabled);
        // Gathers the calls across the children so that amounts and order are checked in one
        // comparison.
        for (const std::string& call : commands.choose(&item)) calls.push_back(call);
    }
    EXPECT_EQ(shortcuts, (std::vector<std::string>{"Meta+Ctrl+1", "Meta+Ctrl+2", "Meta+Ctrl+3", "Meta+Ctrl+4"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"kill(2)", "kill(5)", "kill(10)", "kill(15)"}));
    // The amount goes into the help twice, as "2 Seconds" and as "2 s", next to the item's
    // shortcut.
    EXPECT_EQ(kill->children[0].help,
              "Kill the Last 2 Seconds (Meta+Ctrl+1). Viewers never see the last 2 s of live input. The full recording "
              "keeps it.");
}

TEST(ProgramMenu, EnablingFollowsTheDelayTheEditAndTheFocusedWindow) {
    // A row changes the baseline, names an item and gives the enabling expected of it. An empty
    // change tests the baseline itself.
    struct Case {
        std::string name;
        std::function<void(ProgramMenuInputs&)> change;
        std::string id;
        bool enabled;
    };
    // Go To Program needs delayBuilding and awaitingGo together, hence a row for either flag alone
    // and one for both. Edit In and Edit Out depend on delayStateOff, which is separate from
    // delayOn: the rows that disable them leave delayOn true.
    const std::vector<Case> cases{
        {"delay off", [](auto& in) { in.delayOn = false; }, "program.returnToLive", false},
        {"delay on", [](auto&) {}, "program.returnToLive", true},
        {"not building", [](auto& in) { in.awaitingGo = true; }, "program.goToProgram", false},
        {"building, not awaiting", [](auto& in) { in.delayBuilding = true; }, "program.goToProgram", false},
        {"building and awaiting", [](auto& in) { in.delayBuilding = in.awaitingGo = true; }, "program.goToProgram", true},
        {"delay state off", [](auto& in) { in.delayStateOff = true; }, "program.setEditIn", false},
        {"delay state off", [](auto& in) { in.delayStateOff = true; }, "program.setEditOut", false},
        {"delay running", [](auto&) {}, "program.setEditOut", true},
        {"no selection", [](auto&) {}, "program.previewCut", false},
        {"selection", [](auto& in) { in.hasEditSelection = true; }, "program.removeSelection", true},
        {"no deck window focused", [](auto& in) { in.hasShell = false; }, "program.editHistory", false},
        {"deck window focused", [](auto&) {}, "program.editHistory", true},
        {"nothing to undo", [](auto&) {}, "program.undoEdit", false},
        {"can redo", [](auto& in) { in.canRedo = true; }, "program.redoEdit", true},
    };
    for (const Case& c : cases) {
        RecordingCommands commands;
        // Built anew for the row, so a change made by one row can't reach the next.
        ProgramMenuInputs in = delayedProgram();
        c.change(in);
        const MenuSpec menu = derived(in, commands);
        const MenuItem* item = findItem(menu, c.id);
        // A missing id ends the whole test rather than this row, because the next line reads
        // through the pointer.
        ASSERT_TRUE(item) << c.id;
        EXPECT_EQ(item->enabled, c.enabled) << c.name << ": " << c.id;
    }
}

TEST(ProgramMenu, TitlesAndHelpFollowTheModel) {
    RecordingCommands commands;
    ProgramMenuInputs in = delayedProgram();
    MenuSpec menu = derived(in, commands);
    EXPECT_EQ(findItem(menu, "program.goToProgram")->help,
              "Go To Program (Ctrl+Return). Available once the delay has recorded, when Program waits for you.");
    EXPECT_EQ(commands.choose(findItem(menu, "program.returnToLive")), Calls{"showReturnToLive"});
    commands.returning = true;
    // The same menu, derived while no return was in progress, now stops one: the choice goes by
    // commands.returning, not by the title.
    EXPECT_EQ(commands.choose(findItem(menu, "program.returnToLive")), Calls{"stayDelayed"});
    commands.muted = true;
    EXPECT_EQ(commands.choose(findItem(menu, "program.mute")), Calls{"setProgramMuted(false)"});
    // The item passes the opposite of its derived check: unchecked gives true here, and the menu
    // derived below with operatorMode on gives false.
    EXPECT_EQ(commands.choose(findItem(menu, "program.operatorMode")), Calls{"setOperatorMode(true)"});
    EXPECT_EQ(commands.choose(findItem(menu, "program.editHistory")), Calls{"showEditHistory"});

    // Turns on the second face of the two-state items at once, so a single derivation has to show
    // them side by side.
    in.returnToLiveInProgress = in.emergencyActive = in.fadedToBlack = in.muted = in.operatorMode = true;
    in.delayBuilding = in.awaitingGo = in.readyForGo = true;
    in.programDelaySeconds = 45;
    menu = derived(in, commands);
    EXPECT_EQ(findItem(menu, "program.returnToLive")->title, "Stay Delayed");
    EXPECT_EQ(findItem(menu, "program.returnToLive")->help,
              "Stay Delayed (Ctrl+Alt+L). Stops the return; Program stays as far behind Live as it is now.");
    EXPECT_EQ(findItem(menu, "program.emergency")->title, "Clear Emergency");
    EXPECT_EQ(findItem(menu, "program.fade")->title, "Fade Up from Black");
    EXPECT_EQ(findItem(menu, "program.mute")->title, "Unmute Program Audio");
    EXPECT_TRUE(findItem(menu, "program.operatorMode")->checked);
    EXPECT_EQ(commands.choose(findItem(menu, "program.operatorMode")), Calls{"setOperatorMode(false)"});
    const std::string go = findItem(menu, "program.goToProgram")->help;
    // rfind with position 0 tests for a prefix. The wording of the duration that follows is left
    // open; the text on both sides of it is fixed.
    EXPECT_EQ(go.rfind("Go To Program (Ctrl+Return). Program plays from ", 0), 0u) << go;
    EXPECT_NE(go.find(" behind Live; recording carries on"), std::string::npos) << go;
}

TEST(ProgramMenu, SourceSubmenuChecksTheSourceOnProgramAndGivesReasons) {
    RecordingCommands commands;
    ProgramMenuInputs in = delayedProgram();
    // The reasons are indexed by the numeric value of ProgramSource, not by menu position. This
    // one turns up on the third row, titled Vazaro.
    in.unavailable[size_t(ProgramSource::replay)] = "Nothing recorded yet.";
    const MenuSpec menu = derived(in, commands);
    const MenuItem* sources = findItem(menu, "program.source");
    ASSERT_TRUE(sources);
    // Fatal on a mismatch, since the children are taken by position below.
    ASSERT_EQ(titles(sources->children), (std::vector<std::string>{"Delay", "Input", "Vazaro", "Media"}));
    const MenuItem &delay = sources->children[0], &input = sources->children[1], &vazaro = sources->children[2];
    EXPECT_TRUE(delay.checked);
    // The source already on Program is checked and can't be chosen again; its help says why.
    EXPECT_FALSE(delay.enabled);
    EXPECT_EQ(delay.help, "Delay is on Program.");
    EXPECT_FALSE(vazaro.enabled);
    EXPECT_EQ(vazaro.help, "Nothing recorded yet.");
    EXPECT_TRUE(input.enabled);
    EXPECT_FALSE(input.checked);
    EXPECT_EQ(input.help, "Put Input on Program.");
    // The expected number comes from the enum, so reordering ProgramSource doesn't break the
    // comparison.
    EXPECT_EQ(commands.choose(&input), Calls{"setProgramSource(" + std::to_string(int(ProgramSource::live)) + ")"});
}

TEST(ProgramMenu, DelayRowCuesOrCancelsWhileTheDelayBuilds) {
    RecordingCommands commands;
    ProgramMenuInputs in = delayedProgram();
    // With another source on Program the delay row isn't the current one, and the cue title and
    // help take the place of its usual text.
    in.current = ProgramSource::live;
    in.delayCueTitle = "Cue Delay \u00B7 in 12 s";
    in.delayCueHelp = "Cues the delay.";
    const MenuSpec cueMenu = derived(in, commands);
    const MenuItem* row = &findItem(cueMenu, "program.source")->children[0];
    EXPECT_EQ(row->title, "Cue Delay \u00B7 in 12 s");
    EXPECT_FALSE(row->checkable);
    EXPECT_TRUE(row->enabled);
    EXPECT_EQ(row->help, "Cues the delay.");
    EXPECT_EQ(commands.choose(row), Calls{"setProgramSource(" + std::to_string(int(ProgramSource::editedDelay)) + ")"});
    // Whether to cue or cancel is decided at choice time: the row derived as Cue Delay cancels
    // once commands.cued is set.
    commands.cued = true;
    EXPECT_EQ(commands.choose(row), Calls{"cancelDelayCue"});
    // The cue title is still set, so this shows that a reason in unavailable disables the row even
    // when a cue is on offer.
    in.unavailable[size_t(ProgramSource::editedDelay)] = "The delay is off.";
    const MenuSpec unavailable = derived(in, commands);
    EXPECT_FALSE(findItem(unavailable, "program.source")->children[0].enabled);
}

}  // namespace
}  // namespace velmorant
