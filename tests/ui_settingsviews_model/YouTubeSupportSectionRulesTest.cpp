// The YouTube support section's rows for each state of the tool, and its progress spoken to
// accessibility within 0 … 100 percent, without widgets.
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QString>

#include "YouTubeTools.h"
#include "ui/settingsviews/model/YouTubeSupportSectionRules.h"

namespace velmorant {
namespace {

using test::tool;

// Walks one status through the states in order: not yet checked, checked with no tool, busy, then
// a tool from each of three sources. The later steps reuse the same status object, so the busy
// flag has to be cleared before the tool cases.
TEST(YouTubeSupportSectionTest, RowsFollowTheToolsState) {
    // Before the first check.
    YouTubeSupportSectionRules::ViewState view = YouTubeSupportSectionRules::derive({});
    EXPECT_EQ(view.statusSymbol, "");
    EXPECT_EQ(view.statusText, "Checking\u2026");
    EXPECT_FALSE(view.showsRuntimeRow);
    // The install action is already the one offered before the check, but disabled, as it is not
    // yet known whether a tool is there.
    EXPECT_EQ(view.actions, YouTubeSupportSectionRules::Actions::install);
    EXPECT_FALSE(view.installEnabled);

    YouTubeSupportStatus status;
    status.hasChecked = true;
    view = YouTubeSupportSectionRules::derive(status);
    EXPECT_EQ(view.statusSymbol, "minus.circle");
    EXPECT_EQ(view.statusText, "Not installed");
    EXPECT_TRUE(view.installEnabled);
    // Being busy disables the install action although the check is done and no tool was found.
    status.isBusy = true;
    EXPECT_FALSE(YouTubeSupportSectionRules::derive(status).installEnabled);
    status.isBusy = false;

    struct Case {
        YTDLPInfo::Source source;
        YouTubeSupportSectionRules::Actions actions;
    };
    // The source decides which actions appear, while the symbol and the primary text style are the
    // same for all three.
    for (const Case& c : {Case{YTDLPInfo::Source::appManaged, YouTubeSupportSectionRules::Actions::update},
                          Case{YTDLPInfo::Source::systemPackage, YouTubeSupportSectionRules::Actions::systemPackage},
                          Case{YTDLPInfo::Source::other, YouTubeSupportSectionRules::Actions::other}}) {
        status.info = tool(c.source);
        view = YouTubeSupportSectionRules::derive(status);
        EXPECT_EQ(view.statusSymbol, "checkmark.circle.fill");
        EXPECT_EQ(view.statusText, QString::fromStdString(status.info->displayName()));
        EXPECT_TRUE(view.statusIsPrimary);
        EXPECT_EQ(view.actions, c.actions);
        // The runtime row appears once a tool is known, even when no runtime was found.
        EXPECT_TRUE(view.showsRuntimeRow);
        EXPECT_FALSE(view.runtimeFound);
    }
}

TEST(YouTubeSupportSectionTest, ProgressOutsideItsRangeIsSpokenWithinIt) {
    const double inf = std::numeric_limits<double>::infinity();
    // The fraction is rounded to whole percent with halves going up: 0.125 is 12.5 and reads 13,
    // 0.005 is 0.5 and reads 1, 0.004 reads 0. NaN reads as 0, and infinities go to the nearer
    // end.
    const std::vector<std::pair<double, QString>> cases{
        {0.456, "46 percent"}, {0.125, "13 percent"}, {0.004, "0 percent"}, {0.005, "1 percent"},
        {std::nan(""), "0 percent"}, {inf, "100 percent"}, {-inf, "0 percent"}, {-0.2, "0 percent"}, {1.7, "100 percent"}};
    for (const auto& [fraction, spoken] : cases) {
        YouTubeSupportStatus status;
        status.isBusy = true;
        status.progress = fraction;
        const YouTubeSupportSectionRules::ViewState view = YouTubeSupportSectionRules::derive(status);
        EXPECT_EQ(view.progressSpoken, spoken) << fraction;
        // The value for the bar is on a scale up to 1000, not 100. Its bounds matter for NaN and
        // the infinities, which have no meaningful integer conversion.
        EXPECT_GE(view.progressValue, 0);
        EXPECT_LE(view.progressValue, 1000);
    }
}

}  // namespace
}  // namespace velmorant
