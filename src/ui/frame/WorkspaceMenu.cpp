/*
 * Builds a checkable menu from workspaceMenuItems and keeps its checks equal to the workspace
 * stored in the defaults. A triggered item that comes out checked switches through
 * WorkspaceSwitcher; a shared refresh then rereads the stored value, so the checks don't rest on
 * what Qt toggled by itself. The same refresh runs while the menu is built and each time it is
 * about to open.
 */
#include "ui/frame/WorkspaceMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/AppState.h"
#include "app/Workspace.h"
#include "ui/kit/WindowShortcuts.h"

namespace velmorant {

QMenu* addWorkspaceMenu(QMenuBar& bar, AppState& state, WindowShortcuts& shortcuts) {
    QMenu* menu = bar.addMenu("Workspace");
    std::vector<QAction*> actions;
    for (const WorkspaceMenuItem& item : workspaceMenuItems(std::nullopt)) {
        QAction* action = menu->addAction(QString::fromStdString(item.title));
        action->setCheckable(true);
        shortcuts.bind(action, QKeySequence(QString::fromStdString(item.shortcut)));
        // Turning an item off does nothing: the stored workspace decides the checks.
        QObject::connect(action, &QAction::triggered, menu, [&state, workspace = item.workspace](bool on) {
            if (on) WorkspaceSwitcher::select(workspace, &state);
        });
        actions.push_back(action);
    }
    // The actions are captured by value because this lambda outlives the function.
    auto refresh = [&state, actions] {
        const auto stored = state.settings().defaults()->object(WorkspaceLayout::currentKey);
        const auto items = workspaceMenuItems(stored ? std::optional<std::string>(stored->is_string()
                                                                                      ? stored->get<std::string>()
                                                                                      : std::string())
                                                     : std::nullopt);
        for (size_t n = 0; n < actions.size(); ++n) actions[n]->setChecked(items[n].checked);
    };
    QObject::connect(menu, &QMenu::aboutToShow, menu, refresh);
    // Connected after the switching handler, so on a click Qt runs the refresh second, once the
    // switch has been asked for.
    for (QAction* action : actions) QObject::connect(action, &QAction::triggered, menu, refresh);
    refresh();
    return menu;
}

}  // namespace velmorant
