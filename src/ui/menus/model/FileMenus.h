#pragma once
// The File and Edit menus and the application items this desktop keeps in them: the main
// window, the show project, the recording, the input, Settings, Close and Quit; Undo and Redo;
// and the update check and About, which go to Help. Pure: values in, MenuSpec out.
#include <optional>
#include <string>

#include "ui/menus/model/MenuCommands.h"
#include "ui/menus/model/MenuSpec.h"

namespace velmorant {

struct FileMenuInputs {
    bool recordingRunning = false;
    /// The project file's name without its extension; none without a project file.
    std::optional<std::string> projectName;
    /// An update controller runs and started without error.
    bool updatesAvailable = false;
};

namespace FileMenus {
MenuSpec file(const FileMenuInputs& in, MenuCommands& commands);
MenuSpec edit(MenuCommands& commands);
/// The items that end the Help menu: the update check and About.
std::vector<MenuItem> helpTail(const FileMenuInputs& in, MenuCommands& commands);
}  // namespace FileMenus

}  // namespace velmorant
