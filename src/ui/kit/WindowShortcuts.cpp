/*
 * Keeps a table from key text to the action of one window that holds those keys, and stays entered
 * in the shared relay from construction to destruction. bind consults the table through holder
 * before it gives keys away, and served narrows the same lookup to keys marked for the whole
 * application.
 */
#include "ui/kit/WindowShortcuts.h"

#include <QWidget>

#include "diagnostics/AppLog.h"
#include "ui/kit/ShortcutRelay.h"

namespace velmorant {

WindowShortcuts::WindowShortcuts(QWidget* window) : window_(window), relay_(ShortcutRelay::shared()) {
    relay_->add(this);
}

WindowShortcuts::~WindowShortcuts() { relay_->remove(this); }

QAction* WindowShortcuts::holder(const QKeySequence& keys) const {
    auto found = bound_.find(keys.toString(QKeySequence::PortableText));
    // The entries are QPointers, so a deleted action reads as null and its keys can be bound
    // again.
    return found == bound_.end() ? nullptr : found->second.data();
}

QAction* WindowShortcuts::served(const QKeySequence& keys) const {
    const QString key = keys.toString(QKeySequence::PortableText);
    if (!served_.contains(key)) return nullptr;
    QAction* action = holder(keys);
    // An action's earlier entry stays in the table when it gets new keys: bound to F5 and then to
    // F6, it is found under both. Comparing with its present shortcut keeps F5 from reaching it.
    return action && action->isEnabled() && action->shortcut() == keys ? action : nullptr;
}

bool WindowShortcuts::bind(QAction* action, const QKeySequence& keys, bool servesApplication) {
    const QString key = keys.toString(QKeySequence::PortableText);
    if (QAction* held = holder(keys); held && held != action) {
        action->setShortcut({});
        AppLog::shared().warning(LogCategory::ui, [&] {
            return "Shortcut " + key.toStdString() + " already belongs to \"" + held->text().toStdString() +
                   "\"; \"" + action->text().toStdString() + "\" is left without it";
        });
        return false;
    }
    // Bound to this window only: the relay carries the keys to other windows, so that two deck
    // windows never hold the same application-wide keys (Qt would fire neither).
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    if (window_ && !window_->actions().contains(action)) window_->addAction(action);
    bound_[key] = action;
    // Binding the same action to the same keys again gets this far, so a repeated call can switch
    // the application-wide mark on or off.
    if (servesApplication) served_.insert(key);
    else served_.erase(key);
    return true;
}

}  // namespace velmorant
