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

// Frame numbers the file does not hold are listed as runs; the segment claims the rest.
TEST(RecordingSegment, MissingFramesAreHolesOfTheRangeThatRoundTripAndAreCheckedOnReading) {
    RecordingSegment seg;
    seg.id = Uuid::random();
    seg.seriesID = Uuid::random();
    seg.index = 1;
    seg.url = "/tmp/Session/segment_000001.mov";
    seg.format = hd({1001, 60000});
    seg.firstFrame = 100;
    seg.lastFrame = 99;
    seg.startDate = *Json::parseDate("2025-03-01T18:30:09Z");
    seg.state = RecordingSegment::State::complete;
    // Written: 102, 103, 110; 100 and 101 were dropped before the file took them.
    for (int64_t f : {102, 103, 110}) seg.noteWritten(f);
    EXPECT_EQ(seg.missingFrames, (std::vector<FrameRange>{{100, 101}, {104, 109}}));
    EXPECT_EQ(seg.frameCount(), 11);
    EXPECT_EQ(seg.pictureCount(), 3);
    for (int64_t f = 98; f <= 112; ++f)
        EXPECT_EQ(seg.holds(f), f == 102 || f == 103 || f == 110) << f;
    EXPECT_TRUE(seg.contains(105));  // a hole is still inside the range

    auto j = toJson(seg);
    EXPECT_EQ(j["missingFrames"], nlohmann::json::parse("[[100, 101], [104, 109]]"));
    EXPECT_EQ(recordingSegmentFromJson(nlohmann::json::parse(j.dump())), seg);
    // None: no key at all, as segments without holes were always written.
    RecordingSegment whole = seg;
    whole.missingFrames.clear();
    EXPECT_FALSE(toJson(whole).contains("missingFrames"));

    const auto parsed = nlohmann::json::parse(j.dump());
    for (const char* runs : {"[[101, 100]]", "[[104, 109], [100, 101]]", "[[100, 104], [104, 109]]",
                             "[[100, 103], [104, 109]]", "[[99, 101]]", "[[105, 110]]", "[[100]]", "{}",
                             "[[100, 101.5]]"}) {
        auto bad = parsed;
        bad["missingFrames"] = nlohmann::json::parse(runs);
        EXPECT_THROW(recordingSegmentFromJson(bad), JsonDecodeError) << runs;
    }

    // Cutting the range back (what a damaged file still reads) cuts the holes with it, and a
    // range that would end in a hole ends before it.
    RecordingSegment cut = seg;
    cut.truncate(106);
    EXPECT_EQ(cut.lastFrame, 103);
    EXPECT_EQ(cut.missingFrames, (std::vector<FrameRange>{{100, 101}}));
    cut.truncate(101);
    EXPECT_TRUE(cut.isEmpty());
    EXPECT_TRUE(cut.missingFrames.empty());
}
