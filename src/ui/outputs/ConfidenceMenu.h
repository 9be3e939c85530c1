#pragma once
// The monitors' context-menu entries for one confidence source: a submenu "Show <title> Full
// Screen On" with one toggle per display, and "Close <title> Full Screen" while some display
// shows the source. `derive` words it from plain inputs; `addTo` builds it into a QMenu.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QMenu>

#include "ui/outputs/ConfidenceMonitors.h"

namespace velmorant {

class AppState;

struct ConfidenceMenu {
    struct Toggle {
        std::string displayID;
        std::string label;
        bool checked = false;
        bool enabled = true;
        bool operator==(const Toggle&) const = default;
    };
    struct ViewState {
        std::string menuTitle;
        std::string help;
        std::vector<Toggle> toggles;
        /// The close button, while some display shows the source.
        std::optional<std::string> closeTitle;
        bool operator==(const ViewState&) const = default;
    };

    static ViewState derive(ConfidenceSource source, const std::vector<ConfidenceMonitors::Display>& displays,
                            const std::map<std::string, ConfidenceSource>& shown);

    /// Adds the submenu (and the close action) to `menu`; the actions act on `monitors`.
    static void addTo(QMenu& menu, ConfidenceSource source, ConfidenceMonitors& monitors, AppState& state);
};

}  // namespace velmorant
