#include <gtest/gtest.h>

#include <unordered_set>

#include "base/Json.h"
#include "capture/CaptureFormat.h"

using namespace velmorant;

namespace {
CaptureFormat formatOf(int64_t w, int64_t h, FrameRate r, ScanMode s, CapturePixelFormat p, VideoColorspace c) {
    return CaptureFormat{w, h, r, s, p, c};
}
}  // namespace

TEST(CaptureFormat, TextsAreByteExact) {
    struct Case { CaptureFormat f; const char *description, *id, *standard; };
    const Case cases[] = {
        {formatOf(1920, 1080, {1001, 30000}, ScanMode::interlacedUpperFieldFirst, CapturePixelFormat::yuv422_8bit, VideoColorspace::rec709),
         "1920 \u00d7 1080 i29.97 YCbCr 4:2:2 8-bit", "1920x1080i29.97-yuv422_8bit", "1080i59.94"},
        {formatOf(3840, 2160, {1001, 24000}, ScanMode::progressive, CapturePixelFormat::yuv422_10bit, VideoColorspace::rec2020),
         "3840 \u00d7 2160 p23.98 YCbCr 4:2:2 10-bit", "3840x2160p23.98-yuv422_10bit", "2160p23.98"},
        {formatOf(1280, 720, {1, 50}, ScanMode::progressive, CapturePixelFormat::bgra8, VideoColorspace::rec709),
         "1280 \u00d7 720 p50 BGRA 8-bit", "1280x720p50-bgra8", "720p50"},
        {formatOf(1920, 1080, {1, 25}, ScanMode::progressiveSegmentedFrame, CapturePixelFormat::yuv422_8bit, VideoColorspace::rec709),
         "1920 \u00d7 1080 PsF25 YCbCr 4:2:2 8-bit", "1920x1080PsF25-yuv422_8bit", "1080PsF25"},
        {formatOf(1920, 1080, {1, 25}, ScanMode::interlacedLowerFieldFirst, CapturePixelFormat::argb8, VideoColorspace::rec601),
         "1920 \u00d7 1080 i25 ARGB 8-bit", "1920x1080i25-argb8", "1080i50"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.f.description(), c.description);
        EXPECT_EQ(c.f.id(), c.id);
        EXPECT_EQ(c.f.standardName(), c.standard);
    }
    EXPECT_EQ((AudioFormat{48000, 2, 24}).displayName(), "2 ch \u00b7 48 kHz \u00b7 24-bit");
    EXPECT_EQ((AudioFormat{44100, 2, 16}).displayName(), "2 ch \u00b7 44 kHz \u00b7 16-bit");
}

TEST(CaptureFormat, EqualityIsByValueAndIdIgnoresColourSpace) {
    auto a = formatOf(1920, 1080, {1, 30}, ScanMode::progressive, CapturePixelFormat::yuv422_8bit, VideoColorspace::rec709);
    auto b = a;
    b.colorspace = VideoColorspace::rec601;
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
    std::unordered_set<CaptureFormat> set{a, b};
    EXPECT_EQ(set.size(), 2u);
    auto c = a;
    c.frameRate = FrameRate(2, 60);
    EXPECT_NE(a, c);
    EXPECT_EQ(std::hash<CaptureFormat>()(a), std::hash<CaptureFormat>()(CaptureFormat(a)));
}

TEST(CaptureFormat, CommonFormats) {
    const auto& all = CaptureFormat::commonFormats();
    ASSERT_EQ(all.size(), 21u);
    std::vector<std::string> names;
    for (const auto& f : all) {
        EXPECT_EQ(f.pixelFormat, CapturePixelFormat::yuv422_8bit);
        EXPECT_EQ(f.colorspace, f.height == 2160 ? VideoColorspace::rec2020 : VideoColorspace::rec709);
        names.push_back(f.standardName());
    }
    EXPECT_EQ(names.front(), "720p50");
    EXPECT_EQ(names[11], "1080i50");
    EXPECT_EQ(names[12], "1080i59.94");
    EXPECT_EQ(names.back(), "2160p60");
}

TEST(CaptureFormat, PixelFormatTypesAndJson) {
    EXPECT_EQ(capturePixelFormatFromCV(0x76323130), CapturePixelFormat::yuv422_10bit);
    EXPECT_EQ(capturePixelFormatFromCV(0x34323076), std::nullopt);  // '420v'
    auto f = formatOf(1920, 1080, {1001, 30000}, ScanMode::interlacedUpperFieldFirst, CapturePixelFormat::yuv422_8bit,
                 VideoColorspace::rec709);
    auto j = toJson(f);
    EXPECT_EQ(captureFormatFromJson(j), f);
    EXPECT_EQ(j["scanMode"], "interlacedUpperFieldFirst");
    for (auto [key, value] : {std::pair{"scanMode", "interlaced"}, std::pair{"pixelFormat", "YUV422_8BIT"},
                              std::pair{"colorspace", "bt709"}}) {
        auto bad = j;
        bad[key] = value;
        EXPECT_THROW(captureFormatFromJson(bad), JsonDecodeError) << key;
    }
    auto missing = j;
    missing.erase("height");
    EXPECT_THROW(captureFormatFromJson(missing), JsonDecodeError);
    AudioFormat a{48000, 2, 24};
    EXPECT_EQ(audioFormatFromJson(toJson(a)), a);
    EXPECT_THROW(audioFormatFromJson(nlohmann::json{{"sampleRate", 48000}, {"channelCount", 2}}), JsonDecodeError);
}
