/*
 * Every choice starts from ranked(), which keeps one alert per title and sorts by severity; the
 * banner is the first allowed entry of that ranking, and the others are the ranking without it.
 * Nothing is stored between calls, so callers must pass the same list to get a matching banner and
 * remainder.
 */
#include "ui/alerts/model/AlertRanking.h"

#include <algorithm>
#include <unordered_set>

#include "format/AlertTitles.h"

namespace velmorant::AlertRanking {

std::vector<OperatorAlert> ranked(const std::vector<OperatorAlert>& alerts) {
    std::vector<OperatorAlert> newest;
    std::unordered_set<std::string> titles;
    // The list runs oldest to newest, so walking it backwards meets the newest alert of a title
    // first and insert() refuses the older ones. A1, B1, A2 becomes A2, B1.
    for (auto it = alerts.rbegin(); it != alerts.rend(); ++it)
        if (titles.insert(it->title).second) newest.push_back(*it);
    // The sort must be stable to keep newest first within a severity. It relies on the Severity
    // values rising towards critical.
    std::stable_sort(newest.begin(), newest.end(),
                     [](const OperatorAlert& a, const OperatorAlert& b) { return a.severity > b.severity; });
    return newest;
}

std::optional<OperatorAlert> bannered(const std::vector<OperatorAlert>& alerts) {
    for (auto& alert : ranked(alerts))
        if (alert.title != AlertTitles::programDelayLow && alert.title != AlertTitles::emergencyCut) return alert;
    return std::nullopt;
}

std::vector<OperatorAlert> others(const std::vector<OperatorAlert>& alerts) {
    std::vector<OperatorAlert> list = ranked(alerts);
    // Alerts the banner passes over, such as a low delay, stay in this list; with no banner the
    // whole ranking is returned.
    if (const auto banner = bannered(alerts))
        std::erase_if(list, [&](const OperatorAlert& alert) { return alert.id == banner->id; });
    return list;
}

std::vector<Uuid> idsWithTitle(const std::vector<OperatorAlert>& alerts, const std::string& rawTitle) {
    std::vector<Uuid> ids;
    for (const auto& alert : alerts)
        if (alert.title == rawTitle) ids.push_back(alert.id);
    return ids;
}

std::optional<MoreButton> moreButton(const std::vector<OperatorAlert>& others) {
    if (others.empty()) return std::nullopt;
    MoreButton button;
    const std::string count = std::to_string(others.size());
    // The label does not change for one alert, but the spoken name does: 1 gives "1 More" and "1
    // more alert", 3 gives "3 More" and "3 more alerts".
    button.label = count + " More";
    button.critical = std::any_of(others.begin(), others.end(), [](const OperatorAlert& alert) {
        return alert.severity == OperatorAlert::Severity::critical;
    });
    button.toolTip = button.critical ? "Show every alert. One of them is critical." : "Show every alert.";
    button.accessibleName = others.size() == 1 ? "1 more alert" : count + " more alerts";
    button.accessibleHint = button.critical ? "One of them is critical." : "";
    return button;
}

}  // namespace velmorant::AlertRanking
