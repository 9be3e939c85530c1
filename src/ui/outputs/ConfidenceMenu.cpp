/*
 * Builds the full-screen entries of a context menu from a view state derived once, when the menu
 * is filled. The actions then call back into the monitors registry to open or close windows.
 */
#include "ui/outputs/ConfidenceMenu.h"


namespace velmorant {

void ConfidenceMenu::addTo(QMenu& menu, ConfidenceSource source, ConfidenceMonitors& monitors,
                           const AppSettings& settings, const ProgramState& program, SwitchingState& switching,
                           const MonitorPictures& pictures) {
    const ViewState view = ConfidenceMenuRules::derive(source, monitors.displays(settings, program), monitors.shown());
    QMenu* submenu = menu.addMenu(QString::fromStdString(view.menuTitle));
    submenu->setToolTipsVisible(true);
    submenu->menuAction()->setToolTip(QString::fromStdString(view.help));
    submenu->menuAction()->setStatusTip(QString::fromStdString(view.help));
    for (auto& toggle : view.toggles) {
        QAction* action = submenu->addAction(QString::fromStdString(toggle.label));
        action->setCheckable(true);
        // The state is set before toggled is connected; the other way round, a checked entry would
        // open its window again while the menu is being built.
        action->setChecked(toggle.checked);
        action->setEnabled(toggle.enabled);
        action->setData(QString::fromStdString(toggle.displayID));
        QObject::connect(action, &QAction::toggled, &menu,
                         [&monitors, &switching, pictures, source, id = toggle.displayID](bool on) {
                             if (on)
                                 monitors.show(source, id, switching, pictures);
                             else
                                 monitors.hide(id);
                         });
    }
    if (view.closeTitle) {
        QAction* close = menu.addAction(QString::fromStdString(*view.closeTitle));
        QObject::connect(close, &QAction::triggered, &menu, [&monitors, source] { monitors.hide(source); });
    }
}

}  // namespace velmorant
