/*
 * Builds the File and Edit menus and the closing items of Help as plain lists of items. Titles,
 * help texts and enabling are settled from the inputs during the build, so a later change of those
 * values shows only after another build. What an item does is settled later: its trigger holds a
 * pointer to the commands and calls them when the item is chosen. Except for the update check, the
 * items here are enabled whatever the inputs say.
 */
#include "ui/menus/model/FileMenus.h"

#include "ui/kit/model/ShortcutText.h"

namespace velmorant::FileMenus {

MenuSpec file(const FileMenuInputs& in, MenuCommands& commands) {
    // The triggers copy this pointer and own nothing, so `commands` must outlive the returned menu
    // and any copies of its items.
    MenuCommands* const c = &commands;
    MenuSpec menu{"File", {}};
    auto& items = menu.items;
    // Ctrl+0 brings the main window back from any other window in front of it.
    MenuItem showMain = MenuItem::action("file.showMainWindow", "Show Main Window", "Ctrl+0", "", [c] { c->showMainWindow(); });
    // `MenuItem::action` has no parameter for this, so it is set before the item is moved into the
    // list. With the default, false, the shortcut would work only in the window whose menu bar
    // holds the item.
    showMain.applicationWide = true;
    items.push_back(std::move(showMain));
    items.push_back(MenuItem::separator());
    items.push_back(
        MenuItem::action("file.newProject", "New Project", "Ctrl+N",
                         "New Project (" + shortcutText("Ctrl+N") + "). A clean slate: no inputs and empty overlays.",
                         [c] { c->actions().newProjectCommand(); }));
    items.push_back(MenuItem::action("file.openProject", "Open Project\u2026", "Ctrl+O",
                                     "Open Project\u2026 (" + shortcutText("Ctrl+O") +
                                         "). Brings back a show's inputs, overlays and switcher settings.",
                                     [c] { c->actions().requestOpenProject(std::nullopt); }));
    // The help shows the keys as `shortcutText` gives them, while the item itself takes the
    // portable text.
    const std::string saveKeys = shortcutText("Ctrl+Alt+S");
    // The name is tested before it is dereferenced: with "Derby" the help ends in "to Derby.",
    // without a project file it says what gets saved.
    items.push_back(MenuItem::action(
        "file.saveProject", "Save Project", "Ctrl+Alt+S",
        in.projectName ? "Save Project (" + saveKeys + ") to " + *in.projectName + "."
                       : "Save Project (" + saveKeys + "). Saves the inputs, overlays and switcher settings to a file.",
        [c] { c->actions().saveProjectCommand(); }));
    items.push_back(MenuItem::action("file.saveProjectAs", "Save Project As\u2026", "Ctrl+Shift+S", "",
                                     [c] { c->actions().chooseWhereToSaveProject(); }));
    items.push_back(MenuItem::separator());
    const std::string recordKeys = shortcutText("Ctrl+Shift+R");
    // The id is the same in both states, so the adapter keeps one QAction and its shortcut while
    // title and help change.
    items.push_back(MenuItem::action(
        "file.recording", in.recordingRunning ? "Stop Recording" : "Start Recording", "Ctrl+Shift+R",
        in.recordingRunning
            ? "Stop Recording (" + recordKeys + "). Asks first while Program is on air."
            : "Start Recording (" + recordKeys + "). Records the input; the program delay builds from here.",
        [c] {
            // Decided when chosen: the capture may have stopped since the build.
            c->recordingRunning() ? c->actions().stopCaptureRequested() : c->actions().startCapture();
        }));
    items.push_back(
        MenuItem::action("file.selectInput", "Select Input\u2026", "Ctrl+I", "", [c] { c->presentDeviceSheet(); }));
    // This desktop has no application menu: its Settings, Close and Quit end the File menu.
    items.push_back(MenuItem::separator());
    items.push_back(MenuItem::action("file.settings", "Settings\u2026", "Ctrl+,", "", [c] { c->openSettings(); }));
    items.push_back(MenuItem::separator());
    items.push_back(
        MenuItem::action("file.closeWindow", "Close Window", "Ctrl+W", "", [c] { c->closeActiveWindow(); }));
    items.push_back(MenuItem::action("file.quit", "Quit Velmorant Vazaro", "Ctrl+Q", "", [c] { c->quit(); }));
    return menu;
}

MenuSpec edit(MenuCommands& commands) {
    MenuCommands* const c = &commands;
    // Both items share one command, where false means undo and true means redo. Its target, a text
    // field or the edit list, is picked only when the item is chosen.
    return MenuSpec{"Edit",
                    {MenuItem::action("edit.undo", "Undo", "Ctrl+Z", "", [c] { c->undoOrRedo(false); }),
                     MenuItem::action("edit.redo", "Redo", "Ctrl+Shift+Z", "", [c] { c->undoOrRedo(true); })}};
}

// Starts with a separator because the items follow others in Help. `updatesAvailable` only enables
// the check; it does not say that an update is waiting.
std::vector<MenuItem> helpTail(const FileMenuInputs& in, MenuCommands& commands) {
    MenuCommands* const c = &commands;
    return {MenuItem::separator(),
            MenuItem::action(
                "help.checkForUpdates", "Check for Updates\u2026", "", "", [c] { c->checkForUpdates(); },
                in.updatesAvailable),
            MenuItem::action("help.about", "About Velmorant Vazaro", "", "", [c] { c->showAbout(); })};
}

}  // namespace velmorant::FileMenus
