/*
 * Decides for each key press whether the deck acts on it, the focused text gets it or it passes
 * on. keyDown looks at the focus and the active window, deckPath adds the rules of the deck
 * window, handle leaves keys to focused controls, lists and the media grid and swallows repeats,
 * and dispatch runs the action. The two inner steps return true for a consumed key, even one that
 * was refused or did nothing. Only keyDown tests deck_ for null; the later steps rely on it.
 */
#include "control/DeckKeyboard.h"

#include <cwctype>

#include "control/DeckSpeech.h"
#include "control/DeckState.h"
#include "control/DeckTake.h"
#include "control/DeckTransport.h"

namespace velmorant {

namespace {

// Held down, these keep acting; every other deck key acts once per press.
bool repeats(KeyPosition position) { return isArrow(position); }

// The deck's keys by position: a repeat of one of them is swallowed without an action.
bool claimedPosition(KeyPosition position) {
    switch (position) {
    case KeyPosition::returnKey: case KeyPosition::keypadEnter: case KeyPosition::escape: case KeyPosition::tab:
    case KeyPosition::space: case KeyPosition::backspace: case KeyPosition::forwardDelete: case KeyPosition::digit0:
        return true;
    default:
        // Digits 1 to 8 count by position, whatever character they type.
        return digitNumber(position).has_value();
    }
}

// The refusal of a removal in Edit mode with nothing selected (Delete and X).
constexpr std::string_view noSelectionTitle = "Set In and Set Out first";
constexpr std::string_view noSelectionDetail = "Press I at the start and O at the end of the part to remove.";

// Matches the letters dispatch acts on. A new letter there belongs here too: with a list focused
// `printable` is false, and this list alone then keeps the held key's repeats from going on to the
// list.
constexpr std::u32string_view claimedLetters = U"erdtgjkl[]iosmxabhcf?pn";

bool isReturn(KeyPosition position) {
    return position == KeyPosition::returnKey || position == KeyPosition::keypadEnter;
}
bool isDelete(KeyPosition position) {
    return position == KeyPosition::backspace || position == KeyPosition::forwardDelete;
}

// The letters whose held-down chord repeats nothing, by the modifiers held.
std::u32string_view repeatSwallowedLetters(KeyModifiers m) {
    // This test has to come first, since the next two do not look at Meta. The digits are the Kill
    // Last chords, so holding one down cannot kill again and again.
    if (m.meta && m.control) return (!m.shift && !m.alt) ? U"1234" : U"";
    if (m.shift && m.control && !m.alt) return U"xhzrgefpoln";
    if (m.alt && m.control) return m.shift ? U"" : U"t";
    if (m.onlyControl()) return U"zbmsltrd";
    return U"";
}

// The deck takes Alt with a digit 1 to 8 and Meta with a digit 1 to 8 or 0 (Shift allowed);
// every other press with Ctrl, Alt or Meta belongs to the menus.
bool modifiersAllowDeck(const KeyPress& press) {
    const KeyModifiers& m = press.modifiers;
    // Shift alone is no obstacle: Shift+N or Shift+1 still reaches the deck.
    if (!m.control && !m.alt && !m.meta) return true;
    const bool digit = digitNumber(press.position).has_value();
    if (m.alt && !m.control && !m.meta) return digit;
    if (m.meta && !m.alt && !m.control) return digit || press.position == KeyPosition::digit0;
    return false;
}

}  // namespace

std::optional<int> digitNumber(KeyPosition position) {
    // Relies on digit1 to digit8 being consecutive in KeyPosition: digit3 gives 3, while the
    // positions just before and after the run give 0 and 9 and are turned away. Because the
    // position counts, Shift+1 is still 1 when it types "!".
    const int n = int(position) - int(KeyPosition::digit1) + 1;
    if (n >= 1 && n <= 8) return n;
    return std::nullopt;
}

bool isArrow(KeyPosition position) {
    return position == KeyPosition::left || position == KeyPosition::right || position == KeyPosition::down ||
           position == KeyPosition::up;
}

// Gives the typed character in lower case, not only letters: digits and brackets come back
// unchanged, which the chord lists above rely on.
std::optional<char32_t> KeyPress::letter() const {
    if (characterCount == 0 || character == 0) return std::nullopt;
    // ASCII is converted by hand and so does not depend on the locale, as towlower does: 'E' is 69
    // - 65 + 97 = 101, which is 'e'.
    if (character >= U'A' && character <= U'Z') return character - U'A' + U'a';
    if (character < 0x80) return character;
    return char32_t(std::towlower(wint_t(character)));
}

std::string KeyRefusals::commandRDetail() {
    return keyChord({.control = true}, "R") + " is not a shortcut, so it can never be mistaken for " +
           keyChord({.shift = true, .control = true}, "R") + " (Start or Stop Recording).";
}

DeckKeyboard::DeckKeyboard(Clock now) : now_(std::move(now)) {
    // Tests the member, since the parameter has been moved from. An empty clock is replaced
    // because keyDown and refuse call now_ without checking. The steady clock never runs
    // backwards, so the intervals in refuse hold.
    if (!now_) now_ = [] { return std::chrono::steady_clock::now(); };
}

// Stores the pointer without owning it. With null, keyDown passes every press on; the deck must be
// detached this way before it is destroyed.
void DeckKeyboard::setModel(DeckModel* deck) { deck_ = deck; }

KeyAnswer DeckKeyboard::keyDown(const KeyPress& press, const KeyFocus& focus) {
    if (focus.snapshotActive || !deck_) return KeyAnswer::pass;
    const KeyModifiers& m = press.modifiers;
    const std::optional<char32_t> letter = press.letter();

    // Ctrl with an arrow moves the insertion point of the focused text, never a menu's item.
    if (focus.text && m.onlyControl() && isArrow(press.position)) return KeyAnswer::toFocus;

    // A held-down menu chord repeats nothing, except undo and redo in a text field while its
    // history has something left.
    if (press.autoRepeat && m.control && letter && repeatSwallowedLetters(m).find(*letter) != std::u32string_view::npos) {
        // Outside text the repeat ends here, before any window is looked at, so the rule holds
        // whichever window is active.
        if (!focus.text) return KeyAnswer::consume;
        const bool undoChord = *letter == U'z' && !m.alt && !m.meta;
        // Shift turns Ctrl+Z into redo, so the matching history is asked. Once it is empty, the
        // next repeat is consumed below.
        if (undoChord && (m.shift ? focus.textCanRedo : focus.textCanUndo)) return KeyAnswer::pass;
        return KeyAnswer::consume;
    }

    if (!focus.deckWindowExists) return KeyAnswer::pass;
    if (focus.window == KeyWindow::deck) return deckPath(press, focus);
    if (focus.window != KeyWindow::output || !focus.deckWindowShown) return KeyAnswer::pass;

    // The full-screen Program output is active: its keys drive the deck. On another screen
    // the deck window becomes active again; over the deck, Esc is the output window's own.
    if (!modifiersAllowDeck(press)) return KeyAnswer::pass;
    // Menu chords have already been passed on, so they do not bring the deck window forward.
    // Activation comes before handle, so it also happens for a key the deck then declines.
    if (!focus.outputOverlapsDeck) {
        if (shell_.activateDeckWindow) shell_.activateDeckWindow();
    } else if (press.position == KeyPosition::escape) {
        return KeyAnswer::pass;
    }
    if (!handle(press, focus)) return KeyAnswer::pass;
    // Only a fresh press sets the time; the repeats of a held key leave it alone.
    if (!press.autoRepeat) DeckSpeech::shared().lastDeckKeyAt = now_();
    return KeyAnswer::consume;
}

KeyAnswer DeckKeyboard::deckPath(const KeyPress& press, const KeyFocus& focus) {
    const KeyModifiers& m = press.modifiers;
    const std::optional<char32_t> letter = press.letter();
    // Stands before the text check, so Ctrl+W closes the help even while a text field has focus.
    // Repeats are consumed without toggling, otherwise a held chord would open it again.
    if (focus.helpOpen && m.onlyControl() && letter == U'w') {
        if (!press.autoRepeat && shell_.toggleKeyHelp) shell_.toggleKeyHelp();
        return KeyAnswer::consume;
    }
    if (focus.text) {
        // The first Esc ends editing and goes no further, so it cannot also cancel a take or clear
        // Preview. All other keys, and a held Esc, stay with the text.
        if (press.position == KeyPosition::escape && !m.control && !m.alt && !m.meta && !press.autoRepeat) {
            if (shell_.endTextEditing) shell_.endTextEditing();
            return KeyAnswer::consume;
        }
        return KeyAnswer::pass;
    }
    // Must come before modifiersAllowDeck, which would let this chord through to the menus. Held
    // repeats never get here, as keyDown swallows them.
    if (m.onlyControl() && letter == U'r') {
        refuse("command-r", KeyRefusals::commandRTitle, KeyRefusals::commandRDetail());
        return KeyAnswer::consume;
    }
    if (!modifiersAllowDeck(press)) return KeyAnswer::pass;
    if (!handle(press, focus)) return KeyAnswer::pass;
    if (!press.autoRepeat) DeckSpeech::shared().lastDeckKeyAt = now_();
    return KeyAnswer::consume;
}

// Returns false to let the focus have the key, true once the deck has used or swallowed it.
// Focused controls are asked first, then lists and the clip player, then the media grid.
bool DeckKeyboard::handle(const KeyPress& press, const KeyFocus& focus) {
    const KeyPosition position = press.position;

    // A button, drop-down or slider the operator moved to with the keyboard works with its keys.
    // With "Space always plays" on, Space stays the deck's.
    const KeyFocus::ControlKeys& control = focus.controlKeys;
    // Without a spaceAlwaysPlays callback the setting counts as off, and the control keeps Space.
    const bool spaceToControl = control.space && !(shell_.spaceAlwaysPlays && shell_.spaceAlwaysPlays());
    if ((position == KeyPosition::space && spaceToControl) ||
        ((position == KeyPosition::up || position == KeyPosition::down) && control.upDown) ||
        ((position == KeyPosition::left || position == KeyPosition::right) && control.leftRight))
        return false;

    // Lists and the clip player keep their own keys.
    const bool playerFocus = focus.clipPlayer;
    const bool listFocus = !playerFocus && focus.list;
    if (playerFocus || listFocus) {
        if (position == KeyPosition::space || isArrow(position)) {
            // Only the clip player takes Space and the arrows here. With a list focused they go on
            // to the deck, unless controlKeys has already given them away above.
            if (playerFocus) return false;
        } else if (isDelete(position)) {
            if (!press.autoRepeat)
                refuse("delete", "Delete works on the timeline",
                       "A list or the clip player has keyboard focus. Click the timeline, then press Delete or X in "
                       "Edit mode.");
            // Consumed even when nothing is said, so Delete never reaches the list or the player.
            return true;
        } else if (isReturn(position)) {
            // An armed take has priority over the list: Return goes on to dispatch, which confirms
            // it.
            if (!deck_->values().pendingProgramSource) return false;
        }
    }

    // The media grid moves its selection and removes its own items.
    if (focus.mediaGrid) {
        if (isArrow(position)) return false;
        // A fresh press gives false and reaches the grid; repeats give true and are swallowed, so
        // a held Delete removes once. Space below works the same way.
        if (isDelete(position)) return press.autoRepeat;
        if (isReturn(position) && !deck_->values().pendingProgramSource) return false;
        if (position == KeyPosition::space && focus.mediaGridSpaceCues) return press.autoRepeat;
    }

    const char32_t first = press.characterCount > 0 ? press.character : 0;
    // Decides the fate of keys without a deck action: true means they are consumed silently, as
    // with "q" on the bare deck. With a list or the clip player focused it is false, so such keys
    // go on to them. Control characters, 0x7F and the private-use range 0xF700 to 0xF8FF do not
    // count as text.
    const bool printable = !playerFocus && !listFocus && first >= 0x20 && first != 0x7F &&
                           !(first >= 0xF700 && first <= 0xF8FF);

    // A held key repeats only the arrows and the 10-second moves; the deck's other keys act
    // once per press.
    if (press.autoRepeat) {
        // Arrows and brackets skip this block and act again on each repeat. For the rest, true
        // swallows the repeat and false passes it on.
        if (!repeats(position) && !press.typesExactly(U'[') && !press.typesExactly(U']')) {
            if (claimedPosition(position) || press.typesExactly(U'?')) return true;
            const std::optional<char32_t> letter = press.letter();
            if (!letter) return printable;
            return claimedLetters.find(*letter) != std::u32string_view::npos || printable;
        }
    }
    return dispatch(press, focus, printable);
}

bool DeckKeyboard::dispatch(const KeyPress& press, const KeyFocus& focus, bool printable) {
    DeckModel& deck = *deck_;
    OperatorActions& actions = deck.actions();
    const KeyModifiers& m = press.modifiers;
    const KeyPosition position = press.position;
    // One copy serves the whole press, so all choices below rest on the same state even after an
    // action has changed the model.
    const DeckValues values = deck.values();
    const DeckFocus deckFocusNow = deckFocus(values);
    const bool mediaCued = values.mediaPreviewCue.has_value();
    // Cued media wins, so at most one of the two flags is true, and Space and the arrows have a
    // single target.
    const bool switcherMedia = !mediaCued && values.switcherMediaOnPreviewMonitor;

    // Meta is tested first, then the switcher, then markers. With a switcher, Shift+3 cuts to
    // input 3 and Alt+3 adds the marker at index 2; without one, plain 3 does that. A digit beyond
    // the marker categories is consumed without effect.
    if (const std::optional<int> n = digitNumber(position)) {
        if (m.meta) {
            actions.selectReplayAngle(int64_t(*n));
        } else if (values.switcherCanSwitch && !m.alt) {
            if (m.shift)
                actions.switcherCut(int64_t(*n));
            else
                actions.switcherPreview(int64_t(*n));
        } else if (*n <= int(MarkerCategories::digitCategories.size())) {
            const MarkerCategory category = MarkerCategories::digitCategories[size_t(*n - 1)];
            if (m.shift)
                actions.setNextMarkerCategory(category);
            else
                actions.addMarker(category);
        }
        return true;
    }
    switch (position) {
    case KeyPosition::digit0:
        // A plain 0 has no action; only Meta+0 selects angle 0.
        if (!m.meta) return printable;
        actions.selectReplayAngle(int64_t(0));
        return true;
    case KeyPosition::returnKey:
    case KeyPosition::keypadEnter:
        if (values.pendingProgramSource)
            actions.confirmPendingProgramSource();
        else
            refuse("return", "No take armed", "Press T to arm a take; Return confirms it.");
        return true;
    case KeyPosition::tab:
        // This computer has no system-wide keyboard navigation that claims Tab, Space or the
        // arrows for itself: only a focused control that takes Tab keeps it.
        if (!values.programDelayEnabled || !focus.tabFree) return false;
        setDeckFocus(deck, deckFocusNow == DeckFocus::program ? DeckFocus::replay : DeckFocus::program);
        return true;
    case KeyPosition::space:
        if (mediaCued)
            actions.previewMediaTogglePlay();
        else if (switcherMedia)
            actions.switcherMediaTogglePlay();
        else
            deckPlayPause(deck);
        return true;
    case KeyPosition::backspace:
    case KeyPosition::forwardDelete:
        // Delete and X share these two refusals but call different actions, and each has its own
        // key in refuse.
        if (deckFocusNow == DeckFocus::replay)
            refuseRemoval("delete");
        else if (!values.hasEditSelection)
            refuse("delete", noSelectionTitle, noSelectionDetail);
        else
            actions.rippleDeleteSelection();
        return true;
    case KeyPosition::escape:
        // One press does one thing: the first branch that applies ends the chain. With a take
        // armed and media cued, the first Esc cancels the take and the second clears Preview,
        // provided the help is closed. closeDrawer and deckPark act and report in one call, hence
        // their empty branches; a child window gets Esc only when both had nothing to do.
        if (values.pendingProgramSource) {
            DeckSpeech::shared().say("Take cancelled.", false);
            deck.setPendingProgramSource(std::nullopt);
        } else if (focus.helpOpen) {
            if (shell_.toggleKeyHelp) shell_.toggleKeyHelp();
        } else if (mediaCued) {
            if (DeckServices* services = deck.services()) services->clearMediaPreview();
            DeckSpeech::shared().say("Preview cleared.", false);
        } else if (shell_.closeDrawer && shell_.closeDrawer()) {
        } else if (deckPark(deck)) {
        } else if (focus.childWindowVisible) {
            return false;
        }
        return true;
    case KeyPosition::left:
    case KeyPosition::right: {
        // Media steps are in seconds, deck steps in frames. Shift+Left gives -10 for media, but on
        // the deck at 50 frames per second -1 * 50 = -50 frames, which is one second.
        const double sign = position == KeyPosition::left ? -1 : 1;
        if (mediaCued)
            actions.previewMediaStep(sign * (m.shift ? 10 : 1));
        else if (switcherMedia)
            actions.switcherMediaStep(sign * (m.shift ? 10 : 1));
        else
            deckStep(deck, int64_t(sign) * (m.shift ? deckFramesPerSecond(values) : 1));
        return true;
    }
    case KeyPosition::down:
    case KeyPosition::up:
        jumpToMarker(deck, position == KeyPosition::down ? 1 : -1);
        return true;
    default:
        break;
    }

    const std::optional<char32_t> letter = press.letter();
    // No letter means no character was typed, so `printable` is false too and the key passes on.
    if (!letter) return printable;
    if (press.typesExactly(U'?')) {
        if (shell_.toggleKeyHelp) shell_.toggleKeyHelp();
        return true;
    }
    // The letter is lower-cased, so Shift+E acts like E. Only A and N look at Shift themselves.
    switch (*letter) {
    case U'e':
        if (values.programDelayEnabled)
            deckEngage(deck, DeckFocus::program);
        else
            refuse("e", "Edit mode needs the program delay",
                   "Turn on Program Delay (the switch in the delay band) to remove mistakes before they air.");
        return true;
    case U'r': deckEngage(deck, DeckFocus::replay); return true;
    case U'd': deckDelayedLive(deck); return true;
    case U't': {
        // The result has two layers. Empty outside: the take may go ahead. Filled outside but
        // empty inside: nothing happens and nothing is said. Filled inside: title and detail for
        // the refusal.
        const TakeRefusal refusal = takeRefusal(values);
        if (!refusal)
            take(deck);
        else if (*refusal)
            refuse("t", (*refusal)->first, (*refusal)->second);
        return true;
    }
    case U'g': deckGoTo(deck); return true;
    case U'c': actions.switcherCut(); return true;
    case U'f': actions.switcherAuto(); return true;
    case U'j': deckShuttleReverse(deck); return true;
    case U'k': deckPause(deck); return true;
    case U'l': deckShuttleForward(deck); return true;
    case U'[': deckNudge(deck, -10); return true;
    case U']': deckNudge(deck, 10); return true;
    case U'i': deckSetIn(deck); return true;
    case U'o': deckSetOut(deck); return true;
    case U's': deckSaveClip(deck); return true;
    case U'm': actions.addMarker(std::nullopt); return true;
    case U'p': actions.markProblem(); return true;
    case U'n': actions.jumpToProblem(m.shift ? -1 : 1); return true;
    case U'x':
        if (deckFocusNow == DeckFocus::replay)
            refuseRemoval("x");
        else if (!values.hasEditSelection)
            refuse("x", noSelectionTitle, noSelectionDetail);
        else
            actions.removeSelection(std::nullopt);
        return true;
    case U'a':
        // In Vazaro mode A and B change no tool but are still consumed.
        if (deckFocusNow == DeckFocus::program) actions.setEditTool(m.shift ? EditTool::range : EditTool::pointer);
        return true;
    case U'b':
        if (deckFocusNow == DeckFocus::program) actions.setEditTool(EditTool::blade);
        return true;
    case U'h':
        if (const DeckRefusal refusal = safetyRailRefusal(values, "Hold"))
            refuse("h", refusal->first, refusal->second);
        else
            deckToggleHold(deck);
        return true;
    default:
        return printable;
    }
}

void DeckKeyboard::refuse(std::string_view key, std::string_view title, std::string_view detail) {
    const auto now = now_();
    const auto last = lastRefusal_.find(key);
    // The time is stored only when a message is posted, so steady pressing cannot silence it for
    // good. If the interval were 2 s, presses at 0, 1 and 2 s would post at 0 and 2. Refusals
    // sharing a key share the limit: the list message for Delete also holds back the "nothing
    // selected" one.
    if (last != lastRefusal_.end() && now - last->second < refusalInterval) return;
    lastRefusal_[key] = now;
    postRefusal(*deck_, title, detail);
}

void DeckKeyboard::refuseRemoval(std::string_view key) {
    // With the delay off, pressing E would itself be refused, so the advice names the switch
    // instead.
    const bool delayOn = deck_->values().programDelayEnabled;
    refuse(key, "Removal works in Edit mode",
           delayOn ? "Press E to edit the delayed program."
                   : "Turn on Program Delay (the switch in the delay band) to remove mistakes before they air.");
}

}  // namespace velmorant
