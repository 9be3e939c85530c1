#pragma once
// The deck's keyboard on Qt: one application-wide event filter that turns each key press and
// the focused widget into the plain records of the key dispatch, and carries out its answer.
//
// Qt offers a press to the shortcuts (menu actions) before the focused widget sees it, through
// a ShortcutOverride event: the filter decides there, and accepts the override for the keys the
// deck takes, so no action's shortcut fires; the key press that follows gets the same answer.
// Keys are told apart by their position (the scan code, layout independent, so AZERTY digits
// work unshifted), by `Qt::Key` when there is no scan code.
//
// On Wayland a window may be refused activation (focus-stealing prevention): the deck window
// then stays behind the output window, and the keys still reach the deck through the output
// window.
#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>

#include "control/DeckKeyboard.h"

class QKeyEvent;
class QWidget;
class QWindow;

namespace velmorant {

class DeckKeyFilter final : public QObject {
public:
    /// Widgets that the generic Qt classes do not tell apart, supplied by the window layer.
    struct Hooks {
        /// The project's full-screen Program output window.
        std::function<bool(const QWidget*)> isOutputWindow;
        /// The clip player (it keeps Space and the arrows).
        std::function<bool(const QWidget*)> isClipPlayer;
        /// The media grid, and whether it answers Space itself now.
        std::function<bool(const QWidget*)> isMediaGrid;
        std::function<bool()> mediaGridSpaceCues;
        std::function<bool()> isKeyHelpOpen;
        /// The interface snapshot harness runs.
        std::function<bool()> isSnapshotActive;
        /// The root view's: closes the inspector drawer (true when it did), and opens or closes
        /// the Keyboard Shortcuts window.
        std::function<bool()> closeDrawer;
        std::function<void()> toggleKeyHelp;
        /// The "Space always plays and pauses" preference, read at every press.
        std::function<bool()> spaceAlwaysPlays;
    };

    /// Filters for `deckWindow`, held weakly: once it is gone every key goes on untouched. It may
    /// be the deck's content inside a window of its own: the filter then acts for that window.
    DeckKeyFilter(std::shared_ptr<DeckKeyboard> keyboard, QWidget* deckWindow, Hooks hooks, QObject* parent = nullptr);
    ~DeckKeyFilter() override;

    /// Installs the filter on the application and follows the active window; once only.
    void install();

    /// The press of `event`.
    static KeyPress pressFrom(const QKeyEvent& event);
    /// The layout-independent position of an X11/Wayland key code (evdev + 8); `other` for 0 and
    /// for keys the deck does not know by position.
    static KeyPosition positionFromScanCode(quint32 scanCode);
    /// What has the focus when `focusWidget` (none: the window itself) of `window` gets a key.
    KeyFocus focusFor(const QWidget* window, const QWidget* focusWidget) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyEvent(QWidget* receiver, QKeyEvent* event);
    void mousePress(QWidget* receiver);
    void focusWindowChanged(QWindow* window);
    bool isListOrPlayer(const QWidget* widget) const;
    /// The top-level window that shows the deck; none once the deck is gone.
    QWidget* deckTopLevel() const;

    std::shared_ptr<DeckKeyboard> keyboard_;
    QPointer<QWidget> deckWindow_;
    Hooks hooks_;
    bool installed_ = false;
    QPointer<QWidget> lastActiveWindow_;
    /// The widget that last got the focus by Tab, Backtab or a shortcut, while it keeps it.
    QPointer<QWidget> keyboardFocus_;
    /// A Tab or Backtab press is being delivered (until its release).
    bool tabPressed_ = false;
    /// The time of the mouse press seen last.
    quint64 lastMouseTime_ = 0;

    /// The answer given to the last ShortcutOverride, for the key press that follows it.
    struct Decided {
        int key = 0;
        int modifiers = 0;
        quint64 timestamp = 0;
        KeyAnswer answer = KeyAnswer::pass;
        bool valid = false;
    } decided_;
};

}  // namespace velmorant
