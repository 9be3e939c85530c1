#pragma once
// A menu read as lines, without opening it: "[Title]" for a section header, "Title >" for a
// submenu, "---" for a separator, "(Title)" for a disabled item, "Title ✓" for a checked one.
#include <QAction>
#include <QMenu>
#include <QStringList>

#include <ostream>

/// Menus read as lines print as one line in failure messages.
inline void PrintTo(const QStringList& lines, std::ostream* os) { *os << lines.join(" | ").toStdString(); }

namespace velmorant::test {

inline QStringList outline(const QMenu& menu) {
    QStringList lines;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            lines << "---";
        } else if (action->data().toString() == "section") {
            lines << "[" + action->text() + "]";
        } else if (action->menu()) {
            lines << action->text() + " >";
        } else {
            QString line = action->isEnabled() ? action->text() : "(" + action->text() + ")";
            if (action->isChecked()) line += " ✓";
            lines << line;
        }
    }
    return lines;
}

inline QAction* actionNamed(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text) return action;
    return nullptr;
}

inline QMenu* submenu(const QMenu& menu, const QString& text) {
    QAction* action = actionNamed(menu, text);
    return action ? action->menu() : nullptr;
}

}  // namespace velmorant::test
