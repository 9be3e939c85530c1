#pragma once
// The recordings pane's choices from plain values: the compact layout below 700 wide, the
// placeholder, the hint and the Open button for the selection, and a row's menu, which leaves the
// Trash out for a session that is recording or open on the deck for review.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "recording/RecordingSessionInfo.h"

namespace velmorant {

struct RecordingsViewRules {
    static constexpr double compactBelow = 700;

    /// The pane's choices from plain values.
    struct Inputs {
        std::vector<RecordingSessionInfo> recordings;
        std::optional<std::string> selection;
        std::optional<std::filesystem::path> archiveURL;
        double width = 0;
    };
    struct ViewState {
        bool compact = false;
        int driveColumns = 4;
        bool placeholder = false;
        std::optional<std::string> hint;
        bool openVisible = false;
        bool openAlreadyOpen = false;
        bool operator==(const ViewState&) const = default;
    };
    enum class MenuAction { open, reveal, trash };
    struct MenuItem {
        std::string title;
        MenuAction action;
        bool destructive = false;
        /// A divider comes before it.
        bool dividerBefore = false;
        bool operator==(const MenuItem&) const = default;
    };

    static bool isCompact(double width) { return width > 0 && width < compactBelow; }
    static ViewState derive(const Inputs& in);
    /// The session counts as open on the deck: an archive is open at its folder.
    static bool isOpenOnDeck(const RecordingSessionInfo& row, const std::optional<std::filesystem::path>& archiveURL);
    static std::vector<MenuItem> menuItems(const RecordingSessionInfo& row,
                                           const std::optional<std::filesystem::path>& archiveURL);
};

}  // namespace velmorant
