// The editing timeline's silent lanes.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ui/timeline/model/EditingTimelineRules.h"

namespace velmorant {
namespace {

TEST(EditingTimelineRules, silentLanes) {
    using In = EditingTimelineRules::SilentInputs;
    struct Case {
        const char* name;
        In in;
        std::array<bool, 2> silent;
    };
    // The inputs are archive, capturing, timeline data, channels with signal and channel count.
    // Lanes are marked silent only for a live capture with data. A mono signal feeds both lanes,
    // so they agree; in stereo a single channel with signal counts as the left one, leaving the
    // right lane silent.
    const std::vector<Case> cases{
        {"archive", {true, true, true, 0, 2}, {false, false}},
        {"not capturing", {false, false, true, 0, 2}, {false, false}},
        {"no timeline data", {false, true, false, 0, 2}, {false, false}},
        {"mono, no signal", {false, true, true, 0, 1}, {true, true}},
        {"mono, signal", {false, true, true, 1, 1}, {false, false}},
        {"stereo, left only", {false, true, true, 1, 2}, {false, true}},
        {"stereo, both", {false, true, true, 2, 2}, {false, false}},
        {"stereo, none", {false, true, true, 0, 2}, {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EditingTimelineRules::silentLanes(c.in), c.silent);
    }
}

}  // namespace
}  // namespace velmorant
