#pragma once
// The menus over the application model: their inputs read from it, their commands acting on it,
// and the model values whose change makes a menu stale. Only AppStateCommands.cpp sees the model.
#include <functional>
#include <memory>
#include <vector>

#include "base/Connection.h"
#include "ui/menus/DeckMenu.h"
#include "ui/frame/DeckShellActions.h"
#include "ui/menus/ProgramMenu.h"
#include "ui/menus/StreamMenu.h"
#include "ui/menus/TimelineMenu.h"

namespace velmorant {

class AppState;

namespace AppStateMenus {
DeckMenuInputs deckInputs(const AppState& state);
/// `hasShell`: a deck window is focused.
ProgramMenuInputs programInputs(const AppState& state, bool hasShell);
TimelineMenuInputs timelineInputs(const AppState& state);
StreamMenuInputs streamInputs(const AppState& state);
/// The focused deck window's actions; none while no deck window is focused.
using ShellSource = std::function<std::optional<DeckShellActions>()>;
/// The commands acting on `state`, which must outlive them, and on the focused deck window.
std::unique_ptr<MenuCommands> commands(AppState& state, ShellSource shell);
/// Connections that call `changed` whenever a value the menus read changes.
std::vector<Connection> watch(AppState& state, const std::function<void()>& changed);
}  // namespace AppStateMenus

}  // namespace velmorant
