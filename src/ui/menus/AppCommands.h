#pragma once
// The application's command set: the Deck and Program menus (and the others as they come) on a
// deck window's menu bar, derived from the model and kept current while the menus are closed, so
// that enabling, and with it each shortcut, follows the model. A change of the values the menus
// read rebuilds them at most once per event-loop turn; opening a menu rebuilds it at once.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>

#include "base/Connection.h"
#include "ui/menus/AppStateCommands.h"
#include "ui/menus/MenuBarAdapter.h"
#include "ui/menus/model/MenuSpec.h"
#include "ui/menus/model/ViewMenus.h"

class QMenuBar;

namespace velmorant {

class AppState;
class MenuCommands;

class AppCommands : public QObject {
public:
    struct Environment {
        /// The focused deck window and the window system, as the commands reach them.
        AppStateMenus::CommandEnvironment commands;
        /// The window's shortcut binding; none: each action binds its own.
        MenuBarAdapter::ShortcutBinder bindShortcut;
    };

    AppCommands(AppState& state, Environment environment, QObject* parent = nullptr);
    ~AppCommands() override;

    /// Puts the menus on `bar`, before `before` (none: at the end), and applies them.
    void install(QMenuBar* bar, QAction* before = nullptr);

    MenuSpec deckMenu() const;
    MenuSpec programMenu() const;
    MenuSpec timelineMenu() const;
    MenuSpec streamMenu() const;
    MenuSpec mediaMenu() const;
    MenuSpec fileMenu() const;
    MenuSpec editMenu() const;
    MenuSpec viewMenu() const;
    MenuSpec windowMenu() const;
    MenuSpec helpMenu() const;
    /// The commands the menus call (for tests).
    MenuCommands& commands() { return *commands_; }
    std::vector<MenuSpec> menus() const;

    /// Derives and applies every menu now.
    void rebuild();
    /// Rebuilds once the event loop turns; more requests before then add nothing.
    void scheduleRebuild();

    MenuBarAdapter& adapter() { return *adapter_; }
    int rebuildCount() const { return rebuildCount_; }

private:
    ViewMenuInputs viewInputs() const;

    AppState& state_;
    Environment environment_;
    std::unique_ptr<MenuCommands> commands_;
    MenuBarAdapter* adapter_ = nullptr;
    std::vector<Connection> watch_;
    bool pending_ = false;
    int rebuildCount_ = 0;
    // The adapter's triggers and menus showing, which rebuild the menus.
    Connection adapterTriggers_;
    Connection adapterShows_;
};

}  // namespace velmorant
