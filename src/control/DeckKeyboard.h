#pragma once
// The deck's single keys. Every key press of the application passes through here before the
// windows and menus see it: a press that something else owns (a text field, a list, the clip
// player, the media grid, a menu shortcut, the full-screen Program output) goes on untouched,
// the deck's own keys call the deck operations, and keys not allowed now are refused with an
// alert, the same kind at most once per 5 seconds.
//
// Plain C++ over two records the window layer fills in: the press (its layout-independent
// position, the characters it types with Shift applied, the modifiers, whether it repeats)
// and what has the keyboard focus. Main thread only.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "control/DeckModel.h"
#include "control/KeyChord.h"

namespace velmorant {

/// Where a key sits on the keyboard, whatever the layout: the keys the deck knows by position.
enum class KeyPosition : uint8_t {
    other,
    digit1, digit2, digit3, digit4, digit5, digit6, digit7, digit8,
    digit0,
    returnKey, keypadEnter, escape, tab, space, backspace, forwardDelete,
    left, right, down, up,
};

/// The number of a digit key 1 to 8; none for any other position (0 included).
std::optional<int> digitNumber(KeyPosition position);
bool isArrow(KeyPosition position);

/// One key press.
struct KeyPress {
    KeyPosition position = KeyPosition::other;
    /// The first character the key types with Shift applied and the other modifiers ignored
    /// (0: none, as for a function key or a dead key), and how many characters it types.
    char32_t character = 0;
    int characterCount = 0;
    KeyModifiers modifiers;
    bool autoRepeat = false;

    /// The first character, lower-cased; none when the press types nothing.
    std::optional<char32_t> letter() const;
    /// The press types exactly this one character.
    bool typesExactly(char32_t c) const { return characterCount == 1 && character == c; }
};

/// The window that is active when the key is pressed.
enum class KeyWindow : uint8_t { deck, output, other };

/// What holds the keyboard focus, and the windows around it.
struct KeyFocus {
    KeyWindow window = KeyWindow::deck;
    /// The deck window exists, and is shown and not minimised.
    bool deckWindowExists = true;
    bool deckWindowShown = true;
    /// The active output window overlaps the deck window (both on one screen).
    bool outputOverlapsDeck = false;
    /// A text field or text editor has focus, and what its undo history allows.
    bool text = false;
    bool textCanUndo = false;
    bool textCanRedo = false;
    /// A list or grid of items, the clip player, or the media grid has focus.
    bool list = false;
    bool clipPlayer = false;
    bool mediaGrid = false;
    /// The media grid answers Space itself (it cues the selected item).
    bool mediaGridSpaceCues = false;
    /// Nothing that takes Tab has focus (Tab is free for the deck's mode switch).
    bool tabFree = true;
    /// The keys a control reached with the keyboard uses itself: Space presses a button or
    /// opens a drop-down, Up and Down choose a drop-down's item, the arrows move a slider.
    struct ControlKeys {
        bool space = false;
        bool upDown = false;
        bool leftRight = false;
    } controlKeys;
    /// A child window of the deck window is visible.
    bool childWindowVisible = false;
    /// The Keyboard Shortcuts window is open.
    bool helpOpen = false;
    /// The interface snapshot harness runs: every key goes on untouched.
    bool snapshotActive = false;
};

/// What becomes of a press.
enum class KeyAnswer : uint8_t {
    /// Goes on to the focus, the menus and the windows as if the deck were not there.
    pass,
    /// The deck took it: nothing else sees it.
    consume,
    /// The focused widget gets it, but no menu shortcut does.
    toFocus,
};

/// The window layer's part: closing the inspector drawer, the Keyboard Shortcuts window,
/// leaving a text field, and making the deck window active again.
struct DeckKeyShell {
    /// Closes the inspector drawer when it is open and may close; true when it closed it.
    std::function<bool()> closeDrawer;
    std::function<void()> toggleKeyHelp;
    /// Takes the focus from the text field to the window itself.
    std::function<void()> endTextEditing;
    std::function<void()> activateDeckWindow;
    /// The operator's preference, read at every press: Space plays and pauses the deck even
    /// while a control reached with the keyboard would press or open itself with it.
    std::function<bool()> spaceAlwaysPlays;
};

/// The titles and details of the keyboard's own refusals.
namespace KeyRefusals {
inline constexpr std::string_view commandRTitle = "Press R for Vazaro";
/// "Ctrl+R is not a shortcut, so it can never be mistaken for Ctrl+Shift+R (Start or Stop Recording)."
std::string commandRDetail();
}  // namespace KeyRefusals

class DeckKeyboard {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    /// How long a refusal of one kind stays quiet after it was posted.
    static constexpr std::chrono::milliseconds refusalInterval{5000};

    /// `now` measures the refusal intervals and the last deck key (a steady clock, so a step of
    /// the wall clock cannot silence refusals); the steady clock when none.
    explicit DeckKeyboard(Clock now = {});

    /// The model the keys act on (its values, the deck operations and its actions); none: every
    /// key passes. Not owned.
    void setModel(DeckModel* deck);
    void setShell(DeckKeyShell shell) { shell_ = std::move(shell); }

    /// One key press, as the application-wide monitor sees it.
    KeyAnswer keyDown(const KeyPress& press, const KeyFocus& focus);

private:
    KeyAnswer deckPath(const KeyPress& press, const KeyFocus& focus);
    bool handle(const KeyPress& press, const KeyFocus& focus);
    bool dispatch(const KeyPress& press, const KeyFocus& focus, bool printable);
    void refuse(std::string_view key, std::string_view title, std::string_view detail);
    void refuseRemoval(std::string_view key);

    Clock now_;
    DeckModel* deck_ = nullptr;
    DeckKeyShell shell_;
    /// When each kind of refusal was last posted; the kinds are the constant keys of the .cpp.
    std::unordered_map<std::string_view, std::chrono::steady_clock::time_point> lastRefusal_;
};

}  // namespace velmorant
