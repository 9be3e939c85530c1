// What the tally badge shows, the colour of a dot that is off and the preset grid's rows, without
// widgets.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

#include <QColor>

#include "TallyBadgeTime.h"
#include "ui/kit/model/PresetGrid.h"
#include "ui/kit/model/StatusDot.h"
#include "ui/kit/model/TallyBadge.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {
namespace {

using namespace std::chrono_literals;
using Kind = TallyBadge::Kind;
using test::now;

// Fixes the clock and the dark scheme, so a start written as now - 75s has an age of exactly 75
// seconds. The braces at the calls fill the badge in order: title, kind, the flag for the smaller
// height, help text, spoken name and start.
TallyBadge::ViewState derived(TallyBadge badge, AccessibilitySettings::Values accessibility = {}) {
    return TallyBadge::derive(badge, now, accessibility, ColorScheme::dark);
}

TEST(TallyBadge, WaitingAndNoOutputAreAlwaysPlainLabels) {
    // A start is given on purpose: the kind decides whether a timer runs, so even 75 seconds of
    // waiting leave the title unchanged.
    for (Kind kind : {Kind::waiting, Kind::noOutput}) {
        const auto state = derived({"Building", kind, false, {}, {}, now - 75s});
        EXPECT_FALSE(state.capsule);
        EXPECT_FALSE(state.timerRuns);
        EXPECT_EQ(state.text, "Building");
        // Height 0 goes with the missing capsule; the capsules below are 22 or 18 high.
        EXPECT_EQ(state.height, 0);
    }
    for (Kind kind : {Kind::onAir, Kind::hold, Kind::safetyHold, Kind::emergency})
        EXPECT_TRUE(derived({"T", kind}).capsule) << int(kind);
}

TEST(TallyBadge, HoldTimerCountsWholeSecondsSinceTheHoldAndSpeaksThem) {
    // 75.4 seconds are cut to 75, which is 1 minute and 15 seconds. The running time goes into the
    // spoken value and stays out of the spoken name, so the name doesn't change each second.
    const auto state = derived({"Hold", Kind::hold, false, {}, {}, now - 75s - 400ms});
    EXPECT_EQ(state.text, "Hold \u00B7 1:15");
    EXPECT_EQ(state.accessibleValue, "Held for 1 minute, 15 seconds");
    EXPECT_EQ(state.accessibleName, "Hold");
    EXPECT_TRUE(state.timerRuns);
    EXPECT_EQ(derived({"Hold", Kind::hold, false, {}, std::string("Program held"), now - 75s}).accessibleName,
              "Program held");
    // A start in the future counts as 0; no start: the title alone.
    EXPECT_EQ(derived({"Hold", Kind::hold, false, {}, {}, now + 30s}).text, "Hold \u00B7 0:00");
    // A hold with no start has nothing to count from, so neither the separator nor a zero time is
    // added.
    EXPECT_EQ(derived({"Hold", Kind::hold}).text, "Hold");
    // Only a hold runs a timer.
    EXPECT_FALSE(derived({"Hold", Kind::safetyHold, false, {}, {}, now - 75s}).timerRuns);
}

TEST(TallyBadge, LooksHelpAndPulse) {
    const auto onAir = derived({"On Air", Kind::onAir});
    EXPECT_EQ(onAir.fill, QColor(192, 0, 19));
    EXPECT_EQ(onAir.foreground, QColor(Qt::white));
    EXPECT_TRUE(onAir.pulses);
    EXPECT_EQ(onAir.toolTip, "On Air: viewers are receiving Program.");
    EXPECT_EQ(onAir.height, 22);
    // The third value, true, picks the lower capsule.
    EXPECT_EQ(derived({"On Air", Kind::onAir, true}).height, 18);
    // Reduced motion turns off the pulse of a kind that otherwise has one.
    EXPECT_FALSE(derived({"On Air", Kind::onAir}, {.reduceMotion = true}).pulses);
    // The fourth value replaces the built-in help text. Black on the caution colour contrasts with
    // the white used on air.
    const auto hold = derived({"Hold", Kind::hold, false, std::string("Custom help")});
    EXPECT_EQ(hold.fill, Theme::caution());
    EXPECT_EQ(hold.foreground, QColor(Qt::black));
    EXPECT_EQ(hold.toolTip, "Custom help");
    EXPECT_FALSE(hold.pulses);
    EXPECT_TRUE(derived({"Emergency", Kind::emergency}).ring);
    // The plain label's foreground: secondary, or primary with increased contrast.
    EXPECT_EQ(derived({"Off Air", Kind::noOutput}).foreground, Theme::secondary(ColorScheme::dark));
    EXPECT_EQ(derived({"Off Air", Kind::noOutput}, {.increaseContrast = true}).foreground, Theme::primary(ColorScheme::dark));
}

TEST(StatusDot, OffIsTheSecondaryColourAtFortyPercent) {
    // The secondary colour is itself translucent, so the 40 percent multiplies its alpha: 200 *
    // 0.4 = 80 of 255, not 102.
    const QColor secondary(100, 100, 100, 200);
    EXPECT_EQ(StatusDot::drawnColor({Qt::green, true}, secondary), QColor(Qt::green));
    const QColor off = StatusDot::drawnColor({Qt::green, false}, secondary);
    EXPECT_EQ(off.rgb() & 0xFFFFFF, secondary.rgb() & 0xFFFFFF);
    EXPECT_NEAR(off.alphaF(), secondary.alphaF() * 0.4, 0.01);
}

TEST(PresetGrid, RowsFillersAndSelection) {
    using Rows = std::vector<std::vector<double>>;
    // The last row may be short: five values in three columns leave two in the second row.
    EXPECT_EQ(PresetGrid::rows({1, 2, 3, 4, 5}, 3), (Rows{{1, 2, 3}, {4, 5}}));
    // A column count of 0 gives the same rows as 1, so a grid without a usable width still shows
    // its values.
    EXPECT_EQ(PresetGrid::rows({1, 2, 3}, 0), (Rows{{1}, {2}, {3}}));
    EXPECT_EQ(PresetGrid::rows({1, 2, 3}, 1), (Rows{{1}, {2}, {3}}));
    EXPECT_EQ(PresetGrid::rows({}, 3), Rows{});
    // Two values in a row of three leave one gap to fill. Zero or negative columns give 0, not a
    // negative count.
    EXPECT_EQ(PresetGrid::fillers(2, 3), 1);
    EXPECT_EQ(PresetGrid::fillers(1, 0), 0);
    EXPECT_EQ(PresetGrid::fillers(1, -2), 0);
    // Values match when they differ by less than 0.001; a difference of exactly 0.001 is already
    // too much.
    EXPECT_TRUE(PresetGrid::isSelected(0.0005, 0));
    EXPECT_FALSE(PresetGrid::isSelected(0.001, 0));
    EXPECT_TRUE(PresetGrid::isSelected(10, 10.0005));
    // NaN compares false with everything, so it selects no preset.
    EXPECT_FALSE(PresetGrid::isSelected(std::nan(""), 10));
}

}  // namespace
}  // namespace velmorant
