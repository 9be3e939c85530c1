/*
 * Feeds single key presses to a DeckKeyboard and checks two results for each: the answer that says
 * who gets the key, and the calls, alerts and speech it causes. A test sets the deck's values and
 * the KeyFocus, builds a KeyPress with one of the helpers, and sends it through press(), which
 * hands key and focus to keyDown(). The fake deck and the shell callbacks write into one call
 * list, so the order between model actions and window actions can be checked as well. Time is the
 * fixture's own variable, so throttling is tested without waiting. Tables of cases share one
 * keyboard, and its throttle state carries over from case to case.
 */
#include "control/DeckKeyboard.h"

#include <gtest/gtest.h>

#include "DeckFixture.h"

namespace velmorant::test {
namespace {

// Builds a key known by its character alone: the position is other and the character count is 1.
// The character is taken as given, so a shifted letter needs both the capital and the modifier, as
// in letterKey(U'N', shift).
KeyPress letterKey(char32_t c, KeyModifiers m = {}, bool repeat = false) {
    return {KeyPosition::other, c, 1, m, repeat};
}
// Builds a key known by its place on the keyboard. With no character the count is 0, as for an
// arrow or a function key; Space and Return can pass theirs, U' ' or U'\r', and then the count is
// 1.
KeyPress positionKey(KeyPosition p, KeyModifiers m = {}, bool repeat = false, char32_t c = 0) {
    return {p, c, c ? 1 : 0, m, repeat};
}
KeyPress digitKey(int n, KeyModifiers m = {}, bool repeat = false) {
    // Zero has a branch of its own because the sum counts up from digit1, which relies on digit1
    // to digit9 being consecutive in the enum. digitKey(3) gives digit1 + 2 and the character
    // U'3'. n must lie between 0 and 9.
    const KeyPosition p = n == 0 ? KeyPosition::digit0 : KeyPosition(int(KeyPosition::digit1) + n - 1);
    return {p, char32_t(U'0' + n), 1, m, repeat};
}

constexpr KeyModifiers ctrl{.control = true};
constexpr KeyModifiers shift{.shift = true};
constexpr KeyModifiers alt{.alt = true};
constexpr KeyModifiers meta{.meta = true};
constexpr KeyModifiers ctrlShift{.shift = true, .control = true};
constexpr KeyModifiers shiftAlt{.shift = true, .alt = true};

// The keyboard over a fake deck on a clock moved by hand, with a shell that records its calls.
class DeckKeyboardTest : public DeckTest {
protected:
    // The lambda reads now at each call instead of copying it, so a later() between two presses is
    // seen by the keyboard.
    DeckKeyboardTest() : keyboard([this] { return now; }) {
        keyboard.setModel(&deck);
        // closeDrawer is both question and action: it records itself even when no drawer is open,
        // and its result tells the keyboard whether there was one to close. That is why
        // "closeDrawer" turns up in expected calls where the drawer was shut. It leaves drawerOpen
        // as it was, so a test that needs it closed afterwards must reset it.
        keyboard.setShell({.closeDrawer = [this] { deck.calls.push_back("closeDrawer"); return drawerOpen; },
                           .toggleKeyHelp = [this] { deck.calls.push_back("toggleKeyHelp"); },
                           .endTextEditing = [this] { deck.calls.push_back("endTextEditing"); },
                           .activateDeckWindow = [this] { deck.calls.push_back("activateDeckWindow"); }});
        // 60000/1001 is about 59.94 frames a second. freshDeck() replaces all values with the
        // defaults, so this rate holds only until the first call of it.
        deck.v.frameRate = FrameRate{60000, 1001};
        deck.v.footageFrameRate = deck.v.frameRate;
    }
    KeyAnswer press(const KeyPress& key) { return keyboard.keyDown(key, focus); }
    std::vector<std::string> alertTitles() const {
        std::vector<std::string> titles;
        for (const FakeAlert& alert : deck.alerts) titles.push_back(alert.title);
        return titles;
    }
    void later(std::chrono::milliseconds step) { now += step; }
    /// The deck as it starts, for the next case of a table.
    void freshDeck() {
        // The clock and the keyboard are left alone, so a refusal shown in one case can still be
        // throttled in the next. A table that expects the same alert in two cases has to move the
        // clock between them. Focus is reset here too, so a case must set its own focus after this
        // call, not before.
        deck.v = DeckValues();
        deck.calls.clear();
        deck.alerts.clear();
        focus = KeyFocus();
        drawerOpen = false;
    }

public:
    // These members are public because the lambdas in the Esc table reach them through a
    // DeckKeyboardTest reference. A TEST_F body is a class derived from the fixture, and C++ does
    // not let a derived class use protected members through a reference to its base.
    FakeDeck deck;
    KeyFocus focus;
    bool drawerOpen = false;
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    // Declared last, so it is built after the deck, the flags and the clock that its callbacks
    // reach through this, and destroyed before them.
    DeckKeyboard keyboard;
};

TEST_F(DeckKeyboardTest, ATextFieldKeepsItsTypingAndTheFirstEscLeavesIt) {
    focus.text = true;
    EXPECT_EQ(press(letterKey(U't')), KeyAnswer::pass);
    EXPECT_EQ(press(positionKey(KeyPosition::space, {}, false, U' ')), KeyAnswer::pass);
    // The three presses of Esc and Ctrl+Left that follow differ from the plain Esc at the end by
    // one modifier, the repeat flag or the key, which pins down how narrow the rule for leaving
    // the field is.
    EXPECT_EQ(press(positionKey(KeyPosition::escape, ctrl)), KeyAnswer::pass) << "Ctrl+Esc is the menus'";
    EXPECT_EQ(press(positionKey(KeyPosition::escape, {}, true)), KeyAnswer::pass) << "a held Esc is the field's";
    EXPECT_EQ(press(positionKey(KeyPosition::left, ctrl)), KeyAnswer::toFocus) << "Ctrl+Left moves the cursor";
    EXPECT_EQ(press(letterKey(U'r', ctrl)), KeyAnswer::pass) << "the field may use Ctrl+R";
    EXPECT_EQ(deck.calls, std::vector<std::string>{});
    EXPECT_EQ(press(positionKey(KeyPosition::escape)), KeyAnswer::consume);
    EXPECT_EQ(deck.calls, std::vector<std::string>{"endTextEditing"});
    // DeckSpeech is shared by the whole process, so this check relies on the time being empty when
    // the test begins. Leaving a text field is consumed by the keyboard but does not count as a
    // deck key.
    EXPECT_FALSE(DeckSpeech::shared().lastDeckKeyAt) << "no deck key was handled";
}

TEST_F(DeckKeyboardTest, HeldKeysRepeatOnlyStepsAndMoves) {
    deck.v.replay.mode = ProgramMode::replay;
    vazaroFocus(deck);
    deck.v.replayFrame = 1000;
    struct Case {
        const char* name;
        KeyPress key;
        KeyAnswer answer;
        bool acts;
    };
    // Consuming and acting are separate columns. A held T is consumed without any call, so it
    // neither repeats its action nor falls through to another handler. F5 has no character and
    // passes, while the unassigned Q has one and is swallowed.
    const Case cases[] = {
        {"Space", positionKey(KeyPosition::space, {}, true, U' '), KeyAnswer::consume, false},
        {"T", letterKey(U't', {}, true), KeyAnswer::consume, false},
        {"Return", positionKey(KeyPosition::returnKey, {}, true, U'\r'), KeyAnswer::consume, false},
        {"3", digitKey(3, {}, true), KeyAnswer::consume, false},
        {"Q, unassigned", letterKey(U'q', {}, true), KeyAnswer::consume, false},
        {"F5", positionKey(KeyPosition::other, {}, true), KeyAnswer::pass, false},
        {"Right", positionKey(KeyPosition::right, {}, true), KeyAnswer::consume, true},
        {"]", letterKey(U']', {}, true), KeyAnswer::consume, true},
        {"Ctrl+S", letterKey(U's', ctrl, true), KeyAnswer::consume, false},
        {"Ctrl+Shift+Z", letterKey(U'Z', ctrlShift, true), KeyAnswer::consume, false},
    };
    for (const Case& c : cases) {
        deck.calls.clear();
        EXPECT_EQ(press(c.key), c.answer) << c.name;
        EXPECT_EQ(!deck.calls.empty(), c.acts) << c.name;
    }
    EXPECT_FALSE(DeckSpeech::shared().lastDeckKeyAt) << "a repeat is not a key press of its own";
}

TEST_F(DeckKeyboardTest, HeldUndoInATextFieldGoesOnWhileItsHistoryAllows) {
    focus.text = true;
    // Only the undo side is open at first, so the two held chords give different answers from the
    // same field. The flags are then swapped, which shows that each chord looks at its own side of
    // the history.
    focus.textCanUndo = true;
    EXPECT_EQ(press(letterKey(U'z', ctrl, true)), KeyAnswer::pass);
    EXPECT_EQ(press(letterKey(U'Z', ctrlShift, true)), KeyAnswer::consume) << "nothing to redo";
    focus.textCanRedo = true;
    EXPECT_EQ(press(letterKey(U'Z', ctrlShift, true)), KeyAnswer::pass);
    focus.textCanUndo = false;
    EXPECT_EQ(press(letterKey(U'z', ctrl, true)), KeyAnswer::consume);
    // Ctrl+S has no history to ask, so its repeat is swallowed. The unrepeated press on the next
    // line passes, so the menu still gets the chord once per key press.
    EXPECT_EQ(press(letterKey(U's', ctrl, true)), KeyAnswer::consume);
    EXPECT_EQ(press(letterKey(U's', ctrl)), KeyAnswer::pass) << "the first press of a menu chord";
}

TEST_F(DeckKeyboardTest, CtrlRIsRefusedOnceEveryFiveSecondsOnASteadyClock) {
    EXPECT_EQ(press(letterKey(U'r', ctrl)), KeyAnswer::consume);
    ASSERT_EQ(deck.alerts.size(), 1u);
    EXPECT_EQ(deck.alerts[0].title, "Press R for Vazaro");
    EXPECT_EQ(deck.alerts[0].detail,
              "Ctrl+R is not a shortcut, so it can never be mistaken for Ctrl+Shift+R (Start or Stop Recording).");
    deck.alerts.clear();
    // 4900 ms and then 100 ms add up to exactly 5 s after the first refusal, and the alert is
    // shown again, so the limit itself counts as expired. The silent press at 4.9 s must not
    // restart the period: if it did, only 0.1 s would have passed at the third press and it would
    // stay silent too. The chord is consumed even when no alert appears.
    later(std::chrono::milliseconds(4900));
    EXPECT_EQ(press(letterKey(U'r', ctrl)), KeyAnswer::consume);
    EXPECT_TRUE(deck.alerts.empty()) << "within 5 s of the first";
    later(std::chrono::milliseconds(100));
    press(letterKey(U'r', ctrl));
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Press R for Vazaro"});
    EXPECT_EQ(press(letterKey(U'R', ctrlShift)), KeyAnswer::pass) << "Ctrl+Shift+R is the recording's menu item";
    EXPECT_TRUE(deck.callsStarting("deckEngage").empty());
}

TEST_F(DeckKeyboardTest, RefusalsOfEachKindAreThrottledApart) {
    vazaroFocus(deck);
    deck.v.programDelayEnabled = true;
    press(letterKey(U'x'));
    press(letterKey(U'x'));
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Removal works in Edit mode"}) << "X twice within 5 s";
    EXPECT_EQ(deck.alerts[0].detail, "Press E to edit the delayed program.");
    deck.alerts.clear();
    // The clock has not moved since X was refused. Backspace raises the very title X is still
    // being throttled for, so the throttle must be keyed by the kind of refusal and not by the
    // alert's text.
    press(positionKey(KeyPosition::returnKey));
    press(positionKey(KeyPosition::backspace));
    EXPECT_EQ(alertTitles(), (std::vector<std::string>{"No take armed", "Removal works in Edit mode"}))
        << "Return and Delete are kinds of their own";
}

TEST_F(DeckKeyboardTest, RemovalWithoutASelectionAsksForInAndOut) {
    deck.v.programDelayEnabled = true;
    // All three presses come at the same moment and no alert is cleared between them. The first
    // alert is still standing, so the later refusals add nothing to the list.
    press(letterKey(U'x'));
    press(positionKey(KeyPosition::forwardDelete));
    press(letterKey(U'x'));
    EXPECT_EQ(alertTitles(), (std::vector<std::string>{"Set In and Set Out first"}))
        << "the same alert is shown once while it stands";
    EXPECT_EQ(deck.alerts[0].detail, "Press I at the start and O at the end of the part to remove.");
    EXPECT_TRUE(deck.callsStarting("remove").empty());
    deck.v.programDelayEnabled = false;
    vazaroFocus(deck);
    deck.alerts.clear();
    // Exactly the throttle period, so X may speak again. The detail now differs from the one in
    // the test above because it depends on the delay: when it is on, the advice is to press E;
    // when it is off, it is to turn on Program Delay.
    later(std::chrono::seconds(5));
    press(letterKey(U'x'));
    ASSERT_EQ(alertTitles(), std::vector<std::string>{"Removal works in Edit mode"});
    EXPECT_EQ(deck.alerts[0].detail,
              "Turn on Program Delay (the switch in the delay band) to remove mistakes before they air.");
}

TEST_F(DeckKeyboardTest, DigitsFollowTheModifiersAndTheSwitcher) {
    struct Case {
        const char* name;
        bool canSwitch;
        KeyPress key;
        std::vector<std::string> calls;
        KeyAnswer answer = KeyAnswer::consume;
    };
    // The expected calls are compared as a whole list, so a case with {} proves that the deck was
    // not touched. Plain 0 and a 7 without a switcher are consumed with no effect, while the
    // chords marked as the menus' also do nothing but pass. A plain 3 changes meaning with
    // canSwitch: it previews input 3 with a switcher and adds the shot marker without one.
    const Case cases[] = {
        {"Alt+3 with a switcher", true, digitKey(3, alt), {"addMarker shot"}},
        {"3 with a switcher", true, digitKey(3), {"switcherPreview 3"}},
        {"Shift+3 with a switcher", true, digitKey(3, shift), {"switcherCut 3"}},
        {"Shift+Alt+3", true, digitKey(3, shiftAlt), {"nextMarkerCategory shot"}},
        {"3 without a switcher", false, digitKey(3), {"addMarker shot"}},
        {"Meta+2", true, digitKey(2, meta), {"selectReplayAngle 2"}},
        {"Meta+0", false, digitKey(0, meta), {"selectReplayAngle 0"}},
        {"0", true, digitKey(0), {}},
        {"7 without a switcher", false, digitKey(7), {}},
        {"Ctrl+3 is the menus'", true, digitKey(3, ctrl), {}, KeyAnswer::pass},
        {"Alt+0 is the menus'", true, digitKey(0, alt), {}, KeyAnswer::pass},
        {"Meta+Alt+3 is the menus'", true, digitKey(3, {.alt = true, .meta = true}), {}, KeyAnswer::pass},
    };
    for (const Case& c : cases) {
        deck.calls.clear();
        deck.v.switcherCanSwitch = c.canSwitch;
        EXPECT_EQ(press(c.key), c.answer) << c.name;
        EXPECT_EQ(deck.calls, c.calls) << c.name;
    }
}

TEST_F(DeckKeyboardTest, EscClearsTheFirstThingInItsChain) {
    struct Case {
        const char* name;
        std::function<void(DeckKeyboardTest&)> arrange;
        std::vector<std::string> calls;
        std::vector<Announcement> said;
        KeyAnswer answer = KeyAnswer::consume;
    };
    // Most cases also open something further down the chain: the armed take has the help window
    // open, the help has media cued, the media has the drawer open. Exactly one call must result,
    // which proves the order and that one press clears one thing. The last two rows show
    // closeDrawer being asked and answering false; the press then passes if a child window is
    // visible and is consumed otherwise.
    const Case cases[] = {
        {"an armed take", [](auto& t) { t.deck.v.pendingProgramSource = ProgramSource::replay; t.focus.helpOpen = true; },
         {"clearPendingProgramSource"}, {{"Take cancelled.", false}}},
        {"the help window", [](auto& t) { t.focus.helpOpen = true; t.cueMedia(t.deck); }, {"toggleKeyHelp"}, {}},
        {"media in Preview", [](auto& t) { t.cueMedia(t.deck); t.drawerOpen = true; },
         {"services.clearMediaPreview"}, {{"Preview cleared.", false}}},
        {"the drawer", [](auto& t) { t.drawerOpen = true; t.deck.v.replay.mode = ProgramMode::replay; }, {"closeDrawer"}, {}},
        {"a child window", [](auto& t) { t.focus.childWindowVisible = true; }, {"closeDrawer"}, {}, KeyAnswer::pass},
        {"nothing", [](auto&) {}, {"closeDrawer"}, {}},
    };
    for (const Case& c : cases) {
        // The reset has to come before arrange, since it would wipe out the values, focus and
        // drawer flag that arrange sets. The speech sink is not part of freshDeck() and is cleared
        // separately.
        freshDeck();
        sink.said.clear();
        c.arrange(*this);
        EXPECT_EQ(press(positionKey(KeyPosition::escape)), c.answer) << c.name;
        EXPECT_EQ(deck.calls, c.calls) << c.name;
        EXPECT_EQ(spoken(), c.said) << c.name;
    }
}

TEST_F(DeckKeyboardTest, EscParksTheDeckWhenNothingElseIsOpen) {
    vazaroFocus(deck);
    deck.v.replay.mode = ProgramMode::replay;
    EXPECT_EQ(press(positionKey(KeyPosition::escape)), KeyAnswer::consume);
    ASSERT_FALSE(deck.calls.empty());
    EXPECT_EQ(deck.calls.front(), "closeDrawer");
    // closeDrawer returned false, so the press went on to the deck. Just the number of calls is
    // checked, which leaves the way the deck stops free to change.
    EXPECT_GT(deck.calls.size(), 1u) << "the deck stopped what it showed";
}

TEST_F(DeckKeyboardTest, ListsPlayersAndTheMediaGridKeepTheirKeys) {
    struct Case {
        const char* name;
        KeyFocus focus;
        KeyPress key;
        KeyAnswer answer;
        std::vector<std::string> alerts;
    };
    KeyFocus list;
    list.list = true;
    KeyFocus player;
    player.clipPlayer = true;
    KeyFocus grid;
    grid.mediaGrid = true;
    KeyFocus cueingGrid = grid;
    cueingGrid.mediaGridSpaceCues = true;
    // Return on a list passes without the "No take armed" alert that the bare deck gives, because
    // the list can use the key itself. Delete is different: it is consumed and explained. The last
    // two rows carry a character with a count of 1, yet they pass where Q is consumed, so
    // private-use and control characters do not count as typing.
    const Case cases[] = {
        {"list: Space plays the deck", list, positionKey(KeyPosition::space, {}, false, U' '), KeyAnswer::consume, {}},
        {"list: Delete", list, positionKey(KeyPosition::backspace), KeyAnswer::consume, {"Delete works on the timeline"}},
        {"list: Return without a take", list, positionKey(KeyPosition::returnKey, {}, false, U'\r'), KeyAnswer::pass, {}},
        {"list: Q", list, letterKey(U'q'), KeyAnswer::pass, {}},
        {"player: Space", player, positionKey(KeyPosition::space, {}, false, U' '), KeyAnswer::pass, {}},
        {"player: Left", player, positionKey(KeyPosition::left), KeyAnswer::pass, {}},
        {"grid: Down", grid, positionKey(KeyPosition::down), KeyAnswer::pass, {}},
        {"grid: Delete", grid, positionKey(KeyPosition::forwardDelete), KeyAnswer::pass, {}},
        {"grid: Space that cues", cueingGrid, positionKey(KeyPosition::space, {}, false, U' '), KeyAnswer::pass, {}},
        {"deck: Q", KeyFocus(), letterKey(U'q'), KeyAnswer::consume, {}},
        {"deck: F5", KeyFocus(), positionKey(KeyPosition::other), KeyAnswer::pass, {}},
        {"deck: a private-use character", KeyFocus(), letterKey(0xF704), KeyAnswer::pass, {}},
        {"deck: a control character", KeyFocus(), letterKey(0x7F), KeyAnswer::pass, {}},
    };
    for (const Case& c : cases) {
        freshDeck();
        focus = c.focus;
        EXPECT_EQ(press(c.key), c.answer) << c.name;
        EXPECT_EQ(alertTitles(), c.alerts) << c.name;
    }
    // The table compares answers and alerts only. This repeat of the first row looks at the call
    // list, to tell a Space that plays from one that is merely swallowed.
    freshDeck();
    focus = list;
    press(positionKey(KeyPosition::space, {}, false, U' '));
    EXPECT_FALSE(deck.calls.empty())
        << "Space with a list focused still plays the deck";
}

TEST_F(DeckKeyboardTest, AControlReachedWithTheKeyboardKeepsTheKeysItUses) {
    struct Case {
        const char* name;
        KeyFocus::ControlKeys keys;
        KeyPress key;
        KeyAnswer answer;
    };
    const KeyFocus::ControlKeys button{.space = true};
    const KeyFocus::ControlKeys dropDown{.space = true, .upDown = true};
    const KeyFocus::ControlKeys slider{.upDown = true, .leftRight = true};
    const KeyPress space = positionKey(KeyPosition::space, {}, false, U' ');
    // Each control claims its keys in groups, and an unclaimed key still drives the deck: the
    // drop-down keeps Up and Down but lets Right step. Shift does not release an arrow the slider
    // has claimed.
    const Case cases[] = {
        {"button: Space presses it", button, space, KeyAnswer::pass},
        {"button: Left steps the deck", button, positionKey(KeyPosition::left), KeyAnswer::consume},
        {"button: C cuts", button, letterKey(U'c'), KeyAnswer::consume},
        {"drop-down: Space opens it", dropDown, space, KeyAnswer::pass},
        {"drop-down: Down chooses the next item", dropDown, positionKey(KeyPosition::down), KeyAnswer::pass},
        {"drop-down: Up chooses the item before", dropDown, positionKey(KeyPosition::up), KeyAnswer::pass},
        {"drop-down: Right steps the deck", dropDown, positionKey(KeyPosition::right), KeyAnswer::consume},
        {"slider: Left moves it", slider, positionKey(KeyPosition::left), KeyAnswer::pass},
        {"slider: Shift+Right moves it", slider, positionKey(KeyPosition::right, shift), KeyAnswer::pass},
        {"slider: Space plays the deck", slider, space, KeyAnswer::consume},
        {"nothing focused: Space plays the deck", {}, space, KeyAnswer::consume},
    };
    for (const Case& c : cases) {
        freshDeck();
        focus.controlKeys = c.keys;
        EXPECT_EQ(press(c.key), c.answer) << c.name;
        // Ties both results together for each row: a key that passes must leave the deck
        // untouched, and a consumed one must cause at least one call.
        EXPECT_EQ(deck.calls.empty(), c.answer == KeyAnswer::pass) << c.name;
    }
}

TEST_F(DeckKeyboardTest, SpaceAlwaysPlaysTakesSpaceFromAControlReachedWithTheKeyboard) {
    bool spaceAlwaysPlays = false;
    // The lambda holds a reference to a local variable, while the keyboard is a fixture member and
    // outlives it, so no key may be pressed after this test body ends.
    keyboard.setShell({.spaceAlwaysPlays = [&] { return spaceAlwaysPlays; }});
    const KeyPress space = positionKey(KeyPosition::space, {}, false, U' ');
    const KeyPress heldSpace = positionKey(KeyPosition::space, {}, true, U' ');
    const KeyPress left = positionKey(KeyPosition::left);
    focus.controlKeys = {.space = true, .upDown = true, .leftRight = true};
    deck.v.sidebarIsReplay = true;

    EXPECT_EQ(press(space), KeyAnswer::pass) << "off: the focused control presses or opens itself";
    EXPECT_TRUE(deck.calls.empty());

    spaceAlwaysPlays = true;  // read at the press, not when the keyboard was made
    EXPECT_EQ(press(space), KeyAnswer::consume);
    EXPECT_EQ(press(heldSpace), KeyAnswer::consume) << "held down it repeats nothing";
    EXPECT_EQ(press(left), KeyAnswer::pass) << "only Space: the control keeps its arrows";
    // One entry for four presses: the first Space went to the control, the held one was swallowed,
    // and Left passed. Only the second Space played.
    EXPECT_EQ(deck.calls, std::vector<std::string>{"services.play"});
}

TEST_F(DeckKeyboardTest, LettersReachTheirDeckOperations) {
    deck.v.programDelayEnabled = true;
    // With a selection present, X and Backspace reach two different removals, removeSelection and
    // rippleDeleteSelection. Without it both would end in a refusal instead.
    deck.v.hasEditSelection = true;
    struct Case {
        KeyPress key;
        std::string call;
    };
    const Case cases[] = {
        {letterKey(U'c'), "switcherCut"},        {letterKey(U'f'), "switcherAuto"},
        {letterKey(U'm'), "addMarker next"},     {letterKey(U'p'), "markProblem"},
        {letterKey(U'n'), "jumpToProblem 1"},    {letterKey(U'N', shift), "jumpToProblem -1"},
        {letterKey(U'x'), "removeSelection"},    {letterKey(U'a'), "pointerTool"},
        {letterKey(U'A', shift), "rangeTool"}, {letterKey(U'b'), "bladeTool"},
        {positionKey(KeyPosition::backspace), "rippleDeleteSelection"},
        {letterKey(U'?', shift), "toggleKeyHelp"},
    };
    for (const Case& c : cases) {
        deck.calls.clear();
        EXPECT_EQ(press(c.key), KeyAnswer::consume) << c.call;
        EXPECT_EQ(deck.calls, std::vector<std::string>{c.call});
    }
    EXPECT_TRUE(DeckSpeech::shared().lastDeckKeyAt);
    // The clock is not moved in this test, so the stamp must equal now, which shows that it is
    // taken from the injected clock.
    EXPECT_EQ(*DeckSpeech::shared().lastDeckKeyAt, now);
}

TEST_F(DeckKeyboardTest, TheOutputWindowsKeysDriveTheDeck) {
    vazaroFocus(deck);
    deck.v.replay.mode = ProgramMode::replay;
    focus.window = KeyWindow::output;
    EXPECT_EQ(press(letterKey(U'j')), KeyAnswer::consume);
    ASSERT_FALSE(deck.calls.empty());
    EXPECT_EQ(deck.calls.front(), "activateDeckWindow") << "the output is on another screen";
    EXPECT_EQ(deck.callsStarting("shuttleReverse").size(), 1u);

    deck.calls.clear();
    // With the output over the deck, L acts without activateDeckWindow in front of it. The exact
    // list also proves that the Esc before it left no call behind.
    focus.outputOverlapsDeck = true;
    EXPECT_EQ(press(positionKey(KeyPosition::escape)), KeyAnswer::pass) << "Esc is the output window's own";
    EXPECT_EQ(press(letterKey(U'l')), KeyAnswer::consume);
    EXPECT_EQ(deck.calls, std::vector<std::string>{"shuttleForward"});

    deck.calls.clear();
    focus.deckWindowShown = false;
    EXPECT_EQ(press(letterKey(U'j')), KeyAnswer::pass) << "a minimised deck takes no keys";
    focus.window = KeyWindow::other;
    focus.deckWindowShown = true;
    EXPECT_EQ(press(letterKey(U'j')), KeyAnswer::pass);
    EXPECT_TRUE(deck.calls.empty());
}

TEST_F(DeckKeyboardTest, TheHelpWindowClosesWithCtrlWAndTheSnapshotHarnessTakesNothing) {
    focus.helpOpen = true;
    // The key closes the window through a toggle, so acting on repeats would open and close it for
    // as long as Ctrl+W is held. The toggle recorded here does not change focus.helpOpen, so help
    // still counts as open when the snapshot flag is tested, and the flag must win over it.
    EXPECT_EQ(press(letterKey(U'w', ctrl, true)), KeyAnswer::consume);
    EXPECT_TRUE(deck.calls.empty()) << "a repeat does nothing";
    EXPECT_EQ(press(letterKey(U'w', ctrl)), KeyAnswer::consume);
    EXPECT_EQ(deck.calls, std::vector<std::string>{"toggleKeyHelp"});
    focus.snapshotActive = true;
    EXPECT_EQ(press(letterKey(U'w', ctrl)), KeyAnswer::pass);
    EXPECT_EQ(press(letterKey(U'j')), KeyAnswer::pass);
    keyboard.setModel(nullptr);
    // Cleared again so that the missing model is the only reason left for the key to pass.
    focus.snapshotActive = false;
    EXPECT_EQ(press(letterKey(U'j')), KeyAnswer::pass) << "no model: nothing to drive";
}

TEST_F(DeckKeyboardTest, TabSwitchesModeOnlyWithTheDelayAndAFreeTab) {
    EXPECT_EQ(press(positionKey(KeyPosition::tab)), KeyAnswer::pass) << "no delay";
    deck.v.programDelayEnabled = true;
    focus.tabFree = false;
    EXPECT_EQ(press(positionKey(KeyPosition::tab)), KeyAnswer::pass);
    focus.tabFree = true;
    EXPECT_EQ(press(positionKey(KeyPosition::tab)), KeyAnswer::consume);
    // The call list is not cleared in between, so the single entry also shows that the two passed
    // presses did nothing.
    EXPECT_EQ(deck.calls, std::vector<std::string>{"showSidebar replay"});
}

}  // namespace
}  // namespace velmorant::test
