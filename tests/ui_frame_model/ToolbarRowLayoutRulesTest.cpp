// The toolbar row's sharing of its width, without widgets.
#include <gtest/gtest.h>

#include <vector>

#include "ui/frame/model/ToolbarRowLayoutRules.h"

namespace velmorant {
namespace {

TEST(ToolbarRowLayout, NarrowRowsShrinkOrdinaryItemsBeforeThePriorityOnes) {
    const std::vector<int> ideal{80, 200, 60, 300, 50}, minimum{20, 200, 20, 120, 20}, priority{0, 3, 0, 3, 0};
    struct Case {
        int width;
        std::vector<int> expected;
    } cases[] = {
        {1000, ideal},
        // The last ordinary items give way first.
        {660, {80, 200, 60, 300, 20}},
        {600, {60, 200, 20, 300, 20}},
        {560, {20, 200, 20, 300, 20}},
        // Then the priority items, down to their minimum and no further.
        {500, {20, 200, 20, 240, 20}},
        {100, {20, 200, 20, 120, 20}},
    };
    for (const Case& c : cases) EXPECT_EQ(ToolbarRowLayoutRules::widths(ideal, minimum, priority, c.width), c.expected) << c.width;
}

}  // namespace
}  // namespace velmorant
