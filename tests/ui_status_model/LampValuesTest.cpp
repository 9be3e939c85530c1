// The moving lamps' value texts and the dropped-frames watcher that notes only rises.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "ui/status/model/DroppedFramesWatcher.h"
#include "ui/status/model/LampValueText.h"

namespace velmorant {
namespace {

// Compares value texts with exact strings, then feeds one watcher a run of counts. The text cases
// are independent of each other, but each answer of the watcher depends on the counts before it,
// so those calls must keep their order.
TEST(LampValues, TextsOfTheLiveValues) {
    const std::vector<std::pair<QString, QString>> cases{
        {LampValueText::recording(59.9), "0:00:59"},
        {LampValueText::recording(-4), "0:00:00"},
        {LampValueText::recording(std::nan("")), "0:00:00"},
        {LampValueText::building(DelayBuild{12.9, 30.5}), "Building 12 s/30.5 s"},
        {LampValueText::building(std::nullopt), "Building"},
        {LampValueText::delay(90), "Delayed 1:30"},
        {LampValueText::delay(8), "Delayed 8 s"},
        {LampValueText::stream(3725.7), "Live 1:02:05"},
        {LampValueText::dropped(0), "0"},
        {LampValueText::dropped(1234567), "1234567"},
        {LampValueText::dropped(std::numeric_limits<int64_t>::max()), "9223372036854775807"},
    };
    for (const auto& [got, expected] : cases) EXPECT_EQ(got, expected);
}

TEST(LampValues, DroppedFramesWatcherNotesOnlyRises) {
    // A count is compared with the previous one, not with the highest so far: after the drop to 3,
    // a 4 is a rise although 9 came earlier.
    DroppedFramesWatcher watcher;
    EXPECT_FALSE(watcher.observe(5)) << "the first count is only a baseline";
    EXPECT_TRUE(watcher.observe(9));
    EXPECT_FALSE(watcher.observe(9));
    EXPECT_FALSE(watcher.observe(3)) << "a new session counts from less";
    EXPECT_TRUE(watcher.observe(4));
    // At the largest count, adding one to look for a rise would overflow.
    const int64_t top = std::numeric_limits<int64_t>::max();
    EXPECT_TRUE(watcher.observe(top - 1));
    EXPECT_TRUE(watcher.observe(top));
    EXPECT_FALSE(watcher.observe(top));
}

}  // namespace
}  // namespace velmorant
