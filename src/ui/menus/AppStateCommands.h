#pragma once
// The menus over the application model: their inputs read from it, their commands acting on it,
// and the model values whose change makes a menu stale. Only AppStateCommands.cpp sees the model.
#include <functional>
#include <memory>
#include <vector>

#include "base/Connection.h"
#include "ui/menus/model/DeckMenu.h"
#include "ui/menus/model/FileMenus.h"
#include "ui/menus/model/MediaMenu.h"
#include "ui/frame/model/DeckShellActions.h"
#include "ui/menus/model/ProgramMenu.h"
#include "ui/menus/model/StreamMenu.h"
#include "ui/menus/model/TimelineMenu.h"
#include "ui/menus/model/ViewMenus.h"

class QWidget;

namespace velmorant {

class AppState;

namespace AppStateMenus {
DeckMenuInputs deckInputs(const AppState& state);
/// `hasShell`: a deck window is focused.
ProgramMenuInputs programInputs(const AppState& state, bool hasShell);
TimelineMenuInputs timelineInputs(const AppState& state);
StreamMenuInputs streamInputs(const AppState& state);
MediaMenuInputs mediaInputs(AppState& state);
/// The stored workspace and input tile height the View menu shows.
void readStoredLayout(const AppState& state, ViewMenuInputs& in);
/// The focused deck window's actions; none while no deck window is focused.
using ShellSource = std::function<std::optional<DeckShellActions>()>;
/// What the commands reach beyond the model: the focused deck window and the window system.
struct CommandEnvironment {
    ShellSource shell;
    std::function<void(std::string_view id)> openWindow;
    std::function<void(std::string_view id)> dismissWindow;
    std::function<bool()> isKeyHelpOpen;
    /// None: the desktop's browser.
    std::function<void(const std::string& url)> openUrl;
    /// Brings the main deck window forward or opens one; none: opens the window "main".
    std::function<void()> showMainWindow;
    /// The application's quit path (which may ask first); none: nothing.
    std::function<void()> quit;
};
FileMenuInputs fileInputs(const AppState& state);
/// Undo (or redo) of `focus` when it is a text being edited; false when it is none.
bool undoText(QWidget* focus, bool redo);
/// The commands acting on `state`, which must outlive them, and on `environment`.
std::unique_ptr<MenuCommands> commands(AppState& state, CommandEnvironment environment);
/// Connections that call `changed` whenever a value the menus read changes.
std::vector<Connection> watch(AppState& state, const std::function<void()>& changed);
}  // namespace AppStateMenus

}  // namespace velmorant
