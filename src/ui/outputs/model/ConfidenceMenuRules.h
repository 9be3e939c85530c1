#pragma once
// The words of the monitors' context-menu entries for one confidence source: the submenu "Show
// <title> Full Screen On" with one toggle per display, and "Close <title> Full Screen" while some
// display shows the source. From plain inputs; `ConfidenceMenu` builds them into a menu.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/outputs/model/ConfidenceDisplay.h"
#include "ui/outputs/model/ConfidenceSource.h"

namespace velmorant::ConfidenceMenuRules {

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

/// `shown`: which source each display shows, by display identifier.
ViewState derive(ConfidenceSource source, const std::vector<ConfidenceDisplay>& displays,
                 const std::map<std::string, ConfidenceSource>& shown);

}  // namespace velmorant::ConfidenceMenuRules
