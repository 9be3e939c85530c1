#include <gtest/gtest.h>

#include "devices/uvc/UVCFormatChoice.h"

namespace velmorant {
namespace {

using namespace UVCFormatChoice;

UvcFrameRateRange rate(int64_t duration, int32_t timescale) { return UvcFrameRateRange::discrete(duration, timescale); }
UvcFrameRateRange rates(double slowest, double fastest) {
    return UvcFrameRateRange::between(MediaTime::make(1000, int32_t(fastest * 1000)),
                                      MediaTime::make(1000, int32_t(slowest * 1000)));
}

CaptureConfiguration choiceRequest(int w, int h, FrameRate r, bool autoDetect = true) {
    CaptureConfiguration c = CaptureConfiguration::standard();
    c.format = captureFormat(w, h, r);
    c.autoDetectFormat = autoDetect;
    return c;
}

TEST(UVCFormatChoice, SupportedFormatsSkipSmallSizesRepeatsAndSortBySizeThenRate) {
    const std::vector<UvcFormat> camera = {
        {UvcFourcc::yuyv, 1280, 720, {rate(1, 60)}},
        {UvcFourcc::mjpeg, 1920, 1080, {rate(1, 30), rate(1001, 30000)}},
        {UvcFourcc::yuyv, 1920, 1080, {rate(1, 30)}},  // same id as the MJPEG one: listed once
        {UvcFourcc::yuyv, 320, 200, {rate(1, 30)}},    // too low
        {UvcFourcc::yuyv, 160, 240, {rate(1, 30)}},    // too narrow
        {UvcFourcc::yuyv, 640, 480, {}},               // no rate: nothing
        {UvcFourcc::yuyv, 320, 240, {rate(1, 30)}},
    };
    std::vector<std::string> ids;
    std::vector<VideoColorspace> spaces;
    for (const auto& f : supportedFormats(camera)) {
        ids.push_back(f.id());
        spaces.push_back(f.colorspace);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"1920x1080p30-yuv422_8bit", "1920x1080p29.97-yuv422_8bit",
                                             "1280x720p60-yuv422_8bit", "320x240p30-yuv422_8bit"}));
    EXPECT_EQ(spaces, (std::vector<VideoColorspace>{VideoColorspace::rec709, VideoColorspace::rec709,
                                                    VideoColorspace::rec709, VideoColorspace::rec601}));
    EXPECT_EQ(supportedFormats(camera)[1].frameRate, FrameRate(1001, 30000));
    EXPECT_EQ(captureFormat(3840, 2160, FrameRate(1, 30)).colorspace, VideoColorspace::rec2020);
}

TEST(UVCFormatChoice, PrefersUncompressedThenTheEarlierFormat) {
    const std::vector<UvcFormat> camera = {
        {UvcFourcc::mjpeg, 1920, 1080, {rate(1, 30)}},
        {UvcFourcc::yuyv, 1920, 1080, {rate(1, 30)}},
        {UvcFourcc::uyvy, 1920, 1080, {rate(1, 30)}},
    };
    auto chosen = pickDeviceFormat(camera, choiceRequest(1920, 1080, FrameRate(1, 30)), std::nullopt, MediaTime::invalid());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->format.fourcc, UvcFourcc::yuyv);
    EXPECT_EQ(chosen->frameDuration, MediaTime::make(1, 30));
}

// Fractional requests must land on the fractional mode, and whole ones on the whole mode.
TEST(UVCFormatChoice, BroadcastRatesPickTheirOwnModeAndApplyTheRequestedDuration) {
    const std::vector<UvcFormat> camera = {
        {UvcFourcc::mjpeg, 1920, 1080, {rate(1, 60), rate(1001, 60000), rate(1, 50), rate(1, 30), rate(1001, 30000), rate(1, 25)}},
    };
    struct Case {
        FrameRate requested;
        MediaTime applied;
    };
    const Case cases[] = {
        {FrameRate(1001, 60000), MediaTime::make(1001, 60000)}, {FrameRate(1, 60), MediaTime::make(1, 60)},
        {FrameRate(1001, 30000), MediaTime::make(1001, 30000)}, {FrameRate(1, 30), MediaTime::make(1, 30)},
        {FrameRate(1, 50), MediaTime::make(1, 50)},             {FrameRate(1, 25), MediaTime::make(1, 25)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested.displayName());
        auto chosen = pickDeviceFormat(camera, choiceRequest(1920, 1080, c.requested), std::nullopt, MediaTime::invalid());
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->frameDuration, c.applied);
        EXPECT_EQ(chosen->frameDuration.timescale, c.applied.timescale);
    }
}

