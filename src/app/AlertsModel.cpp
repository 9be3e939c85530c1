#include "app/AlertsModel.h"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace velmorant {

namespace {

LogLevel logLevel(OperatorAlert::Severity severity) {
    switch (severity) {
        case OperatorAlert::Severity::info: return LogLevel::notice;
        case OperatorAlert::Severity::warning: return LogLevel::warning;
        case OperatorAlert::Severity::critical: return LogLevel::error;
    }
    return LogLevel::notice;
}

bool sameText(const OperatorAlert& a, const OperatorAlert& b) { return a.title == b.title && a.detail == b.detail; }

}  // namespace

AlertsModel::AlertsModel() {
    normaliser_ = alerts.connect([this](const std::vector<OperatorAlert>& list) { normalise(list); });
}

std::string AlertsModel::logMessage(const OperatorAlert& alert) {
    std::string message = "Alert: " + alert.title;
    if (!alert.detail.empty()) message += " \u2014 " + alert.detail;
    return message;
}

bool AlertsModel::hasExpired(const OperatorAlert& alert, Date now) {
    const auto age = now - alert.date;
    switch (alert.severity) {
        case OperatorAlert::Severity::info: return age > infoLifetime;
        case OperatorAlert::Severity::warning: return age > warningLifetime;
        case OperatorAlert::Severity::critical: return false;
    }
    return false;
}

void AlertsModel::normalise(const std::vector<OperatorAlert>& list) {
    if (normalisingAlerts_) return;  // our own write-back

    for (const auto& alert : list) {
        const bool known = std::any_of(previous_.begin(), previous_.end(), [&](const OperatorAlert& old) {
            return old == alert || sameText(old, alert);
        });
        if (!known) AppLog::shared().log(logLevel(alert.severity), LogCategory::app, [&] { return logMessage(alert); });
    }

    // Newest to oldest, keeping the first (newest) of each title and detail; joined by U+0001.
    std::vector<OperatorAlert> result;
    result.reserve(list.size());
    std::unordered_set<std::string> keys;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (keys.insert(it->title + '\x01' + it->detail).second) result.push_back(*it);
    std::reverse(result.begin(), result.end());

    while (result.size() > capacity) {
        auto victim = std::find_if(result.begin(), result.end(), [](const OperatorAlert& alert) {
            return alert.severity != OperatorAlert::Severity::critical;
        });
        result.erase(victim != result.end() ? victim : result.begin());
    }

    if (result != list) {
        // `list` is the property's own value: it is not read after this assignment.
        normalisingAlerts_ = true;
        alerts.set(std::move(result));
        normalisingAlerts_ = false;
    }
    previous_ = alerts.get();
}

void AlertsModel::dismissAlert(const Uuid& id) {
    alerts.mutate([&](std::vector<OperatorAlert>& list) {
        std::erase_if(list, [&](const OperatorAlert& alert) { return alert.id == id; });
    });
}

void AlertsModel::withdraw(std::string_view title) {
    const auto titled = [&](const OperatorAlert& alert) { return alert.title == title; };
    const auto& list = alerts.get();
    if (std::none_of(list.begin(), list.end(), titled)) return;
    alerts.mutate([&](std::vector<OperatorAlert>& current) { std::erase_if(current, titled); });
}

void AlertsModel::pruneAlerts(Date now) {
    const auto& list = alerts.get();
    if (std::none_of(list.begin(), list.end(), [&](const OperatorAlert& alert) { return hasExpired(alert, now); }))
        return;
    alerts.mutate([&](std::vector<OperatorAlert>& current) {
        std::erase_if(current, [&](const OperatorAlert& alert) { return hasExpired(alert, now); });
    });
}

}  // namespace velmorant
