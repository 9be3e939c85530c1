// The stage's layout arithmetic: the monitors' widths and height, the height cap, the clamped
// share and the split's drag and step.
#include "ui/stage/model/StageLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmorant {
namespace {

TEST(StageLayout, WorkedNumbers) {
    auto off = computeStageLayout(1200, 10000, 0.5, false, 2, false);
    EXPECT_EQ(StageLayout::fixedWidth(false, 2), 214);
    EXPECT_EQ(off.previewWidth, 493);
    EXPECT_EQ(off.programWidth, 493);
    EXPECT_EQ(off.liveWidth, 0);
    EXPECT_EQ(off.height, 493 * 9.0 / 16 + 34);

    auto on = computeStageLayout(1200, 10000, 0.5, true, 2, false);
    EXPECT_EQ(StageLayout::fixedWidth(true, 2), 226);
    EXPECT_EQ(on.previewWidth, 324);
    EXPECT_EQ(on.liveWidth, 324);
    EXPECT_EQ(on.programWidth, 324);

    // Short: every width scales so that the tallest picture is exactly H − h.
    auto shortStage = computeStageLayout(1200, 34 + 180, 0.75, false, 2, false);
    EXPECT_EQ(shortStage.previewWidth, 320);
    EXPECT_EQ(shortStage.height, 34 + 180);
    EXPECT_EQ(shortStage.programWidth, std::floor(986 * 0.25 * 320 / (986 * 0.75)));
    EXPECT_GT(shortStage.inset, 0);

    auto narrow = computeStageLayout(100, 500, 0.5, false, 2, true);
    EXPECT_EQ(narrow.previewWidth + narrow.programWidth, 0);
    EXPECT_EQ(narrow.height, 28);
    EXPECT_EQ(stageHeightCap(100, 0.5, false, 2, true), 28);
    EXPECT_FALSE(stageHeightCap(0, 0.5, false, 2, false));

    EXPECT_EQ(StageLayout::clampedShare(0.9), 0.75);
    EXPECT_EQ(StageLayout::clampedShare(std::numeric_limits<double>::quiet_NaN()), 0.25);
    EXPECT_EQ(StageLayout::clampedShare(0.1), 0.25);

    StageSplit split = StageSplit::forStage(1200, false, 2);
    EXPECT_EQ(split.monitorWidth, 986);
    EXPECT_EQ(split.drag(0.5, 986), 0.75);  // a full width moves the share by 1, clamped
    EXPECT_EQ(split.drag(0.9, -98.6), 0.5 - 0.1);  // from the share clamped at the start of the drag
    split.endDrag();
    EXPECT_DOUBLE_EQ(split.step(0.5, 24), 0.5 + 24.0 / 986);
    EXPECT_EQ(split.step(0.75, 24), 0.75);
}

}  // namespace
}  // namespace velmorant
