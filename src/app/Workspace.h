#pragma once
// Workspaces: four arrangements of the deck's panels, one per job of the show. Switching
// changes only stored interface layout values and, for two of them, the deck focus; each
// workspace keeps the layout it had when it was last left. Main thread only.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Connection.h"

namespace velmorant {

class AppState;
class DefaultsStore;

enum class Workspace { live, delay, replay, stream };

constexpr std::array<Workspace, 4> allWorkspaces{Workspace::live, Workspace::delay, Workspace::replay,
                                                 Workspace::stream};

struct WorkspaceInfo {
    std::string_view rawValue;
    std::string_view pickerTitle;
    std::string_view menuTitle;
    std::string_view help;
};
const WorkspaceInfo& info(Workspace workspace);
std::optional<Workspace> workspaceFromRawValue(std::string_view text);

namespace WorkspaceLayout {
/// The current workspace's key.
constexpr std::string_view currentKey = "deck.workspace";

// The stored layout values the deck frame reads, one definition for the views and the switch.
// The first six are the stored sizes of the resizable deck areas.
inline constexpr const char* stageHeightKey = "deck.stage.height";
inline constexpr const char* inputsHeightKey = "deck.inputs.height";
inline constexpr const char* previewShareKey = "deck.stage.previewShare";
inline constexpr const char* mixerWidthKey = "audioMixerWidth";
inline constexpr const char* mixerCollapsedKey = "audioMixerCollapsed";
inline constexpr const char* mixerCollapsedStripsKey = "audioMixerCollapsedStrips";
/// "hidden", "docked" or "window".
inline constexpr const char* mixerPlacementKey = "audioMixerPlacement";
inline constexpr const char* mixerCompactKey = "audioMixerCompact";
inline constexpr const char* inspectorOpenKey = "deck.inspectorOpen";
/// A shelf tab's raw value.
inline constexpr const char* inspectorTabKey = "deck.inspectorTab";

/// "deck.workspace.layout." + the raw value: the layout the workspace had when last left.
std::string savedKey(Workspace workspace);
/// The layout keys a workspace owns: the six stored sizes of the resizable deck areas, then
/// the mixer's placement and compactness, and the inspector's state.
const std::vector<std::string>& layoutKeys();
/// The factory layout of `workspace` (an object from layout key to value).
const nlohmann::json& preset(Workspace workspace);
/// The help of the whole picker.
constexpr std::string_view pickerHelp =
    "Workspace (Ctrl+1\u2013Ctrl+4): the same show with the panels arranged for one job. Each keeps its own "
    "layout; switching never touches recording or output.";
}  // namespace WorkspaceLayout

namespace WorkspaceSwitcher {
/// The layout values stored in `defaults`, as an object; keys without a value are left out.
nlohmann::json snapshot(const DefaultsStore& defaults);
/// Writes `layout` into `defaults`: its keys are stored, the other layout keys removed, except
/// that a mixer in its own window stays there.
void apply(const nlohmann::json& layout, DefaultsStore& defaults);
/// The current workspace: "deck.workspace" as a raw value, `live` when absent or unknown.
Workspace current(const DefaultsStore& defaults);
/// Chooses `workspace`: saves the current one's layout and applies the chosen one's (its saved
/// layout, or its preset), then, with a model, adjusts the deck focus (also when `workspace`
/// was already current). No suite: the model's settings suite, else the application's.
void select(Workspace workspace, AppState* state, DefaultsStore* defaults = nullptr);
/// Told after every `select` has written, so each control choosing a workspace shows the stored
/// one again whichever control made the choice. Main thread only.
Signal<>& selected();
}  // namespace WorkspaceSwitcher

/// The Workspace menu as it shows: one checkable item per workspace, Ctrl+1 … Ctrl+4.
struct WorkspaceMenuItem {
    Workspace workspace;
    std::string title;
    std::string shortcut;
    bool checked = false;
    bool operator==(const WorkspaceMenuItem&) const = default;
};
/// The items for the stored current text, "live" when absent (none is checked for a text that
/// is no workspace).
std::vector<WorkspaceMenuItem> workspaceMenuItems(const std::optional<std::string>& stored);

}  // namespace velmorant
