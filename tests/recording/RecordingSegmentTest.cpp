#include <gtest/gtest.h>

#include "recording/RecordingSegment.h"

using namespace velmorant;

namespace {
CaptureFormat hd(FrameRate r) {
    return CaptureFormat{1920, 1080, r, ScanMode::progressive, CapturePixelFormat::yuv422_8bit, VideoColorspace::rec709};
}
}  // namespace

TEST(RecordingSegment, JsonRoundTripAndStrictDecoding) {
    RecordingSegment seg;
    seg.id = Uuid::random();
    seg.seriesID = Uuid::random();
    seg.index = 3;
    seg.url = "/tmp/Session 2025-03-01 18.30.05/segment_000003.mov";
    seg.format = hd({1001, 30000});
    seg.firstFrame = 120;
    seg.lastFrame = 119;  // just started
    seg.startDate = *Json::parseDate("2025-03-01T18:30:09Z");
    auto j = toJson(seg);
    EXPECT_EQ(j["url"], "file:///tmp/Session%202025-03-01%2018.30.05/segment_000003.mov");
    EXPECT_EQ(j["state"], "writing");
    auto back = recordingSegmentFromJson(nlohmann::json::parse(j.dump()));
    EXPECT_EQ(back, seg);
    EXPECT_TRUE(back.isEmpty());

    auto parsed = nlohmann::json::parse(j.dump());
    struct Bad { const char* key; nlohmann::json value; };
    for (const auto& b : {Bad{"state", "Complete"}, Bad{"startDate", "2025-03-01T18:30:09.5Z"},
                          Bad{"url", "not a url"}, Bad{"id", "xyz"}, Bad{"firstFrame", 1.5}}) {
        auto bad = parsed;
        bad[b.key] = b.value;
        EXPECT_THROW(recordingSegmentFromJson(bad), JsonDecodeError) << b.key;
    }
    auto missing = parsed;
    missing.erase("byteSize");
    EXPECT_THROW(recordingSegmentFromJson(missing), JsonDecodeError);
}
