#pragma once
// The menus over the application model: their inputs read from it, their commands acting on it
// and on the window system, and the model values whose change makes a menu stale.
#include <functional>
#include <memory>
#include <vector>

#include "base/Connection.h"
#include "ui/menus/model/AppStateMenuCommands.h"
#include "ui/menus/model/DeckMenu.h"
#include "ui/menus/model/FileMenus.h"
#include "ui/menus/model/MediaMenu.h"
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
StreamMenuInputs streamInputs(const AppState& state);
MediaMenuInputs mediaInputs(AppState& state);
/// The stored workspace and input tile height the View menu shows.
void readStoredLayout(const AppState& state, ViewMenuInputs& in);
FileMenuInputs fileInputs(const AppState& state);
/// Undo (or redo) of `focus` when it is a text being edited; false when it is none.
bool undoText(QWidget* focus, bool redo);
/// The commands acting on `state`, which must outlive them, and on `environment`; the window
/// hooks it leaves out act on the application's active window and focused text, the About box is
/// a message box, and a URL opens in the desktop's browser.
std::unique_ptr<MenuCommands> commands(AppState& state, CommandEnvironment environment);
/// Connections that call `changed` whenever a value the menus read changes.
std::vector<Connection> watch(AppState& state, const std::function<void()>& changed);
}  // namespace AppStateMenus

}  // namespace velmorant
