#include <gtest/gtest.h>

#include "base/HostTime.h"
#include "diagnostics/LogThrottle.h"
#include "support/TestSupport.h"

using namespace velmorant;

// A failure that repeats with every picture is written once a minute, with the count of the
// repeats held back; other texts are not held back by it.
TEST(LogThrottle, ARepeatedTextIsWrittenOnceAMinuteWithTheCountHeldBack) {
    constexpr int64_t second = 1'000'000'000;
    TestHostClock clock;
    LogThrottle throttle(LogThrottle::defaultIntervalNanos, clock);
    test::LogCapture log;
    const std::string full = "Segment segment_000007.mov failed to start: No space left on device";
    EXPECT_TRUE(throttle.log(LogLevel::error, LogCategory::recording, full));
    for (int i = 0; i < 850; ++i) {
        clock.advance(second / 60);
        EXPECT_FALSE(throttle.log(LogLevel::error, LogCategory::recording, full));
    }
    EXPECT_TRUE(throttle.log(LogLevel::error, LogCategory::recording, "Cannot create segment 7: No space left on device"));
    EXPECT_EQ(log.messages(), (std::vector<std::string>{full, "Cannot create segment 7: No space left on device"}));
    clock.advance(60 * second);
    EXPECT_TRUE(throttle.log(LogLevel::error, LogCategory::recording, full));
    EXPECT_FALSE(throttle.log(LogLevel::error, LogCategory::recording, full));
    const auto messages = log.messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages.back(), full + " (repeated 850 more times since it was last logged)");
    EXPECT_EQ(log.entries().back().level, LogLevel::error);
    EXPECT_EQ(log.entries().back().category, LogCategory::recording);
}
