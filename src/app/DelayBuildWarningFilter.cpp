#include "app/DelayBuildWarningFilter.h"

#include <utility>

#include "app/AlertText.h"
#include "app/AppState.h"
#include "format/AlertTitles.h"

namespace velmorant {

namespace {

std::unordered_set<Uuid> idsOf(const std::vector<OperatorAlert>& alerts) {
    std::unordered_set<Uuid> ids;
    for (const auto& alert : alerts) ids.insert(alert.id);
    return ids;
}

}  // namespace

DelayBuildWarningFilter::DelayBuildWarningFilter(AppState& state)
    : state_(state), seen_(idsOf(state.alertsModel.alerts())) {
    // The list is read from the model, not from the announced value: the alert list rewrites
    // itself from its first listener, so a later listener may hear an outdated value last.
    connection_ = state.alertsModel.alerts.connect([this](const std::vector<OperatorAlert>&) { alertsChanged(); });
}

std::vector<Uuid> DelayBuildWarningFilter::falseWarnings(const std::vector<OperatorAlert>& alerts,
                                                         const std::unordered_set<Uuid>& seen,
                                                         std::optional<double> delayAfterBuildSeconds,
                                                         double minimumSafetySeconds) {
    std::vector<Uuid> ids;
    if (!delayAfterBuildSeconds || !(*delayAfterBuildSeconds > minimumSafetySeconds)) return ids;
    for (const auto& alert : alerts) {
        if (seen.contains(alert.id) || alert.title != AlertTitles::programDelayLow) continue;
        if (alert.detail.starts_with("Delay after this cut")) ids.push_back(alert.id);
    }
    return ids;
}

void DelayBuildWarningFilter::alertsChanged() {
    const auto& alerts = state_.alertsModel.alerts();
    std::unordered_set<Uuid> now = idsOf(alerts);
    if (now == seen_) return;
    const std::unordered_set<Uuid> seen = std::exchange(seen_, std::move(now));
    const AlertText::LiveFacts facts = AlertText::liveFacts(state_);
    // Each removal announces the list again; this listener then finds only ids it has seen.
    for (const Uuid& id : falseWarnings(alerts, seen, facts.delayAfterBuildSeconds, facts.minimumSafetySeconds))
        state_.alertsModel.dismissAlert(id);
}

}  // namespace velmorant
