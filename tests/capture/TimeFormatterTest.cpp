/*
 * Checks how sizes, clock times, timecodes, offsets and session stamps are written, and how a
 * delay in seconds becomes frames. The cases compare exact text, so a changed rounding or
 * separator shows up here. Session stamps are also parsed back, which ties writer and parser to
 * one format.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "capture/TimeFormatter.h"

using namespace velmorant;

TEST(TimeFormatter, Bytes) {
    struct Case { int64_t n; const char* text; };
    // The unit is picked before rounding: 999999 is 999.999 KB and prints as 1000 KB, not 1 MB.
    // Negative sizes stay in bytes.
    for (auto c : {Case{999, "999 B"}, Case{1500, "2 KB"}, Case{999999, "1000 KB"}, Case{1500000000, "1.50 GB"},
                   Case{5000000000000000, "5000.00 TB"}, Case{-5000, "-5000 B"}, Case{0, "0 B"},
                   Case{2500000, "2 MB"}})  // C rounds 2.5 to even
        EXPECT_EQ(TimeFormatter::bytes(c.n), c.text) << c.n;
}

TEST(TimeFormatter, ClockTexts) {
    EXPECT_EQ(TimeFormatter::hms(3725.9), "01:02:05");
    EXPECT_EQ(TimeFormatter::hms(-3), "00:00:00");
    EXPECT_EQ(TimeFormatter::hms(std::nan("")), "00:00:00");
    EXPECT_EQ(TimeFormatter::hms(360000), "100:00:00");
    // Tenths are cut, not rounded: 0.95 gives .9.
    EXPECT_EQ(TimeFormatter::hmsTenths(61.25), "00:01:01.2");
    EXPECT_EQ(TimeFormatter::hmsTenths(0.95), "00:00:00.9");
    EXPECT_EQ(TimeFormatter::hms(INFINITY), "--:--:--:--");
}

TEST(TimeFormatter, Timecode) {
    struct Case { int64_t frame; FrameRate rate; const char* text; };
    // At 29.97 the labels ;00 and ;01 are skipped each minute except every tenth, so frame 1800
    // reads ;02 and ten minutes hold 18000 - 9 × 2 = 17982 frames. 59.94 skips four. At 25, frame
    // 2160000 is 24 hours and wraps to zero.
    const Case cases[] = {
        {1799, {1001, 30000}, "00:00:59;29"},   {1800, {1001, 30000}, "00:01:00;02"},
        {17982, {1001, 30000}, "00:10:00;00"},  {107892, {1001, 30000}, "01:00:00;00"},
        {3600, {1001, 60000}, "00:01:00;04"},   {90000, {1, 25}, "01:00:00:00"},
        {2160000, {1, 25}, "00:00:00:00"},      {1440, {1001, 24000}, "00:01:00:00"},
        {-5, {1001, 30000}, "00:00:00;00"},     {7, {1000, 400}, "--:--:--:--"},
        {59, {1, 30}, "00:00:01:29"},
    };
    for (const auto& c : cases) EXPECT_EQ(TimeFormatter::timecode(c.frame, c.rate), c.text) << c.frame;
}

TEST(TimeFormatter, CompactOffsetUsesTheMinusSign) {
    EXPECT_EQ(TimeFormatter::compactOffset(65.4), "1:05");
    EXPECT_EQ(TimeFormatter::compactOffset(-65.5), "\u22121:06");
    EXPECT_EQ(TimeFormatter::compactOffset(3725), "1:02:05");
    EXPECT_EQ(TimeFormatter::compactOffset(-0.3), "\u22120:00");
    EXPECT_EQ(TimeFormatter::compactOffset(NAN), "--:--:--:--");
}

TEST(TimelineMath, DelayFramesIsNeverNegative) {
    // 10 × 30000 / 1001 is 299.7, rounded to 300.
    EXPECT_EQ(TimelineMath::delayFrames(10, FrameRate(1001, 30000)), 300);
    EXPECT_EQ(TimelineMath::delayFrames(-2, FrameRate(1, 25)), 0);
    EXPECT_EQ(TimelineMath::delayFrames(NAN, FrameRate(1, 25)), 0);
}

TEST(TimeFormatter, SessionStampShape) {
    auto text = TimeFormatter::sessionStamp(std::chrono::system_clock::now());
    ASSERT_EQ(text.size(), 19u);
    EXPECT_EQ(text[10], ' ');
    EXPECT_EQ(text[13], '.');
    EXPECT_EQ(TimeFormatter::clockWithTenths(std::chrono::system_clock::now()).size(), 10u);
}

TEST(TimeFormatter, SessionStampReadsBackTheMomentItNames) {
    // A whole second, since the stamp carries no fraction and could not give one back.
    const Date moment(std::chrono::seconds(1740857405));
    const std::string stamp = TimeFormatter::sessionStamp(moment);
    EXPECT_EQ(TimeFormatter::parseSessionStamp(stamp), moment);
    // Whatever follows the stamp (a folder's number) is not read.
    EXPECT_EQ(TimeFormatter::parseSessionStamp(stamp + " (2)"), moment);

    // The parser wants exact separators, padded ASCII digits and a date that exists, so 31
    // February is refused rather than rolled into March.
    for (const char* text : {"", "2025-03-01", "2025-03-01 18:30:05", "2025-3-01 18.30.05", "x2025-03-01 18.30.05",
                             "2025-02-31 10.00.00", "2025-13-01 10.00.00", "2025-03-01 24.00.00",
                             "2025-03-01 18.61.05", "２025-03-01 18.30.05"})
        EXPECT_EQ(TimeFormatter::parseSessionStamp(text), std::nullopt) << text;
}
