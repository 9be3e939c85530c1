/*
 * Builds the View, Window and Help menus, whose actions go to MenuCommands. View is derived from
 * the inputs: the inspector, the shelf tabs, the mixer, and two groups of exclusive choices for
 * workspace and tile size. One list of tabs feeds both the direct tab items and the Open in Window
 * submenu, so the two keep the same order. The mixer toggle stands apart as a function that
 * decides from the placement at the time of the call. The actions hold a pointer to the commands,
 * which must outlive the menus.
 */
#include "ui/menus/model/ViewMenus.h"

#include "app/Workspace.h"
#include "ui/kit/model/ShelfTab.h"
#include "ui/tiles/model/InputTileSize.h"

namespace velmorant::ViewMenus {

namespace {
constexpr ShelfTab tabs[] = {ShelfTab::clips, ShelfTab::media, ShelfTab::recordings, ShelfTab::stream,
                             ShelfTab::diagnostics};

// Makes an owned string, because the title is also joined into item ids.
std::string tabTitle(ShelfTab tab) { return std::string(ShelfTabs::title(tab)); }

}  // namespace

// Docked and window both lead to hidden, and any other placement leads to docked. A mixer that was
// in its own window therefore comes back docked when shown again.
void toggleMixer(MenuCommands& c) {
    const std::string placement = c.mixerPlacement();
    if (placement == "docked") return c.setMixerPlacement("hidden");
    // Both steps are needed here: storing "hidden" records the choice, and the window itself has
    // to be dismissed separately.
    if (placement == "window") {
        c.setMixerPlacement("hidden");
        return c.dismissWindow("audio-mixer");
    }
    c.setMixerPlacement("docked");
}

MenuSpec view(const ViewMenuInputs& in, MenuCommands& commands) {
    MenuCommands* const c = &commands;
    MenuSpec menu{"View", {}};
    auto& items = menu.items;
    // Without a focused deck window the title stays "Show Inspector" whatever drawerPresented
    // says, and the item is disabled.
    items.push_back(MenuItem::action(
        "view.inspector", in.hasShell && in.drawerPresented ? "Hide Inspector" : "Show Inspector", "Ctrl+Alt+0", "",
        [c] { c->toggleDrawer(); }, in.hasShell));
    items.push_back(MenuItem::separator());
    for (const ShelfTab tab : tabs)
        items.push_back(MenuItem::action("view.tab." + tabTitle(tab), tabTitle(tab), ShelfTabs::keyHint(tab), "",
                                         [c, tab] { c->open(tab); }));
    items.push_back(MenuItem::separator());
    // The title treats any placement other than "hidden" as shown. The action does not use that
    // snapshot; toggleMixer asks for the placement again.
    items.push_back(MenuItem::action("view.audioMixer",
                                     in.mixerPlacement == "hidden" ? "Show Audio Mixer" : "Hide Audio Mixer",
                                     "Ctrl+Alt+A", "", [c] { toggleMixer(*c); }));
    // Prepared here but added further down, after the two submenus, which is where it appears in
    // the menu.
    MenuItem restore =
        MenuItem::action("view.restoreLayout", "Restore Default Layout", "", "", [c] { c->restoreDefaultLayout(); });
    restore.help =
        "This workspace's layout as it first was: every size you dragged (monitors, tiles, the Preview/Program split, "
        "the Audio Mixer) back to automatic.";
    // The two layout choices, each one exclusive group; turning a checked item off changes nothing.
    std::vector<MenuItem> workspaces;
    for (const WorkspaceMenuItem& entry : workspaceMenuItems(in.workspace)) {
        MenuItem item = MenuItem::action("view.workspace." + std::string(info(entry.workspace).rawValue), entry.title,
                                         entry.shortcut, "", {});
        item.checkable = true;
        item.checked = entry.checked;
        item.group = "view.workspace";
        // The workspace is copied into the closure, because `entry` refers to a list that is gone
        // once the loop ends.
        item.toggle = [c, workspace = entry.workspace](bool on) {
            if (on) c->selectWorkspace(workspace);
        };
        workspaces.push_back(std::move(item));
    }
    items.push_back(MenuItem::submenu("view.workspace", "Workspace", std::move(workspaces)));
    std::vector<MenuItem> sizes;
    // The stored height may match no named size. The optional is then empty, compares unequal to
    // each size, and no entry is checked.
    const std::optional<InputTileSize> size = InputTileSizes::matching(in.inputTileHeight);
    for (InputTileSize each : InputTileSizes::all) {
        MenuItem item =
            MenuItem::action("view.inputTileSize." + InputTileSizes::rawValue(each), InputTileSizes::label(each), "", "", {});
        item.checkable = true;
        item.checked = size == each;
        item.group = "view.inputTileSize";
        // The height is looked up at the build and passed on as a number, so the setting stores a
        // height and not the size's name.
        item.toggle = [c, height = InputTileSizes::storedHeight(each)](bool on) {
            if (on) c->setInputTileHeight(height);
        };
        sizes.push_back(std::move(item));
    }
    items.push_back(MenuItem::submenu("view.inputTileSize", "Input Tile Size", std::move(sizes)));
    items.push_back(std::move(restore));
    items.push_back(MenuItem::separator());
    std::vector<MenuItem> windows;
    for (const ShelfTab tab : tabs) {
        // The window is opened by the tab's raw value, while the menu item's id uses its title.
        // The string is owned, so the closure can keep a copy.
        const std::string id(ShelfTabs::rawValue(tab));
        windows.push_back(MenuItem::action("view.openInWindow." + tabTitle(tab), tabTitle(tab), "", "",
                                           [c, id] { c->openWindow(id); }));
    }
    items.push_back(MenuItem::submenu("view.openInWindow", "Open in Window", std::move(windows)));
    return menu;
}

// Takes no inputs: both items act on whichever window is active when they are chosen.
MenuSpec window(MenuCommands& commands) {
    MenuCommands* const c = &commands;
    return MenuSpec{"Window",
                    {MenuItem::action("window.minimize", "Minimize", "", "", [c] { c->minimizeActiveWindow(); }),
                     MenuItem::action("window.zoom", "Zoom", "", "", [c] { c->zoomActiveWindow(); })}};
}

MenuSpec help(const ViewMenuInputs& in, MenuCommands& commands) {
    MenuCommands* const c = &commands;
    MenuSpec menu{"Help", {}};
    auto& items = menu.items;
    MenuItem help =
        MenuItem::action("help.help", "Velmorant Vazaro Help", "", "", [c] { c->openUrl(SupportLinks::help); });
    help.help = std::string("Opens the questions and answers on ") + SupportLinks::host + ".";
    items.push_back(std::move(help));
    // One shortcut opens and closes the key help. Whether it is open is asked when the item is
    // chosen, so the snapshot needs no flag for it.
    items.push_back(MenuItem::action("help.keys", "Keyboard Shortcuts", "Ctrl+/", "",
                                     [c] { c->isKeyHelpOpen() ? c->dismissWindow("keys") : c->openWindow("keys"); }));
    // Needs a focused deck window, like the inspector item; the other Help items stay available
    // without one.
    items.push_back(MenuItem::action(
        "help.checklist", "Show Checklist\u2026", "", "", [c] { c->showChecklist(); }, in.hasShell));
    items.push_back(MenuItem::separator());
    MenuItem news =
        MenuItem::action("help.whatsNew", "What\u2019s New\u2026", "", "", [c] { c->openSettingsOn("updates"); });
    news.help = "What changed in this version and the ones before it (Settings \u203A Updates).";
    items.push_back(std::move(news));
    items.push_back(MenuItem::action("help.website", "Velmorant Vazaro Website", "", "",
                                     [c] { c->openUrl(SupportLinks::website); }));
    items.push_back(MenuItem::separator());
    items.push_back(
        MenuItem::action("help.exportLog", "Export Diagnostics Log\u2026", "", "", [c] { c->actions().exportDiagnosticsLog(); }));
    return menu;
}

}  // namespace velmorant::ViewMenus
