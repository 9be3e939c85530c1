// The lane gutter's names: silent flags and the expanded set.
#include <gtest/gtest.h>

#include "ui/timeline/model/TimelineGutterRules.h"
#include "ui/timeline/model/TimelineScene.h"

namespace velmorant {
namespace {

TEST(TimelineGutterRules, silentFlagsAndExpansion) {
    const TimelineLaneLayout lanes(138, {true, false});
    auto out = TimelineGutterRules::derive(lanes, {true, false}, {});
    EXPECT_EQ(out[0].name, "V1");
    EXPECT_FALSE(out[0].silent);
    EXPECT_TRUE(out[1].silent);
    EXPECT_FALSE(out[1].expanded);
    EXPECT_FALSE(out[2].silent);
    // A lane that stopped being silent shows a plain name though its index stays expanded.
    out = TimelineGutterRules::derive(lanes, {false, false}, {0});
    EXPECT_FALSE(out[1].silent);
    EXPECT_FALSE(out[1].expanded);
    // Fewer than two flags: the lane without one is plain.
    out = TimelineGutterRules::derive(lanes, {true}, {});
    EXPECT_TRUE(out[1].silent);
    EXPECT_FALSE(out[2].silent);
    out = TimelineGutterRules::derive(lanes, {}, {});
    EXPECT_FALSE(out[1].silent);
}

}  // namespace
}  // namespace velmorant
