/*
 * Builds the Deck menu as plain data from a snapshot of inputs and a set of commands. derive()
 * fixes titles, checks and enabled states from the inputs, and gives each item a closure that
 * calls the commands when it is chosen. Some closures carry values copied from the snapshot, such
 * as the recording flag or the frame rate, and stay as they are until the menu is derived again;
 * others ask the commands at the moment of choice. An item that cannot act is either disabled or
 * left enabled with a refusal that tells the operator why.
 */
#include "ui/menus/model/DeckMenu.h"

#include "app/ReplayRules.h"
#include "program/ProgramSourceName.h"
#include "ui/kit/model/ShortcutText.h"

namespace velmorant::DeckMenu {

std::string categoryName(MarkerCategory category) { return ReplayRules::categoryTitle(category); }

// Serves as both the title and the start of the help text of the Back item, so the two cannot
// differ.
std::string backTitle(const DeckMenuInputs& in) {
    // The condition under which Back cues the building delay instead of switching Program.
    if (in.delayBuilding && in.normalSource == ProgramSource::editedDelay && in.programSource == ProgramSource::media)
        return "Cue Delay";
    // Reached as soon as one of the three conditions fails: with the delay building but Program on
    // a source other than media, the title names the normal source.
    return "Back to " + programSourceName(in.normalSource);
}

// Makes one checkable choice per speed, with `choose` copied into each. `idPrefix` is also the
// group name, so another menu using this list needs a prefix of its own; with the same one, both
// would share ids and therefore actions.
std::vector<MenuItem> speedItems(ReplaySpeed current, const std::function<void(ReplaySpeed)>& choose,
                                 const std::string& idPrefix) {
    std::vector<MenuItem> items;
    for (const ReplaySpeed speed : ReplaySpeeds::allCases) {
        // The id ends in the enum's number: the value 2 with the prefix "deck.speed." gives
        // "deck.speed.2". Renaming a title leaves the id alone.
        MenuItem choice = MenuItem::action(idPrefix + std::to_string(int(speed)), title(speed), "", "",
                                           [choose, speed] { choose(speed); });
        choice.checkable = true;
        choice.checked = speed == current;
        choice.group = idPrefix;
        items.push_back(std::move(choice));
    }
    return items;
}

// `in` is read during this call and not kept; what a closure needs from it is copied. `commands`
// is kept by address and must outlive the returned spec and whatever copies its triggers.
MenuSpec derive(const DeckMenuInputs& in, MenuCommands& commands) {
    // A pointer is copied into the closures, which run long after this function has returned.
    MenuCommands* const c = &commands;
    const bool recording = in.hasRecording, delayOn = in.delayOn;
    // The refusal of the items that need a recording; they stay enabled to say why they cannot act.
    const auto nothingRecorded = [c] {
        c->actions().postRefusal("Nothing recorded yet", "Start recording (" + shortcutText("Ctrl+Shift+R") + ") first.");
    };
    // Shared by Switch Mode and Edit, so both give the same reason.
    const auto editNeedsDelay = [c] {
        c->actions().postRefusal("Edit mode needs the program delay",
                       "Turn on Program Delay (the switch in the delay band) to remove mistakes before they air.");
    };
    // Wraps an action so that the item stays enabled and explains itself. The flag is the one
    // copied at build time: if `recording` was false, the item posts the refusal until a newly
    // derived menu replaces its trigger.
    const auto ifRecording = [recording, nothingRecorded](std::function<void()> action) {
        return [recording, nothingRecorded, action = std::move(action)] { recording ? action() : nothingRecorded(); };
    };

    // The title is the key under which the adapter finds the menu and its stored layout; changing
    // it would make a second menu.
    MenuSpec menu{"Deck", {}};
    // Refers into `menu`, so the items are added in place, in the order they appear.
    auto& items = menu.items;
    const std::string back = backTitle(in);
    items.push_back(MenuItem::action(
        "deck.back", back, "Ctrl+L",
        back + " (" + shortcutText("Ctrl+L") + "). Puts " + programSourceName(in.normalSource) + " back on Program.",
        [c] {
            // Asked when the item is chosen, not when the menu is built, since capture may have
            // started in between.
            if (c->backWaitsForCapture())
                c->actions().postRefusal("Delay starts with recording",
                               "Press " + shortcutText("Ctrl+Shift+R") + " to start recording.");
            else
                c->actions().returnToProgram();
        }));
    items.push_back(MenuItem::action("deck.take", "Take Preview to Program", "Ctrl+T",
                                     "Take (T or " + shortcutText("Ctrl+T") + "). Puts what Preview shows on Program.",
                                     [c] {
                                         const auto refusal = c->takeRefusal();
                                         // No value: take. A value with a message: post it. A
                                         // value without one: do nothing, as the take is refused
                                         // silently.
                                         if (!refusal)
                                             c->actions().take();
                                         else if (*refusal)
                                             c->actions().postRefusal((*refusal)->first, (*refusal)->second);
                                     }));
    // These two items exist only while media is cued. Their coming and going changes the list of
    // ids, which makes the adapter refill the menu, whereas the Play or Pause title alone does
    // not.
    if (in.mediaCued) {
        items.push_back(MenuItem::action(
            "deck.previewMediaPlay", in.previewPlaying ? "Pause Preview Media" : "Play Preview Media", "",
            "Play or pause the media in Preview (Space). Silent; viewers never see it until you take it.",
            [c] {
                // Without services the choice is dropped with no message.
                if (c->hasServices()) c->actions().previewMediaTogglePlay();
            },
            !in.cueIsImage));
        items.push_back(MenuItem::action("deck.clearPreview", "Clear Preview", "",
                                         "Clear Preview (Esc). Program is not changed.", [c] {
                                             if (c->hasServices()) c->clearMediaPreview();
                                         }));
    }
    items.push_back(MenuItem::separator());
    const bool replayMode = in.replayMode;
    items.push_back(MenuItem::action("deck.switchMode", "Switch Mode", "Ctrl+Alt+T",
                                     "Switch Mode (Tab or " + shortcutText("Ctrl+Alt+T") +
                                         "). Edit cuts the delay before it airs; Vazaro scrubs the recording.",
                                     [c, delayOn, replayMode, editNeedsDelay] {
                                         // The item stays enabled with the delay off and then
                                         // refuses in either mode, even when the switch would lead
                                         // to replay. With the delay on, replay mode goes to
                                         // program and the other way round.
                                         if (!delayOn) return editNeedsDelay();
                                         c->actions().setDeckFocus(replayMode ? DeckFocus::program : DeckFocus::replay);
                                     }));
    // The closure repeats the test that sets `enabled`, so a trigger run without regard to the
    // enabled state still posts the refusal.
    MenuItem edit = MenuItem::action(
        "deck.mode.edit", "Edit", "", "",
        [c, delayOn, editNeedsDelay] {
            if (!delayOn) return editNeedsDelay();
            c->actions().setDeckFocus(DeckFocus::program);
        },
        delayOn);
    MenuItem vazaro =
        MenuItem::action("deck.mode.vazaro", "Vazaro", "", "", [c] { c->actions().setDeckFocus(DeckFocus::replay); });
    // The shared group makes the two exclusive, and the checks are opposites of one flag, so
    // exactly one is set. All of this has to be done before the items are moved into the list.
    edit.checkable = vazaro.checkable = true;
    edit.group = vazaro.group = "deck.mode";
    edit.checked = !replayMode;
    vazaro.checked = replayMode;
    items.push_back(MenuItem::header("Mode"));
    items.push_back(std::move(edit));
    items.push_back(std::move(vazaro));
    items.push_back(MenuItem::separator());
    // Disabled without the delay, so no refusal is needed here.
    items.push_back(MenuItem::action(
        "deck.editAtProgram", "Edit at Program", "",
        "Edit at Program (E). Puts the playhead at Program to review what has not aired yet.",
        [c] { c->actions().deckEngage(DeckFocus::program); }, delayOn));
    // Enabled even with nothing recorded; ifRecording() then posts the reason in place of the
    // action.
    items.push_back(MenuItem::action("deck.enterVazaro", "Enter Vazaro", "",
                                     "Enter Vazaro (R). Cues the recording at the replay delay.",
                                     ifRecording([c] { c->actions().deckEngage(DeckFocus::replay); })));
    items.push_back(MenuItem::action(
        "deck.delayedLive", "Delayed Live", "Ctrl+D",
        "Delayed Live (D or " + shortcutText("Ctrl+D") + "). Plays the recording continuously at the replay delay.",
        ifRecording([c] { c->actions().deckDelayedLive(); })));
    // Disabled just when the deck is parked and no media is cued, as Preview then has nothing to
    // leave. Parked with media cued gives !(true && false), which is enabled; not parked is
    // enabled either way.
    items.push_back(MenuItem::action(
        "deck.showLiveInput", "Show Live Input", "",
        "Show Live Input (Esc). Preview shows the input; Program is not changed.", [c] { c->actions().deckPark(); },
        !(in.parked && !in.mediaCued)));
    items.push_back(MenuItem::separator());
    // The transport items that pass `recording` as their last argument are disabled without a
    // recording; Step Back and Step Forward go through ifRecording() and stay enabled.
    items.push_back(MenuItem::action(
        "deck.playPause", in.playing ? "Pause" : "Play", "", "Play or Pause (Space)", [c] { c->actions().deckPlayPause(); },
        recording));
    items.push_back(MenuItem::action(
        "deck.shuttleReverse", "Shuttle Reverse", "", "Shuttle Reverse (J)", [c] { c->actions().deckShuttleReverse(); },
        recording));
    items.push_back(MenuItem::action(
        "deck.shuttleForward", "Shuttle Forward", "", "Shuttle Forward (L)", [c] { c->actions().deckShuttleForward(); },
        recording));
    items.push_back(MenuItem::action("deck.stepBack", "Step Back", "Ctrl+Left",
                                     "Step Back one frame (← or " + shortcutText("Ctrl+Left") + ")",
                                     ifRecording([c] { c->actions().deckStep(-1); })));
    items.push_back(MenuItem::action("deck.stepForward", "Step Forward", "Ctrl+Right",
                                     "Step Forward one frame (→ or " + shortcutText("Ctrl+Right") + ")",
                                     ifRecording([c] { c->actions().deckStep(1); })));
    // deckStep() counts frames, so one second is the frame rate: at 50 frames per second Back 1
    // Second steps by -50. The number is copied into the closures and renewed when the menu is
    // derived again.
    const int64_t fps = in.framesPerSecond;
    items.push_back(MenuItem::action(
        "deck.back1", "Back 1 Second", "", "Back 1 Second (" + shortcutText("Shift+Left") + ")",
        [c, fps] { c->actions().deckStep(-fps); }, recording));
    items.push_back(MenuItem::action(
        "deck.forward1", "Forward 1 Second", "", "Forward 1 Second (" + shortcutText("Shift+Right") + ")",
        [c, fps] { c->actions().deckStep(fps); }, recording));
    // deckNudge() is given seconds, not frames, so the frame rate plays no part here.
    items.push_back(MenuItem::action(
        "deck.back10", "Back 10 Seconds", "", "Back 10 Seconds ([)", [c] { c->actions().deckNudge(-10.0); }, recording));
    items.push_back(MenuItem::action(
        "deck.forward10", "Forward 10 Seconds", "", "Forward 10 Seconds (])", [c] { c->actions().deckNudge(10.0); }, recording));
    // One id serves both modes, so title and help change on the same action without a refill. The
    // closure is the same in both.
    items.push_back(MenuItem::action(
        "deck.goTo", replayMode ? "Cue Vazaro" : "Go to Program", "",
        replayMode ? "Cue Vazaro (G). Back to the replay delay." : "Go to Program (G). Puts the playhead at Program.",
        [c] { c->actions().deckGoTo(); }, recording));
    // Needs a recording, replay mode and both marks: with In set and Out missing, both items below
    // are disabled.
    const bool inOut = recording && replayMode && in.hasInPoint && in.hasOutPoint;
    items.push_back(MenuItem::action(
        "deck.playInToOut", "Play In to Out", "",
        "Play In to Out. Plays the replay between its In and Out marks, then stops.", [c] { c->actions().playInToOut(false); },
        inOut));
    // Differs from Play In to Out in the flag: true repeats, false stops at the Out mark.
    items.push_back(MenuItem::action(
        "deck.loopInToOut", "Loop In to Out", "",
        "Loop In to Out. Plays the replay between its In and Out marks, round and round until you pause.",
        [c] { c->actions().playInToOut(true); }, inOut));
    MenuItem speed = MenuItem::submenu("deck.speed", "Speed",
                                       speedItems(
                                           in.speed, [c](ReplaySpeed s) { c->actions().deckSetSpeed(s); }, "deck.speed."));
    // Disables the submenu as a whole; the choices inside are not changed here.
    speed.enabled = recording;
    items.push_back(std::move(speed));

    items.push_back(MenuItem::separator());
    items.push_back(MenuItem::header("Markers"));
    // The help follows the switcher: when it can switch, the plain number keys pick inputs, so the
    // categories are shown with Alt. `std::nullopt` adds a marker without a category.
    items.push_back(MenuItem::action(
        "deck.addMarker", "Add Marker", "Ctrl+M",
        in.switcherCanSwitch ? "Add Marker (M or " + shortcutText("Ctrl+M") + "). " + shortcutText("Alt+1") + "–" +
                                   shortcutText("Alt+6") + " add a category (1–8 pick switcher inputs)."
                             : "Add Marker (M or " + shortcutText("Ctrl+M") + "). 1–6 add a category.",
        [c] { c->actions().addMarker(std::nullopt); }));
    // Ids come from toString(), not from the shown name, so a reworded category keeps its action.
    // The category is captured by value, because the loop variable changes.
    for (const MarkerCategory category : MarkerCategories::allCases)
        items.push_back(MenuItem::action("deck.addMarker." + std::string(toString(category)),
                                         "Add " + categoryName(category), "", "",
                                         [c, category] { c->actions().addMarker(category); }));
    // Builds the closure for one direction: -1 for the previous marker, 1 for the next.
    const auto jumpMarker = [c](int direction) {
        return [c, direction] {
            // Asked at the moment of choice, so a marker added after the menu was built is found.
            // The items stay enabled and post the reason when there is none.
            if (!c->hasMarkers()) return c->actions().postRefusal("No markers yet", "Press M to add one.");
            c->actions().jumpToMarker(direction);
        };
    };
    items.push_back(MenuItem::action("deck.previousMarker", "Previous Marker", "Ctrl+Up",
                                     "Previous Marker (↑ or " + shortcutText("Ctrl+Up") + ")", jumpMarker(-1)));
    items.push_back(MenuItem::action("deck.nextMarker", "Next Marker", "Ctrl+Down",
                                     "Next Marker (↓ or " + shortcutText("Ctrl+Down") + ")", jumpMarker(1)));
    items.push_back(MenuItem::action(
        "deck.markProblem", "Mark Problem at Live", "",
        "Mark Problem at Live (P). Marks what you just heard on the live input, a second back, so you can "
        "find it and cut it before it airs.",
        [c] { c->actions().markProblem(); }));
    // Has no hasMarkers() test, unlike the marker jumps: signal gaps and sound at full level are
    // targets too, so a jump may succeed without a marker.
    items.push_back(MenuItem::action(
        "deck.previousProblem", "Previous Problem", "Ctrl+Alt+Up",
        "Previous Problem (" + shortcutText("Shift+N") + " or " + shortcutText("Ctrl+Alt+Up") +
            "). The playhead goes 2 s before the previous Problem marker, signal gap or sound at full level.",
        [c] { c->actions().jumpToProblem(-1); }));
    items.push_back(MenuItem::action(
        "deck.nextProblem", "Next Problem", "Ctrl+Alt+Down",
        "Next Problem (N or " + shortcutText("Ctrl+Alt+Down") +
            "). The playhead goes 2 s before the next Problem marker, signal gap or sound at full level; "
            "Program never moves.",
        [c] { c->actions().jumpToProblem(1); }));
    items.push_back(MenuItem::separator());
    items.push_back(MenuItem::header("In and Out"));
    // Set In and Set Out make no test of their own; the call goes straight to the actions,
    // whatever the mode or recording state.
    items.push_back(MenuItem::action("deck.setIn", "Set In", "Ctrl+Alt+I",
                                     "Set In (I; " + shortcutText("Ctrl+Alt+I") + " from anywhere)",
                                     [c] { c->actions().deckSetIn(); }));
    items.push_back(MenuItem::action("deck.setOut", "Set Out", "Ctrl+Alt+O",
                                     "Set Out (O; " + shortcutText("Ctrl+Alt+O") + " from anywhere)",
                                     [c] { c->actions().deckSetOut(); }));
    items.push_back(MenuItem::action("deck.saveClip", "Save Clip", "Ctrl+S",
                                     "Save Clip (S or " + shortcutText("Ctrl+S") + ")", [c, nothingRecorded] {
                                         // Read again when chosen: the recording may have started since the menu was
                                         // built.
                                         c->hasRecording() ? c->actions().deckSaveClip() : nothingRecorded();
                                     }));
    return menu;
}

}  // namespace velmorant::DeckMenu
