/*
 * Checks the rules that keep the operator's alert list short and current. Alerts are appended or
 * assigned as a whole list, and in both cases the list is cut to six; an appended repeat replaces
 * its earlier twin. Time passes only through the moment given to pruneAlerts, so the tests move it
 * by hand from one fixed date. Listeners on the list and the captured log show what each change
 * announces.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/AlertsModel.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using Severity = OperatorAlert::Severity;
using namespace std::chrono_literals;

// A fixed date, 55 years of 365 days after the epoch, so that ages are exact and do not depend on
// the clock.
const Date t0 = Date{} + std::chrono::hours(24 * 365 * 55);

// Each call draws a new id, so two alerts with equal words are still different alerts. Merging
// therefore has to go by title and detail.
OperatorAlert alertAt(Severity severity, std::string title, std::string detail, Date date = t0) {
    return OperatorAlert{Uuid::random(), severity, std::move(title), std::move(detail), date};
}

std::vector<std::string> titles(const AlertsModel& model) {
    std::vector<std::string> out;
    for (const auto& alert : model.alerts()) out.push_back(alert.title);
    return out;
}

TEST(AlertsModel, EqualTitleAndDetailKeepsOnlyTheNewestAtTheEndAndLogsItOnce) {
    AlertsModel model;
    test::LogCapture log;
    model.append(alertAt(Severity::warning, "Disk slow", "Drive A"));
    model.append(alertAt(Severity::info, "Other", ""));
    // Same words, one second later and with its own id, which lets the comparison below tell it
    // from the first.
    const auto repeat = alertAt(Severity::warning, "Disk slow", "Drive A", t0 + 1s);
    model.append(repeat);

    ASSERT_EQ(model.alerts().size(), 2u);
    // The whole alert is compared, id and date included: the newer one has taken the place of the
    // older, which moved the entry to the end.
    EXPECT_EQ(model.alerts().back(), repeat);
    EXPECT_EQ(titles(model), (std::vector<std::string>{"Other", "Disk slow"}));
    std::vector<std::string> alertLines;
    for (const auto& entry : log.entries())
        if (entry.message.starts_with("Alert: ")) alertLines.push_back(entry.message);
    // Three appends give two lines, because the repeat is not logged again. An empty detail also
    // leaves out the dash.
    EXPECT_EQ(alertLines, (std::vector<std::string>{"Alert: Disk slow \u2014 Drive A", "Alert: Other"}));
}

TEST(AlertsModel, SameTitleWithOtherDetailIsKeptAndLoggedAtItsSeverityLevel) {
    struct Row {
        Severity severity;
        LogLevel level;
    };
    for (const auto& row : std::vector<Row>{{Severity::info, LogLevel::notice},
                                            {Severity::warning, LogLevel::warning},
                                            {Severity::critical, LogLevel::error}}) {
        AlertsModel model;
        model.append(alertAt(row.severity, "Input lost", "Camera 1"));
        // The capture starts after the first append, so only the second alert can be in it.
        test::LogCapture log;
        model.append(alertAt(row.severity, "Input lost", "Camera 2"));
        EXPECT_EQ(model.alerts().size(), 2u);
        const auto entries = log.entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, "Alert: Input lost \u2014 Camera 2");
        EXPECT_EQ(entries[0].level, row.level);
        EXPECT_EQ(entries[0].category, LogCategory::app);
    }
}

TEST(AlertsModel, CapRemovesTheOldestNonCriticalElseTheOldest) {
    AlertsModel mixed;
    for (int i = 0; i < 7; ++i)
        mixed.append(alertAt(i == 1 ? Severity::critical : Severity::info, "A" + std::to_string(i), ""));
    // Seven were added and six may stay, so one goes: A0, the oldest that is not critical.
    EXPECT_EQ(titles(mixed), (std::vector<std::string>{"A1", "A2", "A3", "A4", "A5", "A6"}));

    // With nothing but critical alerts there is no lesser one to give up, so the oldest, C0, goes.
    AlertsModel critical;
    for (int i = 0; i < 7; ++i) critical.append(alertAt(Severity::critical, "C" + std::to_string(i), ""));
    EXPECT_EQ(titles(critical), (std::vector<std::string>{"C1", "C2", "C3", "C4", "C5", "C6"}));

    // A whole list assigned at once is normalised too, and listeners hear the final list last.
    AlertsModel assigned;
    std::vector<std::vector<std::string>> heard;
    // The listener reads the model instead of its argument, so each entry records what the model
    // held at the moment of the call. It may be called more than once for one assignment.
    auto listener = assigned.alerts.connect([&](const std::vector<OperatorAlert>&) { heard.push_back(titles(assigned)); });
    std::vector<OperatorAlert> eight;
    for (int i = 0; i < 8; ++i) eight.push_back(alertAt(Severity::info, "I" + std::to_string(i), ""));
    // Eight are assigned, two over the limit, so I0 and I1 are dropped.
    assigned.alerts.set(eight);
    EXPECT_EQ(titles(assigned), (std::vector<std::string>{"I2", "I3", "I4", "I5", "I6", "I7"}));
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), titles(assigned));
}

TEST(AlertsModel, InfoAndWarningsExpireAfterTheirTimeAndCriticalStays) {
    AlertsModel model;
    model.append(alertAt(Severity::info, "info", ""));
    model.append(alertAt(Severity::warning, "warning", ""));
    model.append(alertAt(Severity::critical, "critical", ""));

    // An age of exactly six seconds is not yet too old for an info alert; it has to be exceeded.
    // Warnings follow the same rule at fifteen seconds.
    model.pruneAlerts(t0 + 6s);
    EXPECT_EQ(titles(model), (std::vector<std::string>{"info", "warning", "critical"}));
    model.pruneAlerts(t0 + 6s + 50ms);  // the first 20 Hz tick after six seconds
    EXPECT_EQ(titles(model), (std::vector<std::string>{"warning", "critical"}));
    model.pruneAlerts(t0 + 15s);
    EXPECT_EQ(model.alerts().size(), 2u);
    model.pruneAlerts(t0 + 15s + 50ms);
    // An hour later the critical alert is still there: age alone does not remove it.
    model.pruneAlerts(t0 + 1h);
    EXPECT_EQ(titles(model), (std::vector<std::string>{"critical"}));
}

TEST(AlertsModel, PruningWithNothingExpiredNotifiesNobodyAndDismissingAnUnknownIdChangesNothing) {
    AlertsModel model;
    model.append(alertAt(Severity::info, "a", ""));
    model.append(alertAt(Severity::critical, "b", "x"));
    // A copy, not a reference, so it still holds the old list and its ids after the model changes.
    const auto before = model.alerts();
    int heard = 0;
    auto listener = model.alerts.connect([&](const auto&) { ++heard; });

    // After one second nothing has expired, and a prune that removes nothing must not wake the
    // listeners.
    model.pruneAlerts(t0 + 1s);
    EXPECT_EQ(heard, 0);
    model.dismissAlert(Uuid::random());
    EXPECT_EQ(model.alerts(), before);
    EXPECT_EQ(heard, 1);  // listeners are told of the in-place change all the same

    // Started only now, so the lines logged by the two appends are not in it.
    test::LogCapture log;
    model.dismissAlert(before[0].id);
    EXPECT_EQ(titles(model), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(log.messages().empty());  // nothing new to log
}

}  // namespace
}  // namespace velmorant
