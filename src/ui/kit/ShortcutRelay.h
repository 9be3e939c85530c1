#pragma once
// Carries the keys a window's shortcuts serve the application with (WindowShortcuts::bind) to
// the application's other windows: a press in a window that has no WindowShortcuts of its own
// (the Media, Settings, Keyboard Shortcuts or mixer window) reaches the enabled action of the
// WindowShortcuts whose window was active last, as if that window's shortcut had matched.
//
// The window in front keeps what Qt gives it first: a focused field that claims the keys in its
// shortcut override (a line edit's Ctrl+Z, Ctrl+A, Ctrl+C) and the window's own shortcuts. The
// relay acts only once both have let the press go, and before the focused widget sees it as a
// key press, where a shortcut would too. The actions keep their window context, so two deck
// windows never make the keys ambiguous. Popups and modal dialogs get no relayed keys. One
// application-wide event filter, shared by every WindowShortcuts and gone with the last one.
// Main thread only.
#include <memory>
#include <optional>
#include <vector>

#include <QKeyCombination>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace velmorant {

class WindowShortcuts;

class ShortcutRelay : public QObject {
public:
    /// The relay of the live WindowShortcuts; made (and installed) when none lives.
    static std::shared_ptr<ShortcutRelay> shared();
    ~ShortcutRelay() override;

    void add(WindowShortcuts* shortcuts);
    void remove(WindowShortcuts* shortcuts);
    /// The shortcuts the relay serves other windows from: those whose window was active last.
    WindowShortcuts* front() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ShortcutRelay();
    /// The member whose window `window` is, if any.
    WindowShortcuts* memberOf(const QWidget* window) const;

    std::vector<WindowShortcuts*> members_;
    WindowShortcuts* front_ = nullptr;
    /// A press no field in `window` claimed: relayed when it comes as a key press, dropped when
    /// one of the window's own shortcuts answers it.
    struct Pending {
        QKeyCombination keys;
        QPointer<QWidget> window;
    };
    std::optional<Pending> pending_;
};

}  // namespace velmorant
