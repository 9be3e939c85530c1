#include "ui/kit/WindowShortcuts.h"

#include <QWidget>

#include "diagnostics/AppLog.h"

namespace velmorant {

QAction* WindowShortcuts::holder(const QKeySequence& keys) const {
    auto found = bound_.find(keys.toString(QKeySequence::PortableText));
    return found == bound_.end() ? nullptr : found->second.data();
}

bool WindowShortcuts::bind(QAction* action, const QKeySequence& keys) {
    const QString key = keys.toString(QKeySequence::PortableText);
    if (QAction* held = holder(keys); held && held != action) {
        action->setShortcut({});
        AppLog::shared().warning(LogCategory::ui, [&] {
            return "Shortcut " + key.toStdString() + " already belongs to \"" + held->text().toStdString() +
                   "\"; \"" + action->text().toStdString() + "\" is left without it";
        });
        return false;
    }
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    if (window_ && !window_->actions().contains(action)) window_->addAction(action);
    bound_[key] = action;
    return true;
}

}  // namespace velmorant
