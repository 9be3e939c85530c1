#pragma once
// The operator's alert list and the newest log lines, as the views read them.
#include <vector>

#include "app/ModelProperty.h"
#include "app/OperatorAlert.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

class AlertsModel {
public:
    /// Oldest first.
    ModelProperty<std::vector<OperatorAlert>> alerts;
    /// The newest log entries, oldest first.
    ModelProperty<std::vector<LogEntry>> recentLog;

    /// Adds `alert` at the end of the list, through the property (its observers hear of it).
    void append(OperatorAlert alert) {
        alerts.mutate([&](std::vector<OperatorAlert>& list) { list.push_back(std::move(alert)); });
    }
};

}  // namespace velmorant