TEST(UVCFormatChoice, A5994RequestDoesNotFitAnExact60RangeButFitsAWideOne) {
    const std::vector<UvcFormat> exact = {{UvcFourcc::yuyv, 1920, 1080, {rate(1, 60)}}};
    auto chosen = pickDeviceFormat(exact, choiceRequest(1920, 1080, FrameRate(1001, 60000)), std::nullopt, MediaTime::invalid());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->frameDuration, MediaTime::make(1, 60));  // runs at the range's own rate

    // The not-fitting 60 scores 10; a fitting MJPEG format (1) wins over it.
    const std::vector<UvcFormat> both = {{UvcFourcc::yuyv, 1920, 1080, {rate(1, 60)}},
                                         {UvcFourcc::mjpeg, 1920, 1080, {rate(1001, 60000)}}};
    chosen = pickDeviceFormat(both, choiceRequest(1920, 1080, FrameRate(1001, 60000)), std::nullopt, MediaTime::invalid());
    EXPECT_EQ(chosen->format.fourcc, UvcFourcc::mjpeg);

    const std::vector<UvcFormat> wide = {{UvcFourcc::uyvy, 1920, 1080, {rates(5, 60)}}};
    for (FrameRate r : {FrameRate(1001, 60000), FrameRate(1001, 30000), FrameRate(1, 25), FrameRate(1, 50)}) {
        chosen = pickDeviceFormat(wide, choiceRequest(1920, 1080, r), std::nullopt, MediaTime::invalid());
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->frameDuration, r.frameDurationTime());
    }
}

TEST(UVCFormatChoice, WithoutTheRequestedSizeDetectionKeepsTheCurrentFormat) {
    const std::vector<UvcFormat> camera = {{UvcFourcc::yuyv, 1280, 720, {rate(1, 30), rate(1, 60)}},
                                           {UvcFourcc::yuyv, 640, 480, {rate(1, 25), rate(1, 30)}}};
    const std::optional<UvcFormat> current = camera[1];
    auto kept = pickDeviceFormat(camera, choiceRequest(1920, 1080, FrameRate(1, 25), true), current, MediaTime::make(1, 50));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->format.width, 640);
    EXPECT_EQ(kept->frameDuration, MediaTime::make(1, 25));  // fastest rate of its first range

    UvcFormat unlisted{UvcFourcc::yuyv, 800, 600, {}};
    kept = pickDeviceFormat(camera, choiceRequest(1920, 1080, FrameRate(1, 25), true), unlisted, MediaTime::make(1, 50));
    EXPECT_EQ(kept->frameDuration, MediaTime::make(1, 50));  // the stored duration

    auto other = pickDeviceFormat(camera, choiceRequest(1920, 1080, FrameRate(1, 25), false), current, MediaTime::make(1, 50));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->format.width, 640);  // 640×480 at 25 fits the rate: the best other size
    EXPECT_EQ(other->frameDuration, MediaTime::make(1, 25));

    EXPECT_FALSE(pickDeviceFormat({}, choiceRequest(1920, 1080, FrameRate(1, 25), false), current, MediaTime::invalid()));
}

TEST(UVCFormatChoice, DeliveredRateSwitchesOnlyToANearStandardRate) {
    struct Case {
        FrameRate announced;
        double delivered;
        std::optional<FrameRate> switchedTo;
        const char* warning;
    };
    const Case cases[] = {
        {FrameRate(1, 30), 25.0, FrameRate(1, 25), "UVC delivers 25.00 fps, not 30; switching to 1080p25"},
        {FrameRate(1, 30), 29.0, std::nullopt, ""},  // within 15 %
        {FrameRate(1, 25), 40.0, std::nullopt, ""},  // nearest is 30 (50 as near, but later): 33 % away
        {FrameRate(1001, 60000), 29.97, FrameRate(1001, 30000),
         "UVC delivers 29.97 fps, not 59.94; switching to 1080p29.97"},
        {FrameRate(1, 50), 60.0, FrameRate(1, 60), "UVC delivers 60.00 fps, not 50; switching to 1080p60"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delivered);
        DeliveredRateCheck check;
        const CaptureFormat format = captureFormat(1920, 1080, c.announced);
        const double period = 1e9 / c.delivered;
        std::optional<DeliveredRateCheck::Switch> result;
        int samples = 0;
        // Every sample of the first 2 s and a little beyond; only one answer ever comes.
        for (int i = 0; i * period < 3e9; ++i) {
            auto r = check.check(int64_t(std::llround(i * period)), format);
            if (r) {
                EXPECT_FALSE(result);
                result = r;
            }
            ++samples;
        }
        EXPECT_TRUE(check.done());
        EXPECT_EQ(result.has_value(), c.switchedTo.has_value());
        if (result && c.switchedTo) {
            EXPECT_EQ(result->format.frameRate, *c.switchedTo);
            EXPECT_EQ(result->warning, c.warning);
        }
    }
    EXPECT_EQ(nearestStandardRate(23.98), FrameRate(1001, 24000));
    EXPECT_EQ(nearestStandardRate(24.0), FrameRate(1, 24));
    EXPECT_EQ(nearestStandardRate(40.0), FrameRate(1, 30));
}

}  // namespace
}  // namespace velmorant
