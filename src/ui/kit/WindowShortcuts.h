#pragma once
// The keyboard shortcuts of one window. Qt fires neither of two enabled actions that share a
// shortcut in one window (it reports an ambiguous shortcut instead), so each shortcut is bound
// here once: a second action asking for a shortcut already bound keeps none, and a warning is
// logged naming both.
#include <map>

#include <QAction>
#include <QKeySequence>
#include <QPointer>

namespace velmorant {

class WindowShortcuts {
public:
    explicit WindowShortcuts(QWidget* window) : window_(window) {}
    /// Gives `action` the shortcut `keys` and adds it to the window; false (and no shortcut)
    /// when another live action of this window holds those keys.
    bool bind(QAction* action, const QKeySequence& keys);
    /// The action that holds `keys`, if any.
    QAction* holder(const QKeySequence& keys) const;

private:
    QPointer<QWidget> window_;
    std::map<QString, QPointer<QAction>> bound_;
};

}  // namespace velmorant
