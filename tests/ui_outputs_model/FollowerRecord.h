#pragma once
// What an Output Window follower told in a test: its alerts, and its reports of whether a window
// is open.
#include <string>
#include <utility>
#include <vector>

#include "app/OperatorAlert.h"
#include "app/OutputWindowFollower.h"

namespace velmorant::test {

struct Alert {
    OperatorAlert::Severity severity;
    std::string title, detail;
    bool operator==(const Alert&) const = default;
};

struct FollowerRecord {
    std::vector<Alert> alerts;
    std::vector<bool> reported;

    OutputWindowFollower::Hooks hooks() {
        OutputWindowFollower::Hooks hooks;
        hooks.alert = [this](OperatorAlert::Severity severity, std::string title, std::string detail) {
            alerts.push_back({severity, std::move(title), std::move(detail)});
        };
        hooks.showingChanged = [this](bool showing) { reported.push_back(showing); };
        return hooks;
    }
    /// The last report agrees with `showing`.
    bool reportedMatches(bool showing) const { return !reported.empty() && reported.back() == showing; }
};

}  // namespace velmorant::test
