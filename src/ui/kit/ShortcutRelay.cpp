/*
 * Watches the whole application's key events and triggers an action of the last active member
 * window when another window leaves a press unused. A ShortcutOverride that reaches a window
 * unclaimed is remembered in pending_; a Shortcut event clears it, and the matching KeyPress
 * consumes it. Members register through add and must leave through remove before they are
 * destroyed, because the relay holds plain pointers.
 */
#include "ui/kit/ShortcutRelay.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>

#include "ui/kit/WindowShortcuts.h"

namespace velmorant {

std::shared_ptr<ShortcutRelay> ShortcutRelay::shared() {
    // Held weakly, so the relay and its filter go when the last holder lets go.
    static std::weak_ptr<ShortcutRelay> live;
    std::shared_ptr<ShortcutRelay> relay = live.lock();
    if (!relay) {
        relay.reset(new ShortcutRelay);
        live = relay;
    }
    return relay;
}

ShortcutRelay::ShortcutRelay() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

ShortcutRelay::~ShortcutRelay() {
    // During shutdown the application object may already be gone.
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void ShortcutRelay::add(WindowShortcuts* shortcuts) { members_.push_back(shortcuts); }

void ShortcutRelay::remove(WindowShortcuts* shortcuts) {
    std::erase(members_, shortcuts);
    // A front_ left pointing at a removed member would dangle.
    if (front_ == shortcuts) front_ = nullptr;
}

WindowShortcuts* ShortcutRelay::front() const {
    if (front_) return front_;
    // None active yet: the newest with a window.
    for (auto it = members_.rbegin(); it != members_.rend(); ++it)
        if ((*it)->window()) return *it;
    return nullptr;
}

WindowShortcuts* ShortcutRelay::memberOf(const QWidget* window) const {
    for (WindowShortcuts* member : members_)
        if (member->window() && member->window()->window() == window) return member;
    return nullptr;
}

bool ShortcutRelay::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::Shortcut &&
        type != QEvent::WindowActivate)
        return false;
    if (type == QEvent::Shortcut) {
        // The window's own shortcut answered the press.
        pending_.reset();
        return false;
    }
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (type == QEvent::WindowActivate) {
        // Activating a window without a member leaves front_ alone, which is what lets that window
        // be served.
        if (widget->isWindow())
            if (WindowShortcuts* member = memberOf(widget)) front_ = member;
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // The override climbs from the focused widget to its window while none claims it: at
        // the window, nothing in it wants the keys as typing.
        pending_.reset();
        if (!widget->isWindow() || memberOf(widget) || widget->windowType() == Qt::Popup ||
            QApplication::activeModalWidget())
            return false;
        const WindowShortcuts* from = front();
        if (from && from->served(QKeySequence(key->keyCombination()))) pending_ = Pending{key->keyCombination(), widget};
        return false;
    }
    // A key press after an unclaimed override that no shortcut of the window took.
    if (!pending_) return false;
    // Taken and cleared at once, so one override relays at most one press, even if the checks
    // below fail.
    const Pending pending = *std::exchange(pending_, std::nullopt);
    if (pending.window != widget->window() || pending.keys != key->keyCombination()) return false;
    const WindowShortcuts* from = front();
    // Looked up again because the action may have changed since the override.
    QAction* action = from ? from->served(QKeySequence(pending.keys)) : nullptr;
    if (!action) return false;
    action->trigger();
    // Swallows the press, so the focused widget does not handle it as well.
    return true;
}

}  // namespace velmorant
