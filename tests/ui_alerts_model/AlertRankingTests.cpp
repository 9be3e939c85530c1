// The order in which the deck shows alerts, the banner's choice and the more-button's texts.
#include <gtest/gtest.h>

#include "ui/alerts/model/AlertRanking.h"

namespace velmorant {
namespace {

using Severity = OperatorAlert::Severity;

// Titles may repeat between alerts, so the tests tell them apart by id.
OperatorAlert make(Severity severity, const char* title) { return OperatorAlert::make(severity, title, ""); }

// Keeps the order of the list, so one comparison checks both which alerts are present and how they
// are sorted.
std::vector<Uuid> ids(const std::vector<OperatorAlert>& alerts) {
    std::vector<Uuid> result;
    for (const auto& alert : alerts) result.push_back(alert.id);
    return result;
}

TEST(AlertRankingTest, NewestOfEachTitleBySeverityThenNewestFirst) {
    const auto a = make(Severity::warning, "X"), b = make(Severity::info, "Y"), c = make(Severity::critical, "Z"),
               d = make(Severity::warning, "X");
    const std::vector<OperatorAlert> alerts{a, b, c, d};
    // d hides a because both are titled X and d comes later. What remains sorts by severity:
    // critical c, warning d, info b.
    EXPECT_EQ(ids(AlertRanking::ranked(alerts)), (std::vector<Uuid>{c.id, d.id, b.id}));
    ASSERT_TRUE(AlertRanking::bannered(alerts));
    EXPECT_EQ(AlertRanking::bannered(alerts)->id, c.id);
    const auto others = AlertRanking::others(alerts);
    // The others are the ranked list without the bannered alert c, still in ranked order.
    EXPECT_EQ(ids(others), (std::vector<Uuid>{d.id, b.id}));
    const auto more = AlertRanking::moreButton(others);
    ASSERT_TRUE(more);
    // The flag is false and the last text empty because the only critical alert, c, has the
    // banner; d and b make up the 2.
    EXPECT_EQ(*more, (AlertRanking::MoreButton{"2 More", false, "Show every alert.", "2 more alerts", ""}));
    // Dismissal by title reaches the older alert the ranking hides.
    EXPECT_EQ(AlertRanking::idsWithTitle(alerts, "X"), (std::vector<Uuid>{a.id, d.id}));

    // Same severity: the later one in the list comes first, whatever the dates say.
    auto older = make(Severity::info, "P"), newer = make(Severity::info, "Q");
    // The alert placed first in the list gets a date one hour later than the second, so sorting by
    // date would reverse the expected result.
    older.date = newer.date + std::chrono::hours(1);
    EXPECT_EQ(ids(AlertRanking::ranked({older, newer})), (std::vector<Uuid>{newer.id, older.id}));
}

TEST(AlertRankingTest, DelayLowAndEmergencyNeverTakeTheBannerButCountAmongTheOthers) {
    const auto low = make(Severity::warning, "PROGRAM DELAY LOW");
    // An alert kept from the banner is not lost: with no banner chosen, the others still hold it,
    // which gives the 1 below.
    EXPECT_FALSE(AlertRanking::bannered({low}));
    EXPECT_EQ(AlertRanking::others({low}).size(), 1u);
    EXPECT_FALSE(AlertRanking::bannered({}));
    EXPECT_FALSE(AlertRanking::moreButton({}));

    const auto cut = make(Severity::critical, "EMERGENCY CUT"), warning = make(Severity::warning, "Input disconnected");
    const std::vector<OperatorAlert> alerts{cut, warning};
    ASSERT_TRUE(AlertRanking::bannered(alerts));
    // The cut is critical and would outrank the warning, yet the banner passes over it and takes
    // the next in rank.
    EXPECT_EQ(AlertRanking::bannered(alerts)->id, warning.id);
    const auto more = AlertRanking::moreButton(AlertRanking::others(alerts));
    ASSERT_TRUE(more);
    // Only the cut is left over, so the count is 1 in the singular form, and its severity sets the
    // flag and adds the sentence about a critical alert.
    EXPECT_EQ(*more, (AlertRanking::MoreButton{"1 More", true, "Show every alert. One of them is critical.",
                                               "1 more alert", "One of them is critical."}));
}

}  // namespace
}  // namespace velmorant
