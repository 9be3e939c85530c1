#pragma once
// Removes, as soon as they arrive, the "delay after this cut" warnings that a delay build in
// progress has already made false: while the delay builds towards a length above the minimum,
// such a warning would only alarm the operator. It runs on the model, whatever the window shows,
// and only ever touches alerts that arrived with the latest change of the alert list.
#include <optional>
#include <unordered_set>
#include <vector>

#include "app/OperatorAlert.h"
#include "base/Connection.h"

namespace velmorant {

class AppState;

class DelayBuildWarningFilter {
public:
    /// Starts listening to `state`'s alerts; the alerts listed now count as seen.
    explicit DelayBuildWarningFilter(AppState& state);
    DelayBuildWarningFilter(const DelayBuildWarningFilter&) = delete;
    DelayBuildWarningFilter& operator=(const DelayBuildWarningFilter&) = delete;

    /// The ids of `alerts` to remove: not in `seen`, "PROGRAM DELAY LOW" with a detail that
    /// begins "Delay after this cut", while a build gives `delayAfterBuildSeconds` (none: not
    /// building) above `minimumSafetySeconds`.
    static std::vector<Uuid> falseWarnings(const std::vector<OperatorAlert>& alerts, const std::unordered_set<Uuid>& seen,
                                           std::optional<double> delayAfterBuildSeconds, double minimumSafetySeconds);

private:
    void alertsChanged();

    AppState& state_;
    std::unordered_set<Uuid> seen_;
    Connection connection_;
};

}  // namespace velmorant
