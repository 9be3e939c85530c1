#pragma once
// What the toolbar's project item shows: the show's name, whether it differs from its file, and
// whether the file can be shown in the file manager.
#include <optional>
#include <string>

namespace velmorant {

class AppState;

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
    static ProjectMenu read(AppState& state);
};

}  // namespace velmorant
