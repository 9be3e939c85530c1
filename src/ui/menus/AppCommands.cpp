/*
 * Derives all the application's menus from the current state and hands the full set to the menu
 * bar adapter. State changes, triggered items and focus changes ask for a rebuild on the next
 * event-loop turn, while a menu about to show gets one at once. Every rebuild reads its inputs
 * afresh and replaces the whole set, so no derived menu is kept between rebuilds.
 */
#include "ui/menus/AppCommands.h"

#include <QGuiApplication>
#include <QWindow>
#include <QTimer>

#include "ui/menus/AppStateCommands.h"

namespace velmorant {

namespace {

/// There is no global menu bar here: the deck window's menu bar serves every window of the
/// application, so each item's keys reach it from any of them.
void serveEveryWindow(std::vector<MenuItem>& items) {
    for (MenuItem& item : items) {
        item.applicationWide = true;
        // Items inside submenus have to be marked as well, or their keys would be left out.
        serveEveryWindow(item.children);
    }
}

}  // namespace

// `environment` has been moved from once `environment_` is made, so later code must read the
// member. `commands_` is built from that member, which therefore has to stay declared before it.
AppCommands::AppCommands(AppState& state, Environment environment, QObject* parent)
    : QObject(parent),
      state_(state),
      environment_(std::move(environment)),
      commands_(AppStateMenus::commands(state, environment_.commands)) {
    adapter_ = new MenuBarAdapter(environment_.bindShortcut, this);
    // A trigger only schedules, so the menus are not applied again from within its own callback; a
    // showing menu cannot wait for the next turn.
    adapterTriggers_ = adapter_->connectTriggered([this] { scheduleRebuild(); });
    adapterShows_ = adapter_->connectAboutToShow([this] { rebuild(); });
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
    // An unset callback and a callback that returns nothing both count as no shell, which leaves
    // `showEditHistory` empty.
    const std::optional<DeckShellActions> shell = environment_.commands.shell ? environment_.commands.shell() : std::nullopt;
    std::function<void()> showEditHistory;
    if (shell) showEditHistory = shell->showEditHistory;
    return ProgramMenu::derive(AppStateMenus::programInputs(state_, shell.has_value()), *commands_, std::move(showEditHistory));
}

MenuSpec AppCommands::timelineMenu() const { return TimelineMenu::derive(AppStateMenus::timelineInputs(state_), *commands_); }

MenuSpec AppCommands::streamMenu() const { return StreamMenu::derive(AppStateMenus::streamInputs(state_), *commands_); }

MenuSpec AppCommands::mediaMenu() const { return MediaMenu::derive(AppStateMenus::mediaInputs(state_), *commands_); }

MenuSpec AppCommands::viewMenu() const { return ViewMenus::view(viewInputs(), *commands_); }
MenuSpec AppCommands::windowMenu() const { return ViewMenus::window(*commands_); }
MenuSpec AppCommands::fileMenu() const { return FileMenus::file(AppStateMenus::fileInputs(state_), *commands_); }
MenuSpec AppCommands::editMenu() const { return FileMenus::edit(*commands_); }

MenuSpec AppCommands::helpMenu() const {
    MenuSpec help = ViewMenus::help(viewInputs(), *commands_);
    for (MenuItem& item : FileMenus::helpTail(AppStateMenus::fileInputs(state_), *commands_))
        help.items.push_back(std::move(item));
    return help;
}

ViewMenuInputs AppCommands::viewInputs() const {
    const std::optional<DeckShellActions> shell = environment_.commands.shell ? environment_.commands.shell() : std::nullopt;
    ViewMenuInputs in{.hasShell = shell.has_value(),
                      .drawerPresented = shell && shell->isDrawerPresented,
                      .mixerPlacement = commands_->mixerPlacement()};
    AppStateMenus::readStoredLayout(state_, in);
    return in;
}

std::vector<MenuSpec> AppCommands::menus() const {
    // The application's menus stand after View and before Window.
    std::vector<MenuSpec> menus{fileMenu(),     editMenu(),   viewMenu(),   deckMenu(),   programMenu(),
                                timelineMenu(), streamMenu(), mediaMenu(), windowMenu(), helpMenu()};
    // The mark is set here only, so a single menu taken from `deckMenu()` or its siblings does not
    // carry it.
    for (MenuSpec& menu : menus) serveEveryWindow(menu.items);
    return menus;
}

void AppCommands::rebuild() {
    // Cancels a queued rebuild: if a menu opens after a change but before the timer fires, the
    // timer finds false and the count rises by 1, not 2.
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
