#include "ui/menus/AppCommands.h"

#include <QGuiApplication>
#include <QWindow>
#include <QTimer>

#include "ui/menus/AppStateCommands.h"

namespace velmorant {

AppCommands::AppCommands(AppState& state, Environment environment, QObject* parent)
    : QObject(parent), state_(state), environment_(std::move(environment)), commands_(AppStateMenus::commands(state, environment_.shell)) {
    adapter_ = new MenuBarAdapter(environment_.bindShortcut, this);
    adapter_->onTriggered = [this] { scheduleRebuild(); };
    adapter_->onAboutToShow = [this] { rebuild(); };
    watch_ = AppStateMenus::watch(state_, [this] { scheduleRebuild(); });
    // The items that need a focused deck window follow the focus.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::focusWindowChanged, this, [this] { scheduleRebuild(); });
}

AppCommands::~AppCommands() = default;

void AppCommands::install(QMenuBar* bar, QAction* before) {
    adapter_->setMenuBar(bar, before);
    rebuild();
}

MenuSpec AppCommands::deckMenu() const { return DeckMenu::derive(AppStateMenus::deckInputs(state_), *commands_); }

MenuSpec AppCommands::programMenu() const {
    const std::optional<DeckShellActions> shell = environment_.shell ? environment_.shell() : std::nullopt;
    std::function<void()> showEditHistory;
    if (shell) showEditHistory = shell->showEditHistory;
    return ProgramMenu::derive(AppStateMenus::programInputs(state_, shell.has_value()), *commands_, std::move(showEditHistory));
}

MenuSpec AppCommands::timelineMenu() const { return TimelineMenu::derive(AppStateMenus::timelineInputs(state_), *commands_); }

MenuSpec AppCommands::streamMenu() const { return StreamMenu::derive(AppStateMenus::streamInputs(state_), *commands_); }

std::vector<MenuSpec> AppCommands::menus() const { return {deckMenu(), programMenu(), timelineMenu(), streamMenu()}; }

void AppCommands::rebuild() {
    pending_ = false;
    ++rebuildCount_;
    adapter_->apply(menus());
}

void AppCommands::scheduleRebuild() {
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (pending_) rebuild();
    });
}

}  // namespace velmorant
