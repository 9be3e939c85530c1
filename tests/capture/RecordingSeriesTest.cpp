/*
 * Checks per-codec data rates and the JSON form of a recording series against fixed values. The
 * series test sends one object through text and back, then adds sound and repeats the trip, so its
 * later checks rely on the fields set at its start.
 */
#include <gtest/gtest.h>

#include "capture/RecordingSeries.h"

using namespace velmorant;

namespace {
CaptureFormat hd(FrameRate r) {
    return CaptureFormat{1920, 1080, r, ScanMode::progressive, CapturePixelFormat::yuv422_8bit, VideoColorspace::rec709};
}
}  // namespace

TEST(RecordingCodec, DataRates) {
    struct Case { RecordingCodec codec; CaptureFormat format; int64_t target, bytes; };
    auto p720 = CaptureFormat{1280, 720, {1, 50}, ScanMode::progressive, CapturePixelFormat::yuv422_8bit, VideoColorspace::rec709};
    // Where a target is expected, bytes is target / 8 rounded down: 64511999 / 8 = 8063999.875
    // gives 8063999. The ProRes rows expect a target of 0 yet still a byte estimate.
    const Case cases[] = {
        {RecordingCodec::proRes422, hd({1001, 60000}), 0, 18375018},
        {RecordingCodec::proRes422HQ, hd({1001, 60000}), 0, 27500027},
        {RecordingCodec::proRes422Proxy, hd({1, 25}), 0, 2346096},
        {RecordingCodec::hevcIntra, hd({1001, 60000}), 111862537, 13982817},
        {RecordingCodec::h264Intra, p720, 64511999, 8063999},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(targetBitrate(c.codec, c.format), c.target) << label(c.codec);
        EXPECT_EQ(estimatedBytesPerSecond(c.codec, c.format), c.bytes) << label(c.codec);
    }
    EXPECT_EQ(RecordingCodecs::allCases.size(), 6u);
    EXPECT_EQ(label(RecordingCodec::hevcIntra), "HEVC (all-intra)");
    EXPECT_EQ(recordingCodecFromString("PRORES422"), std::nullopt);
}

TEST(RecordingSeries, JsonRoundTripDropsSubSecondsAndOmitsAbsentAudio) {
    RecordingSeries s;
    s.id = Uuid::random();
    s.format = hd({1, 25});
    s.codec = RecordingCodec::proRes422LT;
    // The 250 ms give the round trip something to lose; with a whole second the truncation would
    // go untested.
    s.startDate = *Json::parseDate("2025-03-01T18:30:05Z") + std::chrono::milliseconds(250);
    s.deviceName = "Test Pattern";
    s.inputName = "SDI 1";
    auto j = toJson(s);
    EXPECT_FALSE(j.contains("audio"));
    EXPECT_EQ(j["startDate"], "2025-03-01T18:30:05Z");
    EXPECT_EQ(std::string(j.begin().key()), "id");  // written in field order
    auto back = recordingSeriesFromJson(nlohmann::json::parse(j.dump()));
    EXPECT_FALSE(back.audio.has_value());
    EXPECT_EQ(back.startDate, Json::truncatedToSeconds(s.startDate));
    s.audio = AudioFormat{48000, 2, 32};
    auto withAudio = recordingSeriesFromJson(nlohmann::json::parse(toJson(s).dump()));
    EXPECT_EQ(withAudio.audio, s.audio);
    EXPECT_EQ(s.date(25) - s.startDate, std::chrono::seconds(1));
    // Only an id and a codec are given. Decoding has to throw rather than hand back a partly
    // filled series.
    auto series = nlohmann::json::parse(R"({"id":"0E1B7E4C-9A57-4F2A-8F4B-5F8B2A1C3D4E","codec":"Complete"})");
    EXPECT_THROW(recordingSeriesFromJson(series), JsonDecodeError);
}
