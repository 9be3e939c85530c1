#pragma once
// The keyboard shortcuts of one window. Qt fires neither of two enabled actions that share a
// shortcut in one window (it reports an ambiguous shortcut instead), so each shortcut is bound
// here once: a second action asking for a shortcut already bound keeps none, and a warning is
// logged naming both.
//
// A shortcut bound as serving the application also answers while another window of the
// application is in front (ShortcutRelay): this desktop has no global menu bar, so the keys of a
// deck window's menus must reach it from the Media, Settings or mixer window too.
#include <map>
#include <memory>
#include <set>

#include <QAction>
#include <QKeySequence>
#include <QPointer>

namespace velmorant {

class ShortcutRelay;

class WindowShortcuts {
public:
    explicit WindowShortcuts(QWidget* window);
    ~WindowShortcuts();
    WindowShortcuts(const WindowShortcuts&) = delete;
    WindowShortcuts& operator=(const WindowShortcuts&) = delete;

    /// Gives `action` the shortcut `keys` and adds it to the window; false (and no shortcut)
    /// when another live action of this window holds those keys. `servesApplication`: the keys
    /// also reach the action from windows that hold no shortcuts of their own, while this
    /// window is the one of its kind active last.
    bool bind(QAction* action, const QKeySequence& keys, bool servesApplication = false);
    /// The action that holds `keys`, if any.
    QAction* holder(const QKeySequence& keys) const;
    /// The enabled action bound serving the application under `keys`, if any.
    QAction* served(const QKeySequence& keys) const;
    /// The window the shortcuts belong to.
    QWidget* window() const { return window_; }

private:
    QPointer<QWidget> window_;
    std::map<QString, QPointer<QAction>> bound_;
    std::set<QString> served_;
    std::shared_ptr<ShortcutRelay> relay_;
};

}  // namespace velmorant
