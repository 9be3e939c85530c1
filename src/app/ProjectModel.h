#pragma once
// The open show project: its file and the document as last saved or opened, and the panels
// and the prompt through which the operator chooses files (set by the application shell).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/ModelProperty.h"
#include "settings/ShowProject.h"

namespace velmorant {

class ProjectModel {
public:
    /// The operator's answer to "Save this show as a project before …?".
    enum class SaveChoice { save, dontSave, cancel };

    /// The file of the show as last saved or opened; none for a new or never-saved show.
    ModelProperty<std::optional<std::filesystem::path>> projectURL;
    /// The document as last written, or as opened (after media remapping); none for a new show.
    ModelProperty<std::optional<ShowProject>> savedProjectSnapshot;
    /// The show the application set up itself at launch (the test pattern as input 1), which
    /// no project holds and the operator has not changed; none when it started empty.
    ModelProperty<std::optional<ShowProject>> startingShow;

    /// The file name the interface shows for the show: `projectURL`'s last component without
    /// its extension.
    std::optional<std::string> projectName() const {
        if (!projectURL()) return std::nullopt;
        return projectURL()->stem().string();
    }

    /// An open panel for one show file, with `message`; none when cancelled (also when unset).
    std::function<std::optional<std::filesystem::path>(const std::string& message)> chooseFileToOpen;
    /// A save panel for a show file proposing `name` in `folder` (none: the panel's own), with
    /// `message`; none when cancelled (also when unset).
    std::function<std::optional<std::filesystem::path>(
        const std::string& name, const std::optional<std::filesystem::path>& folder, const std::string& message)>
        chooseFileToSave;
    /// The save prompt: `message`, `informative`, and the buttons "Save Project…", "Don't Save",
    /// "Cancel". Unset: Cancel (nothing is replaced unasked).
    std::function<SaveChoice(const std::string& message, const std::string& informative)> askToSave;
};

}  // namespace velmorant
