/*
 * Checks the View, Help and Window menus through the specs that ViewMenus derives. Titles, checks
 * and enabling are compared for given inputs, and choosing an item logs its calls in the recording
 * commands. Stored settings arrive as raw text or numbers, so some tests feed in values that match
 * no choice. Others tie parts of the View menu together: the tabs with their windows, and the
 * layout submenus with their neighbours.
 */
#include <gtest/gtest.h>

#include <QUrl>

#include "RecordingCommands.h"
#include "ui/menus/model/ViewMenus.h"

namespace velmorant {
namespace {

using test::RecordingCommands;
using test::titles;
using Calls = std::vector<std::string>;

TEST(ViewMenus, AudioMixerDocksAHiddenMixerAndHidesAnyOther) {
    struct Case {
        std::string stored, title;
        Calls calls;
    };
    // "hidden" is matched exactly, down to the small letter. Text that matches no placement gets
    // the title Hide Audio Mixer, but choosing the item docks the mixer. For a mixer in its own
    // window, the placement is written first and the window is dismissed after that.
    for (const Case& c : std::vector<Case>{{"hidden", "Show Audio Mixer", {"mixer(docked)"}},
                                           {"docked", "Hide Audio Mixer", {"mixer(hidden)"}},
                                           {"window", "Hide Audio Mixer", {"mixer(hidden)", "dismissWindow(audio-mixer)"}},
                                           {"Hidden", "Hide Audio Mixer", {"mixer(docked)"}},
                                           {"", "Hide Audio Mixer", {"mixer(docked)"}}}) {
        RecordingCommands commands;
        // Given to the commands as well as to the inputs below, so the title and the choice start
        // from the same placement.
        commands.placement = c.stored;
        const MenuSpec menu = ViewMenus::view({.hasShell = true, .mixerPlacement = c.stored}, commands);
        EXPECT_EQ(findItem(menu, "view.audioMixer")->title, c.title) << c.stored;
        EXPECT_EQ(commands.choose(findItem(menu, "view.audioMixer")), c.calls) << c.stored;
    }
}

TEST(ViewMenus, TheTabsAndTheirWindowsListTheSameOrder) {
    RecordingCommands commands;
    const MenuSpec menu = ViewMenus::view({}, commands);
    std::vector<std::string> tabs, shortcuts, calls;
    // Picks the tabs out by id prefix and keeps menu order, so the lists below check their
    // sequence as well.
    for (const MenuItem& item : menu.items)
        if (item.id.rfind("view.tab.", 0) == 0) {
            tabs.push_back(item.title);
            shortcuts.push_back(item.shortcut);
            for (const std::string& call : commands.choose(&item)) calls.push_back(call);
        }
    EXPECT_EQ(tabs, (std::vector<std::string>{"Clips", "Media", "Recordings", "Stream", "Diagnostics"}));
    EXPECT_EQ(shortcuts, (std::vector<std::string>{"Ctrl+Alt+1", "Ctrl+Alt+2", "Ctrl+Alt+3", "Ctrl+Alt+4", "Ctrl+Alt+5"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"open(Clips)", "open(Media)", "open(Recordings)", "open(Stream)", "open(Diagnostics)"}));
    const MenuItem* windows = findItem(menu, "view.openInWindow");
    ASSERT_TRUE(windows);
    EXPECT_EQ(titles(windows->children), tabs);
    // The shortcuts belong to the tab items; the window entries with the same titles carry none.
    for (const MenuItem& item : windows->children) EXPECT_TRUE(item.shortcut.empty()) << item.title;
    // The fourth child, in the order just compared with the tabs. The window id is lower case
    // where the tab's own call says Stream.
    EXPECT_EQ(commands.choose(&windows->children[3]), Calls{"openWindow(stream)"});
}

TEST(ViewMenus, InspectorAndChecklistNeedAFocusedDeckWindow) {
    RecordingCommands commands;
    // The drawer is marked as presented, yet without a deck window the title stays Show Inspector:
    // the drawer state counts only together with hasShell.
    MenuSpec view = ViewMenus::view({.hasShell = false, .drawerPresented = true}, commands);
    MenuSpec help = ViewMenus::help({.hasShell = false}, commands);
    EXPECT_FALSE(findItem(view, "view.inspector")->enabled);
    EXPECT_EQ(findItem(view, "view.inspector")->title, "Show Inspector");
    EXPECT_FALSE(findItem(help, "help.checklist")->enabled);
    // Same drawer state, now with a deck window, so the difference comes from hasShell.
    view = ViewMenus::view({.hasShell = true, .drawerPresented = true}, commands);
    help = ViewMenus::help({.hasShell = true}, commands);
    EXPECT_TRUE(findItem(view, "view.inspector")->enabled);
    EXPECT_EQ(findItem(view, "view.inspector")->title, "Hide Inspector");
    EXPECT_EQ(findItem(view, "view.inspector")->shortcut, "Ctrl+Alt+0");
    EXPECT_EQ(commands.choose(findItem(view, "view.inspector")), Calls{"toggleDrawer"});
    EXPECT_EQ(commands.choose(findItem(help, "help.checklist")), Calls{"showChecklist"});
}

TEST(ViewMenus, HelpItemsOpenTheKeysTheSettingsAndTheWebThroughTheirOpeners) {
    RecordingCommands commands;
    const MenuSpec help = ViewMenus::help({}, commands);
    EXPECT_EQ(titles(help.items),
              (std::vector<std::string>{"Velmorant Vazaro Help", "Keyboard Shortcuts", "Show Checklist\u2026", "—",
                                        "What\u2019s New\u2026", "Velmorant Vazaro Website", "—", "Export Diagnostics Log\u2026"}));
    EXPECT_EQ(commands.choose(findItem(help, "help.keys")), Calls{"openWindow(keys)"});
    // The menu is not derived again: the item looks at the commands when chosen and closes the
    // window if it is open.
    commands.keyHelpOpen = true;
    EXPECT_EQ(commands.choose(findItem(help, "help.keys")), Calls{"dismissWindow(keys)"});
    EXPECT_EQ(findItem(help, "help.keys")->shortcut, "Ctrl+/");
    EXPECT_EQ(commands.choose(findItem(help, "help.whatsNew")), Calls{"settings(updates)"});
    EXPECT_EQ(commands.choose(findItem(help, "help.help")), Calls{"openUrl(https://velmorant.example/#faq)"});
    EXPECT_EQ(commands.choose(findItem(help, "help.website")), Calls{"openUrl(https://velmorant.example/)"});
    EXPECT_EQ(findItem(help, "help.help")->help, "Opens the questions and answers on velmorant.example.");
    // StrictMode rejects a malformed address, where Qt's default tolerant parsing would try to
    // repair it.
    for (const char* link : {SupportLinks::website, SupportLinks::help}) EXPECT_TRUE(QUrl(link, QUrl::StrictMode).isValid());
    // The fragment is the part after the # sign, so the help link leads to a section and not just
    // to the page.
    EXPECT_EQ(QUrl(SupportLinks::help).fragment(), "faq");
    // This menu takes no inputs, just the commands.
    const MenuSpec window = ViewMenus::window(commands);
    EXPECT_EQ(titles(window.items), (std::vector<std::string>{"Minimize", "Zoom"}));
}

TEST(ViewMenus, WorkspaceAndInputTileSizeAreExclusiveChoicesOfTheStoredValues) {
    RecordingCommands commands;
    // With nothing stored, the first workspace is checked and a height of 0 stands for Regular.
    // Otherwise the match is exact: 58 is Compact and 120 is Large, while 90 lies between sizes
    // and checks none.
    struct Case {
        std::optional<std::string> workspace;
        double height;
        std::vector<bool> workspaceChecks, sizeChecks;
    } cases[] = {
        {std::nullopt, 0, {true, false, false, false}, {false, true, false}},
        {"replay", 58, {false, false, true, false}, {true, false, false}},
        {"stream", 120, {false, false, false, true}, {false, false, true}},
        // A text that is no workspace and a dragged height check nothing.
        {"Stream", 90, {false, false, false, false}, {false, false, false}},
    };
    for (const Case& c : cases) {
        const MenuSpec menu = ViewMenus::view({.workspace = c.workspace, .inputTileHeight = c.height}, commands);
        const MenuItem* workspaces = findItem(menu, "view.workspace");
        const MenuItem* sizes = findItem(menu, "view.inputTileSize");
        ASSERT_TRUE(workspaces && sizes);
        // The item holds the plain title; the "> " in the order check further down is added by
        // titles.
        EXPECT_EQ(workspaces->title, "Workspace");
        EXPECT_EQ(sizes->title, "Input Tile Size");
        std::vector<bool> workspaceChecks, sizeChecks;
        for (const MenuItem& item : workspaces->children) workspaceChecks.push_back(item.checked);
        for (const MenuItem& item : sizes->children) sizeChecks.push_back(item.checked);
        EXPECT_EQ(workspaceChecks, c.workspaceChecks) << c.workspace.value_or("(none)");
        EXPECT_EQ(sizeChecks, c.sizeChecks) << c.height;
    }
    const MenuSpec menu = ViewMenus::view({}, commands);
    const MenuItem* workspaces = findItem(menu, "view.workspace");
    EXPECT_EQ(titles(workspaces->children),
              (std::vector<std::string>{"Live Production", "Delay Editing", "Vazaro", "Stream Monitoring"}));
    std::vector<std::string> keys;
    // The digits follow the position in the submenu, so moving a workspace would also change its
    // shortcut here.
    for (const MenuItem& item : workspaces->children) keys.push_back(item.shortcut);
    EXPECT_EQ(keys, (std::vector<std::string>{"Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+4"}));
    // Choosing an unchecked item selects it; turning the checked one off changes nothing.
    EXPECT_EQ(commands.choose(&workspaces->children[1]), Calls{"selectWorkspace(delay)"});
    EXPECT_EQ(commands.choose(&workspaces->children[0]), Calls{});
    const MenuItem* sizes = findItem(menu, "view.inputTileSize");
    EXPECT_EQ(titles(sizes->children), (std::vector<std::string>{"Compact", "Regular", "Large"}));
    // The height written is the one that the third row above reads back as Large.
    EXPECT_EQ(commands.choose(&sizes->children[2]), Calls{"setInputTileHeight(120)"});
    // The View menu's order: the layout choices stand between the Audio Mixer and Restore.
    std::vector<std::string> order = titles(menu.items);
    const auto at = std::find(order.begin(), order.end(), "> Workspace");
    // Fatal, because the neighbours are read through the iterator next.
    ASSERT_NE(at, order.end());
    EXPECT_EQ(*(at - 1), "Show Audio Mixer");
    EXPECT_EQ(*(at + 1), "> Input Tile Size");
    EXPECT_EQ(*(at + 2), "Restore Default Layout");
}

}  // namespace
}  // namespace velmorant
