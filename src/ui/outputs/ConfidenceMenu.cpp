#include "ui/outputs/ConfidenceMenu.h"

#include "app/AppState.h"

namespace velmorant {

ConfidenceMenu::ViewState ConfidenceMenu::derive(ConfidenceSource source,
                                                 const std::vector<ConfidenceMonitors::Display>& displays,
                                                 const std::map<std::string, ConfidenceSource>& shown) {
    const std::string name(title(source));
    ViewState state;
    state.menuTitle = "Show " + name + " Full Screen On";
    state.help =
        "A full-screen copy for the people around you (Esc on that display closes it). It is not an audience: "
        "nothing turns red for it.";
    bool anyShows = false;
    for (auto& display : displays) {
        Toggle toggle;
        toggle.displayID = display.id;
        toggle.label = display.name;
        if (display.isMain) toggle.label += " (this display)";
        if (display.hasOutputWindow) toggle.label += " — Output Window";
        auto found = shown.find(display.id);
        toggle.checked = found != shown.end() && found->second == source;
        toggle.enabled = !display.hasOutputWindow;
        state.toggles.push_back(std::move(toggle));
    }
    for (auto& [id, shownSource] : shown) anyShows = anyShows || shownSource == source;
    if (anyShows) state.closeTitle = "Close " + name + " Full Screen";
    return state;
}

void ConfidenceMenu::addTo(QMenu& menu, ConfidenceSource source, ConfidenceMonitors& monitors, AppState& state) {
    const ViewState view = derive(source, monitors.displays(state.settings(), state), monitors.shown());
    QMenu* submenu = menu.addMenu(QString::fromStdString(view.menuTitle));
    submenu->setToolTipsVisible(true);
    submenu->menuAction()->setToolTip(QString::fromStdString(view.help));
    submenu->menuAction()->setStatusTip(QString::fromStdString(view.help));
    for (auto& toggle : view.toggles) {
        QAction* action = submenu->addAction(QString::fromStdString(toggle.label));
        action->setCheckable(true);
        action->setChecked(toggle.checked);
        action->setEnabled(toggle.enabled);
        action->setData(QString::fromStdString(toggle.displayID));
        QObject::connect(action, &QAction::toggled, &menu,
                         [&monitors, &state, source, id = toggle.displayID](bool on) {
                             if (on)
                                 monitors.show(source, id, state);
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
