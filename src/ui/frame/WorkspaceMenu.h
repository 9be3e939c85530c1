#pragma once
// The "Workspace" menu of a deck window's menu bar: one checkable item per workspace with
// Ctrl+1 … Ctrl+4, checked by the stored current workspace. What it shows comes from
// `workspaceMenuItems`; choosing an item switches through `WorkspaceSwitcher`.
class QMenu;
class QMenuBar;

namespace velmorant {

class AppState;
class WindowShortcuts;

QMenu* addWorkspaceMenu(QMenuBar& bar, AppState& state, WindowShortcuts& shortcuts);

}  // namespace velmorant
