#pragma once
// The menus over the application model: their inputs read from it, their commands acting on it,
// and the model values whose change makes a menu stale. Only AppStateCommands.cpp sees the model.
#include <functional>
#include <memory>
#include <vector>

#include "base/Connection.h"
#include "ui/menus/DeckMenu.h"
#include "ui/menus/ProgramMenu.h"

namespace velmorant {

class AppState;

namespace AppStateMenus {
DeckMenuInputs deckInputs(const AppState& state);
/// `hasShell`: a deck window is focused.
ProgramMenuInputs programInputs(const AppState& state, bool hasShell);
/// The commands acting on `state`, which must outlive them.
std::unique_ptr<MenuCommands> commands(AppState& state);
/// Connections that call `changed` whenever a value the menus read changes.
std::vector<Connection> watch(AppState& state, const std::function<void()>& changed);
}  // namespace AppStateMenus

}  // namespace velmorant
