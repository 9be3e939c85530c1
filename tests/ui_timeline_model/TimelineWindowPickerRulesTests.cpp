// The window picker's readings: the Up Next span for the delay, the reading shown and its label.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/FrameRate.h"
#include "ui/timeline/model/TimelineWindowPickerRules.h"

namespace velmorant {
namespace {

using Picker = TimelineWindowPickerRules;

TEST(TimelineWindowPickerRules, upNextSpanForTheDelay) {
    // The rate holds one frame's length, 1/30 s, and the delay is counted in frames: 300 frames
    // are 10 s, shown with 2.3 s of room, and 1200 frames are 40 s, shown with 1.2 s while
    // building.
    const FrameRate rate30{1, 30};
    EXPECT_NEAR(Picker::upNextSeconds({rate30, 300, false}), 12.3, 1e-9);
    EXPECT_NEAR(Picker::upNextSeconds({rate30, 1200, true}), 41.2, 1e-9);
    // Building with a short delay: at least the 10-second minimum.
    EXPECT_NEAR(Picker::upNextSeconds({rate30, 30, true}), 10.0, 1e-9);
    // A negative delay counts as none.
    EXPECT_NEAR(Picker::upNextSeconds({rate30, -50, false}), Picker::upNextSeconds({rate30, 0, false}), 1e-9);
}

TEST(TimelineWindowPickerRules, readingAndLabel) {
    struct Case {
        double seconds;
        bool upNext;
        Picker::Shown shown;
        std::string label;
    };
    // Each expected reading holds the Up Next flag, the level and the whole seconds. Halfway
    // values take the upper level: 45 s lies between 30 and 60, 20 s between 10 and 30. Zero and
    // negative spans take the lowest level. The Up Next label needs both the flag and a span past
    // 1836 s.
    const std::vector<Case> cases{
        {45, false, {false, 60, 45}, "1 min"},
        {20, false, {false, 30, 20}, "30 s"},
        {12.3, true, {false, 10, 12}, "10 s"},
        {0, false, {false, 5, 0}, "5 s"},
        {-3, false, {false, 5, 0}, "5 s"},
        {1836, true, {false, 1800, 1836}, "30 min"},
        {1837, true, {true, 1800, 1837}, "Up Next · 30:37"},
        {1900, true, {true, 1800, 1900}, "Up Next · 31:40"},
        {1900, false, {false, 1800, 1900}, "30 min"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + (c.upNext ? " up next" : ""));
        EXPECT_EQ(Picker::shown(c.seconds, c.upNext), c.shown);
        EXPECT_EQ(Picker::label(c.shown), c.label);
    }
    // Pins the order of the levels as well as their wording.
    std::vector<std::string> labels;
    for (double level : Picker::levels) labels.push_back(Picker::presetLabel(level));
    EXPECT_EQ(labels, (std::vector<std::string>{"5 s", "10 s", "30 s", "1 min", "2 min", "5 min", "10 min", "15 min", "30 min"}));
}

}  // namespace
}  // namespace velmorant
