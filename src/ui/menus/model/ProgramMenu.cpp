/*
 * Builds the Program menu as a MenuSpec from a snapshot of model values, with actions that call
 * back into MenuCommands. Titles, help, checks and enabling come from the snapshot; several
 * actions ask MenuCommands again when chosen, because the model may have moved on since the build.
 * Hold, Kill and the emergency cut go through one wrapper that asks the safety rail first and
 * posts its refusal instead of acting. The actions keep a raw pointer to the commands object, so
 * it must outlive the menu.
 */
#include "ui/menus/model/ProgramMenu.h"

#include <cmath>

#include "format/UIFormat.h"
#include "program/ProgramSourceName.h"
#include "ui/kit/model/ShortcutText.h"

namespace velmorant::ProgramMenu {

namespace {
// The enum value is the index, so the array has to stay in ProgramSource order, and a source
// numbered 4 or higher would read past its end.
const std::optional<std::string>& unavailable(const ProgramMenuInputs& in, ProgramSource source) {
    return in.unavailable[size_t(source)];
}

/// The safety guard's refusal, else the action.
std::function<void()> guarded(MenuCommands* c, std::string words, std::function<void()> action) {
    // The rail is asked when the item is chosen, not when the menu is built, so a refusal reflects
    // the state at that moment. Words and action are moved into the closure, which therefore owns
    // them after this function returns.
    return [c, words = std::move(words), action = std::move(action)] {
        if (const MenuRefusal refusal = c->safetyRailRefusal(words))
            return c->actions().postRefusal(refusal->first, refusal->second);
        // Reached only without a refusal, so the operator gets either the message or the action,
        // not both.
        action();
    };
}

}  // namespace

// The current source is tested first: a source that is on Program reports that even if it also has
// a reason for being unavailable.
std::string sourceHelp(const ProgramMenuInputs& in, ProgramSource source) {
    if (source == in.current) return programSourceName(source) + " is on Program.";
    if (const auto& reason = unavailable(in, source)) return *reason;
    return "Put " + programSourceName(source) + " on Program.";
}

// Items appear in the order they are pushed, so moving a block moves it in the menu. Lambdas
// capture the pointer c and not `in`, which may be gone by the time an item is chosen.
MenuSpec derive(const ProgramMenuInputs& in, MenuCommands& commands, std::function<void()> showEditHistory) {
    MenuCommands* const c = &commands;
    MenuSpec menu{"Program", {}};
    auto& items = menu.items;

    const std::string returnKeys = shortcutText("Ctrl+Alt+L");
    // Enabled by delayOn alone. Title and help follow the snapshot's returnToLiveInProgress, while
    // the action reads the flag again and may take the other branch.
    items.push_back(MenuItem::action(
        "program.returnToLive", in.returnToLiveInProgress ? "Stay Delayed" : "Return to Live\u2026", "Ctrl+Alt+L",
        in.returnToLiveInProgress
            ? "Stay Delayed (" + returnKeys + "). Stops the return; Program stays as far behind Live as it is now."
            : "Return to Live\u2026 (" + returnKeys +
                  "). Catch up by speed and pauses, go Live after a break, or go Live now.",
        [c] {
            // Decided again from the model: the return may have ended since the build.
            c->returnToLiveInProgress() ? c->actions().stayDelayed() : c->actions().showReturnToLive();
        },
        in.delayOn));
    const std::string goKeys = shortcutText("Ctrl+Return");
    // Two flags enable the item, delayBuilding and awaitingGo; the help that names the delay needs
    // readyForGo as well. With the first two set and readyForGo false, the item is enabled but
    // keeps the shorter help.
    items.push_back(MenuItem::action(
        "program.goToProgram", "Go To Program", "Ctrl+Return",
        in.delayBuilding && in.awaitingGo && in.readyForGo
            ? "Go To Program (" + goKeys + "). Program plays from " + UIFormat::delay(in.programDelaySeconds) +
                  " behind Live; recording carries on, and you can cut anything Program has not reached."
            : "Go To Program (" + goKeys + "). Available once the delay has recorded, when Program waits for you.",
        [c] { c->actions().goToProgram(); }, in.delayBuilding && in.awaitingGo));
    items.push_back(MenuItem::separator());
    const std::string holdKeys = shortcutText("Ctrl+Shift+H");
    // The same wrapper covers both directions, so resuming is also put to the safety rail, under
    // the word "Hold".
    items.push_back(MenuItem::action("program.hold", in.held ? "Resume Program" : "Hold Program", "Ctrl+Shift+H",
                                     in.held ? "Resume Program (H or " + holdKeys + ")"
                                             : "Hold Program (H or " + holdKeys + "). Freezes what viewers see.",
                                     guarded(c, "Hold", [c] { c->actions().deckToggleHold(); })));
    const std::string emergencyKeys = shortcutText("Ctrl+Shift+X");
    items.push_back(MenuItem::action(
        "program.emergency", in.emergencyActive ? "Clear Emergency" : "Emergency Cut", "Ctrl+Shift+X",
        in.emergencyActive ? "Clear Emergency (" + emergencyKeys + ")"
                           : "Emergency Cut (" + emergencyKeys + "). Viewers see the fallback at once.",
        [c] {
            // Clearing is never refused; the cut waits for the delay.
            if (c->isEmergencyActive()) return c->actions().deckClearEmergency();
            // The wrapper is built and called on the spot, so the rail is asked only after the
            // emergency state has been read and found inactive.
            guarded(c, "Emergency Cut", [c] { c->actions().deckEmergencyCut(); })();
        }));
    const std::string fadeKeys = shortcutText("Ctrl+Shift+B");
    // Calls the toggle directly, without the safety rail. Only the wording depends on the
    // snapshot.
    items.push_back(MenuItem::action(
        "program.fade", in.fadedToBlack ? "Fade Up from Black" : "Fade to Black", "Ctrl+Shift+B",
        in.fadedToBlack ? "Fade Up from Black (" + fadeKeys + ")"
                        : "Fade to Black (" + fadeKeys + "). Program's picture and sound fade out on every output.",
        [c] { c->actions().toggleFadeToBlack(); }));
    const std::string muteKeys = shortcutText("Ctrl+Shift+M");
    // The new value is the opposite of what programMuted() returns at that moment, so a stale
    // title cannot make the item set the state Program already has.
    items.push_back(
        MenuItem::action("program.mute", in.muted ? "Unmute Program Audio" : "Mute Program Audio", "Ctrl+Shift+M",
                         in.muted ? "Unmute Program Audio (" + muteKeys + ")"
                                  : "Mute Program Audio (" + muteKeys + "). Silences Program on every output at once.",
                         [c] { c->setProgramMuted(!c->programMuted()); }));
    std::vector<MenuItem> kills;
    // Position gives the shortcut and amount gives the text. For p = 2 the amount is 10.0, so the
    // row is "10 Seconds" with id program.kill.10 and shortcut Meta+Ctrl+3. Reordering killSeconds
    // therefore reassigns the shortcuts.
    for (size_t p = 0; p < killSeconds.size(); ++p) {
        const double amount = killSeconds[p];
        // Rounded to a whole number for id and title, while the action gets the unrounded amount.
        // Amounts such as 2 and 2.4 would both give "2" and so share an id.
        const std::string whole = std::to_string(std::lround(amount));
        const std::string shortcut = "Meta+Ctrl+" + std::to_string(p + 1);
        kills.push_back(MenuItem::action("program.kill." + whole, whole + " Seconds", shortcut,
                                         "Kill the Last " + whole + " Seconds (" + shortcutText(shortcut) +
                                             "). Viewers never see the last " + whole +
                                             " s of live input. The full recording keeps it.",
                                         guarded(c, "Kill", [c, amount] { c->actions().kill(amount); })));
    }
    items.push_back(MenuItem::submenu("program.killLast", "Kill Last", std::move(kills)));
    // No enabled argument and no guard: the popover opens from here whatever the delay's state in
    // the snapshot.
    items.push_back(
        MenuItem::action("program.setDelay", "Set Delay\u2026", "",
                         "Set Delay\u2026 Opens the Delay popover on the Program Delay, under the delay figure.",
                         [c] { c->openProgramDelayPopover(); }));
    items.push_back(MenuItem::separator());
    // In and Out need only a delay state other than off. Preview Cut and Remove Selection below
    // also need something to work on, so they wait for hasEditSelection.
    items.push_back(MenuItem::action(
        "program.setEditIn", "Set Edit In", "", "Set Edit In (I in Edit mode)", [c] { c->actions().setEditIn(); },
        !in.delayStateOff));
    items.push_back(MenuItem::action(
        "program.setEditOut", "Set Edit Out", "", "Set Edit Out (O in Edit mode)", [c] { c->actions().setEditOut(); },
        !in.delayStateOff));
    items.push_back(MenuItem::action(
        "program.previewCut", "Preview Cut", "", "Preview Cut. Plays the result before you remove anything.",
        [c] { c->actions().previewCut(); }, in.hasEditSelection));
    items.push_back(MenuItem::action(
        "program.removeSelection", "Remove Selection", "",
        "Remove Selection (X or \u232B in Edit mode). The full recording keeps it.", [c] { c->actions().removeSelection(std::nullopt); },
        in.hasEditSelection));
    // Needs both a focused deck window and a callback. The closure holds its own copy of the
    // callback and tests it again, since calling an empty std::function throws.
    items.push_back(MenuItem::action(
        "program.editHistory", "Edit History\u2026", "", "",
        [showEditHistory] {
            if (showEditHistory) showEditHistory();
        },
        in.hasShell && showEditHistory));
    items.push_back(MenuItem::action(
        "program.undoEdit", "Undo Edit", "", "Undo Edit (" + shortcutText("Ctrl+Z") + ")", [c] { c->actions().undoEdit(); },
        in.canUndo));
    items.push_back(MenuItem::action(
        "program.redoEdit", "Redo Edit", "", "Redo Edit (" + shortcutText("Ctrl+Shift+Z") + ")", [c] { c->actions().redoEdit(); },
        in.canRedo));
    items.push_back(MenuItem::separator());

    std::vector<MenuItem> rows;
    for (const ProgramSource source : sources) {
        // The id is made from the source's name, so a change to programSourceName also changes the
        // ids of these rows.
        const std::string id = "program.source." + programSourceName(source);
        // While a cue title is set, the delay's row becomes a plain action without a check mark:
        // choosing it puts the delay on Program, or cancels the cue if one is pending by then. The
        // `continue` keeps the usual row from being added as well.
        if (source == ProgramSource::editedDelay && in.delayCueTitle) {
            rows.push_back(MenuItem::action(
                id, *in.delayCueTitle, "", in.delayCueHelp,
                [c] { c->delayCued() ? c->cancelDelayCue() : c->setProgramSourceManually(ProgramSource::editedDelay); },
                !unavailable(in, source)));
            continue;
        }
        const bool current = source == in.current;
        // The trigger is null because this row acts through its toggle. It is disabled both when
        // its source is already on Program and when a reason stands against it; with current =
        // live, the live row is checked but cannot be chosen.
        MenuItem row = MenuItem::action(id, programSourceName(source), "", sourceHelp(in, source), nullptr,
                                        !current && !unavailable(in, source));
        // Only switching on does anything: a source is left by choosing another one, so an "off"
        // must not change Program.
        row.toggle = [c, source](bool on) {
            if (on) c->setProgramSourceManually(source);
        };
        row.checkable = true;
        row.checked = current;
        rows.push_back(std::move(row));
    }
    items.push_back(MenuItem::submenu("program.source", "Program Source", std::move(rows)));
    items.push_back(MenuItem::separator());
    MenuItem mode = MenuItem::action(
        "program.operatorMode", "Operator Mode", "Ctrl+Shift+O",
        "Operator Mode (" + shortcutText("Ctrl+Shift+O") + "). Hides the inspector, status bar and delay details.",
        nullptr);
    // Unlike the source rows, this toggle passes on both values, because operator mode is a plain
    // on/off setting.
    mode.toggle = [c](bool on) { c->setOperatorMode(on); };
    mode.checkable = true;
    mode.checked = in.operatorMode;
    items.push_back(std::move(mode));
    return menu;
}

}  // namespace velmorant::ProgramMenu
