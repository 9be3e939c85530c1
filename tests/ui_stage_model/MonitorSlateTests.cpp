// A slate's resolving against the model and its progress bar's value.
#include <gtest/gtest.h>

#include <limits>

#include "SlateSamples.h"
#include "ui/stage/model/MonitorSlate.h"

namespace velmorant {
namespace {

// Gives a slate a resolver that changes nearly everything, then checks which changes resolved()
// lets through: title and style stay the given slate's, while message, spinner, progress and
// actions come from the resolver. The bar's value is checked on its own.
TEST(MonitorSlate, ResolveTakesOnlyTheChangingParts) {
    MonitorSlate given = slateWith();
    given.resolve = [] {
        MonitorSlate live = slateWith({{"Retry", std::nullopt, true, false, std::nullopt, {}}});
        live.title = "Other";
        live.message = "live";
        live.showsSpinner = true;
        live.progress = 0.5;
        live.style = MonitorSlate::Style::card;
        return live;
    };
    const MonitorSlate shown = MonitorSlate::resolved(given);
    EXPECT_EQ(shown.title, "Ready to record");
    EXPECT_EQ(shown.style, MonitorSlate::Style::slate);
    EXPECT_EQ(shown.message, "live");
    EXPECT_TRUE(shown.showsSpinner);
    EXPECT_EQ(shown.progress, 0.5);
    ASSERT_EQ(shown.actions.size(), 1u);
    // With no resolver there is nothing to merge, and the slate comes back equal.
    MonitorSlate plain = given;
    plain.resolve = nullptr;
    EXPECT_EQ(MonitorSlate::resolved(plain), plain);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 1.5 is held at 1 and -0.2 at 0; a NaN becomes 0, while no progress stays no bar.
    struct Case {
        std::optional<double> progress, bar;
    } cases[] = {{1.5, 1.0}, {-0.2, 0.0}, {nan, 0.0}, {0.25, 0.25}, {std::nullopt, std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(MonitorSlate::barValue(c.progress), c.bar);
}

}  // namespace
}  // namespace velmorant
