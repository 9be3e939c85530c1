#include "app/Workspace.h"

#include "app/AppState.h"
#include "settings/AppSettings.h"
#include "settings/DefaultsStore.h"

namespace velmorant {

const WorkspaceInfo& info(Workspace workspace) {
    static const std::array<WorkspaceInfo, 4> infos{{
        {"live", "Live", "Live Production", "Live Production: Preview, Program, the inputs and the Audio Mixer."},
        {"delay", "Delay", "Delay Editing",
         "Delay Editing: a large timeline with the Live and On Air heads; the mixer folds away."},
        {"replay", "Vazaro", "Vazaro", "Vazaro: the deck in Vazaro mode with the Clips inspector."},
        {"stream", "Stream", "Stream Monitoring",
         "Stream Monitoring: Program with the Stream inspector (health and destinations) and a compact mixer."},
    }};
    return infos[size_t(workspace)];
}

std::optional<Workspace> workspaceFromRawValue(std::string_view text) {
    for (Workspace workspace : allWorkspaces)
        if (info(workspace).rawValue == text) return workspace;
    return std::nullopt;
}

namespace WorkspaceLayout {

std::string savedKey(Workspace workspace) { return "deck.workspace.layout." + std::string(info(workspace).rawValue); }

const std::vector<std::string>& layoutKeys() {
    static const std::vector<std::string> keys{stageHeightKey,    inputsHeightKey,         previewShareKey,
                                               mixerWidthKey,     mixerCollapsedKey,       mixerCollapsedStripsKey,
                                               mixerPlacementKey, mixerCompactKey,         inspectorOpenKey,
                                               inspectorTabKey};
    return keys;
}

const nlohmann::json& preset(Workspace workspace) {
    static const std::array<nlohmann::json, 4> presets{
        nlohmann::json{{"audioMixerPlacement", "docked"},
                       {"audioMixerCollapsed", false},
                       {"audioMixerCompact", false},
                       {"deck.inspectorOpen", false}},
        nlohmann::json{{"audioMixerPlacement", "docked"},
                       {"audioMixerCollapsed", true},
                       {"deck.inputs.height", 58.0},
                       {"deck.inspectorOpen", false}},
        nlohmann::json{{"audioMixerPlacement", "docked"},
                       {"audioMixerCollapsed", true},
                       {"deck.inspectorOpen", true},
                       {"deck.inspectorTab", "clips"}},
        nlohmann::json{{"audioMixerPlacement", "docked"},
                       {"audioMixerCollapsed", false},
                       {"audioMixerCompact", true},
                       {"deck.inspectorOpen", true},
                       {"deck.inspectorTab", "stream"}},
    };
    return presets[size_t(workspace)];
}

}  // namespace WorkspaceLayout

namespace WorkspaceSwitcher {

nlohmann::json snapshot(const DefaultsStore& defaults) {
    nlohmann::json layout = nlohmann::json::object();
    for (const std::string& key : WorkspaceLayout::layoutKeys())
        if (auto value = defaults.object(key)) layout[key] = *value;
    return layout;
}

void apply(const nlohmann::json& layout, DefaultsStore& defaults) {
    const auto placement = defaults.object(WorkspaceLayout::mixerPlacementKey);
    const bool inOwnWindow = placement && placement->is_string() && placement->get<std::string>() == "window";
    for (const std::string& key : WorkspaceLayout::layoutKeys()) {
        if (key == WorkspaceLayout::mixerPlacementKey && inOwnWindow) continue;
        if (layout.is_object() && layout.contains(key))
            defaults.set(key, layout.at(key));
        else
            defaults.remove(key);
    }
}

Workspace current(const DefaultsStore& defaults) {
    const auto text = defaults.object(WorkspaceLayout::currentKey);
    if (!text || !text->is_string()) return Workspace::live;
    return workspaceFromRawValue(text->get<std::string>()).value_or(Workspace::live);
}

void select(Workspace workspace, AppState* state, DefaultsStore* defaults) {
    std::shared_ptr<DefaultsStore> fallback;
    if (!defaults) {
        fallback = state ? state->settings().defaults() : AppSettings::appDefaults();
        defaults = fallback.get();
    }
    const Workspace was = current(*defaults);
    if (workspace != was) {
        defaults->set(WorkspaceLayout::savedKey(was), snapshot(*defaults));
        const auto saved = defaults->object(WorkspaceLayout::savedKey(workspace));
        apply(saved && saved->is_object() ? *saved : WorkspaceLayout::preset(workspace), *defaults);
        defaults->set(WorkspaceLayout::currentKey, std::string(info(workspace).rawValue));
    }
    selected().emit();
    if (!state) return;
    switch (workspace) {
        case Workspace::delay:
            if (state->settings().programDelayEnabled() && !state->replayModel.archive() &&
                state->sidebar() == SidebarItem::replay)
                state->deckFocus.set(DeckFocus::program);
            break;
        case Workspace::replay:
            if (state->sidebar() != SidebarItem::replay) state->deckFocus.set(DeckFocus::replay);
            break;
        case Workspace::live:
        case Workspace::stream: break;
    }
}

Signal<>& selected() {
    static Signal<> signal;
    return signal;
}

}  // namespace WorkspaceSwitcher

std::vector<WorkspaceMenuItem> workspaceMenuItems(const std::optional<std::string>& stored) {
    const std::string current = stored.value_or(std::string(info(Workspace::live).rawValue));
    std::vector<WorkspaceMenuItem> items;
    for (size_t n = 0; n < allWorkspaces.size(); ++n) {
        const WorkspaceInfo& i = info(allWorkspaces[n]);
        items.push_back({allWorkspaces[n], std::string(i.menuTitle), "Ctrl+" + std::to_string(n + 1),
                         current == i.rawValue});
    }
    return items;
}

}  // namespace velmorant
