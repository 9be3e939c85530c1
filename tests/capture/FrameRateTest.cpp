#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "capture/FrameRate.h"
#include "support/TestSupport.h"

using namespace velmorant;

TEST(FrameRate, FromFpsSnapsToBroadcastRatesAndBoundsTheRest) {
    struct Case { double fps; int32_t duration, timescale; };
    const double inf = std::numeric_limits<double>::infinity();
    for (auto c : {Case{29.97, 1001, 30000}, Case{29.98, 1001, 30000}, Case{29.975, 1001, 30000},
                   Case{29.96, 1000, 29960}, Case{23.976, 1001, 24000}, Case{23.98, 1001, 24000},
                   Case{24.01, 1000, 24010}, Case{12.5, 1000, 12500}, Case{0.5, 1000, 1000}, Case{0, 1000, 1000},
                   Case{-5, 1000, 1000}, Case{5000, 1000, 1000000}, Case{inf, 1000, 30000},
                   Case{std::nan(""), 1000, 30000}, Case{59.94, 1001, 60000}, Case{50, 1, 50}}) {
        auto r = FrameRate::fromFps(c.fps);
        EXPECT_EQ(r.duration, c.duration) << c.fps;
        EXPECT_EQ(r.timescale, c.timescale) << c.fps;
    }
}

TEST(FrameRate, InvalidMembersAreRepairedWithTheLogLine) {
    test::LogCapture log;
    FrameRate r(0, 30);
    EXPECT_EQ(r, FrameRate(1, 30));
    auto fromJson = frameRateFromJson(nlohmann::json{{"duration", 1001}, {"timescale", -1}});
    EXPECT_EQ(fromJson, FrameRate(1, 30));
    EXPECT_TRUE(log.contains("Invalid frame rate 30/0; using 30 fps"));
    EXPECT_TRUE(log.contains("Invalid frame rate -1/1001; using 30 fps"));
    auto entries = log.entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().level, LogLevel::error);
    EXPECT_EQ(entries.front().category, LogCategory::format);
    EXPECT_TRUE(r.isValid());
    EXPECT_THROW(frameRateFromJson(nlohmann::json{{"duration", 1}}), JsonDecodeError);
    EXPECT_THROW(frameRateFromJson(nlohmann::json{{"duration", 1.0}, {"timescale", 25}}), JsonDecodeError);
    EXPECT_THROW(frameRateFromJson(nlohmann::json{{"duration", 1}, {"timescale", 4294967296}}), JsonDecodeError);
}

TEST(FrameRate, FramesAndSecondsRoundHalfAwayFromZero) {
    FrameRate pal(1, 25), ntsc(1001, 30000);
    EXPECT_EQ(pal.frames(0.5), 13);
    EXPECT_EQ(pal.frames(-0.5), -13);
    EXPECT_EQ(ntsc.frames(1), 30);
    EXPECT_EQ(pal.frames(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(pal.frames(1e300), int64_t(1) << 62);
    EXPECT_EQ(pal.frames(-1e300), -(int64_t(1) << 62));
    EXPECT_DOUBLE_EQ(ntsc.seconds(30), 1.001);
}

TEST(FrameRate, FrameDeltaAcrossTimescales) {
    FrameRate r(1001, 30000);
    auto zero = MediaTime::make(0, 30000);
    EXPECT_EQ(r.frameDelta(zero, MediaTime::make(1501, 30000)), 1);
    EXPECT_EQ(r.frameDelta(zero, MediaTime::make(1502, 30000)), 2);
    EXPECT_EQ(r.frameDelta(zero, MediaTime::make(-1502, 30000)), -2);
    EXPECT_EQ(r.frameDelta(zero, MediaTime::make(-1501, 30000)), -1);
    EXPECT_EQ(r.frameDelta(MediaTime::make(0, 600), MediaTime::make(600, 600)), 30);
    EXPECT_EQ(r.frameDelta(zero, MediaTime::invalid()), 0);
    EXPECT_EQ(r.frameDelta(zero, MediaTime::infinity()), 0);
}

TEST(FrameRate, DisplayNames) {
    struct Case { int32_t d, t; const char* text; };
    for (auto c : {Case{1, 25, "25"}, Case{1001, 30000, "29.97"}, Case{1000, 29970, "29.97"},
                   Case{1000, 12500, "12.50"}, Case{1001, 24000, "23.98"}, Case{1001, 60000, "59.94"},
                   Case{1000, 25000, "25"}})
        EXPECT_EQ(FrameRate(c.d, c.t).displayName(), c.text);
    EXPECT_NE(FrameRate(1, 30), FrameRate(2, 60));
}
