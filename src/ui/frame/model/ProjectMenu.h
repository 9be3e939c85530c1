#pragma once
// What the toolbar's project item shows: the show's name, whether it differs from its file, and
// whether the file can be shown in the file manager; and showing it there.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QDBusConnection;
class QString;

namespace velmorant {

class ProjectModel;

struct ProjectMenu {
    /// The project file's name without extension; none: never saved or opened.
    std::optional<std::string> projectName;
    bool unsaved = false;

    struct ViewState {
        /// The whole name ("Untitled Show" without a file).
        std::string name;
        bool edited = false;
        std::string help;
        std::string accessible;
        /// "Show in File Manager" and its divider are there.
        bool canReveal = false;
        bool operator==(const ViewState&) const = default;
    };
    static ViewState derive(const ProjectMenu& inputs);
    /// The project's name, with `unsaved` as the model worked it out.
    static ProjectMenu read(const ProjectModel& project, bool unsaved);

    /// Shows the project file in the file manager over `bus`; when the file is gone, opens its
    /// folder; when that is gone too, does nothing. `openFolder` opens a folder (the desktop's
    /// default when none).
    static void reveal(const std::filesystem::path& file, const QDBusConnection& bus,
                       std::function<bool(const QString&)> openFolder = {});
};

}  // namespace velmorant
