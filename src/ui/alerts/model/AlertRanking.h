#pragma once
// Which alerts the deck shows and in what order: one alert per raw title (the newest), critical
// before warning before info; the banner takes the first that is not a delay-low or emergency
// notice (those have their own place on the deck). Plain functions over the alert list.
#include <optional>
#include <string>
#include <vector>

#include "app/OperatorAlert.h"

namespace velmorant::AlertRanking {

/// The display order: for each raw title its newest alert, critical first, then warning, then
/// info, each group newest first.
std::vector<OperatorAlert> ranked(const std::vector<OperatorAlert>& alerts);
/// The banner's alert; none when no ranked alert may take the banner.
std::optional<OperatorAlert> bannered(const std::vector<OperatorAlert>& alerts);
/// The ranked alerts without the banner's own.
std::vector<OperatorAlert> others(const std::vector<OperatorAlert>& alerts);
/// The ids of every alert titled `rawTitle` (older ones hidden by the ranking included).
std::vector<Uuid> idsWithTitle(const std::vector<OperatorAlert>& alerts, const std::string& rawTitle);

/// The button that opens the list of the other alerts.
struct MoreButton {
    std::string label;
    /// One of the others is critical: drawn in the destructive ink.
    bool critical = false;
    std::string toolTip;
    std::string accessibleName;
    std::string accessibleHint;
    bool operator==(const MoreButton&) const = default;
};
/// None when there are no others.
std::optional<MoreButton> moreButton(const std::vector<OperatorAlert>& others);

}  // namespace velmorant::AlertRanking
