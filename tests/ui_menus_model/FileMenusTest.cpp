#include <gtest/gtest.h>

#include "RecordingCommands.h"
#include "ui/menus/model/FileMenus.h"

namespace velmorant {
namespace {

using test::RecordingCommands;
using test::titles;
using Calls = std::vector<std::string>;

TEST(FileMenus, FileListsTheProjectTheRecordingAndEndsWithSettingsCloseAndQuit) {
    RecordingCommands commands;
    const MenuSpec file = FileMenus::file({}, commands);
    EXPECT_EQ(titles(file.items),
              (std::vector<std::string>{"Show Main Window", "—", "New Project", "Open Project\u2026", "Save Project",
                                        "Save Project As\u2026", "—", "Start Recording", "Select Input\u2026", "—",
                                        "Settings\u2026", "—", "Close Window", "Quit Velmorant Vazaro"}));
    std::vector<std::string> shortcuts;
    for (const MenuItem& item : file.items)
        if (!item.shortcut.empty()) shortcuts.push_back(item.shortcut);
    EXPECT_EQ(shortcuts, (std::vector<std::string>{"Ctrl+0", "Ctrl+N", "Ctrl+O", "Ctrl+Alt+S", "Ctrl+Shift+S",
                                                   "Ctrl+Shift+R", "Ctrl+I", "Ctrl+,", "Ctrl+W", "Ctrl+Q"}));
    EXPECT_EQ(commands.choose(findItem(file, "file.quit")), Calls{"quit"});
    EXPECT_EQ(commands.choose(findItem(file, "file.settings")), Calls{"openSettings"});
    EXPECT_EQ(commands.choose(findItem(file, "file.newProject")), Calls{"newProjectCommand"});
}

TEST(FileMenus, SaveHelpNamesTheProjectAndTheRecordingItemFollowsTheCapture) {
    RecordingCommands commands;
    MenuSpec file = FileMenus::file({.recordingRunning = false, .projectName = "Final"}, commands);
    EXPECT_EQ(findItem(file, "file.saveProject")->help, "Save Project (Ctrl+Alt+S) to Final.");
    EXPECT_EQ(findItem(file, "file.recording")->help,
              "Start Recording (Ctrl+Shift+R). Records the input; the program delay builds from here.");
    EXPECT_EQ(commands.choose(findItem(file, "file.recording")), Calls{"startCapture"});
    commands.capturing = true;
    EXPECT_EQ(commands.choose(findItem(file, "file.recording")), Calls{"stopCaptureRequested"}) << "read when chosen";
    file = FileMenus::file({.recordingRunning = true}, commands);
    EXPECT_EQ(findItem(file, "file.recording")->title, "Stop Recording");
    EXPECT_EQ(findItem(file, "file.saveProject")->help,
              "Save Project (Ctrl+Alt+S). Saves the inputs, overlays and switcher settings to a file.");
}

TEST(FileMenus, EditHoldsUndoAndRedoAndHelpEndsWithUpdatesAndAbout) {
    RecordingCommands commands;
    const MenuSpec edit = FileMenus::edit(commands);
    EXPECT_EQ(titles(edit.items), (std::vector<std::string>{"Undo", "Redo"}));
    EXPECT_EQ(commands.choose(findItem(edit, "edit.redo")), Calls{"redo"});
    for (const bool available : {false, true}) {
        const std::vector<MenuItem> tail = FileMenus::helpTail({.updatesAvailable = available}, commands);
        EXPECT_EQ(titles(tail), (std::vector<std::string>{"—", "Check for Updates\u2026", "About Velmorant Vazaro"}));
        EXPECT_EQ(tail[1].enabled, available);
    }
}

}  // namespace
}  // namespace velmorant
