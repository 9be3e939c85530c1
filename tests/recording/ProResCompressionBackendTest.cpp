// The ProRes backend as recordings use it: sessions behind FrameEncoder, segment movies that
// ffprobe reads with the profile's tag, and libavcodec's encoder when the environment asks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "recording/FrameEncoder.h"
#include "recording/ProResCompressionBackend.h"
#include "recording/SegmentWriter.h"
#include "recording/support/ProResPictures.h"
#include "support/TestSupport.h"

using namespace velmorant;

namespace {

struct Samples {
    std::mutex mutex;
    std::vector<EncodedSample> samples;
    Connection connection;
    void attach(FrameEncoder& e) {
        connection = e.connectEncodedSample([this](const EncodedSample& s, int64_t) {
            std::lock_guard g(mutex);
            samples.push_back(s);
        });
    }
};

/// `frames` pictures of `format` through a FrameEncoder on the recording backend.
std::vector<EncodedSample> encode(const CaptureFormat& format, RecordingCodec codec, int frames) {
    auto pictures = test::ffmpegSource("testsrc2", pixelBufferFormat(format.pixelFormat), int(format.width),
                                       int(format.height), 2);
    EXPECT_EQ(pictures.size(), 2u);
    if (pictures.size() != 2) return {};
    Samples out;
    {
        FrameEncoder encoder(format, codec, recordingCompressionBackend());
        out.attach(encoder);
        for (int i = 0; i < frames; ++i) {
            TimedFrame t;
            t.frame.pixelBuffer = pictures[size_t(i % 2)];
            t.frame.format = format;
            t.frameIndex = i;
            encoder.encode(t);
            encoder.flush();
        }
        encoder.finish();
    }
    std::lock_guard g(out.mutex);
    return out.samples;
}

std::string vendorOf(const EncodedSample& s) {
    if (!s.data || s.data->size() < 16) return "";
    return std::string(reinterpret_cast<const char*>(s.data->data() + 12), 4);
}

bool haveTools() {
    if (std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") == 0) return true;
    if (std::getenv("CI")) ADD_FAILURE() << "ffmpeg or ffprobe is missing";
    return false;
}

}  // namespace

TEST(ProResCompressionBackend, SegmentMoviesCarryTheProfilesTagAndEveryFrameDecodes) {
    if (!haveTools()) GTEST_SKIP() << "ffmpeg or ffprobe is not installed";
    struct Case {
        RecordingCodec codec;
        const char* tag;
        const char* profile;
        FrameRate rate;
        CapturePixelFormat pixels;
    };
    const Case cases[] = {
        {RecordingCodec::proRes422HQ, "apch", "HQ", FrameRate(1001, 60000), CapturePixelFormat::yuv422_10bit},
        {RecordingCodec::proRes422, "apcn", "Standard", FrameRate(1001, 30000), CapturePixelFormat::yuv422_8bit},
        {RecordingCodec::proRes422LT, "apcs", "LT", FrameRate(1, 50), CapturePixelFormat::yuv422_10bit},
        {RecordingCodec::proRes422Proxy, "apco", "Proxy", FrameRate(1001, 60000), CapturePixelFormat::yuv422_8bit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const CaptureFormat format{640, 360, c.rate, ScanMode::progressive, c.pixels, VideoColorspace::rec709};
        const auto samples = encode(format, c.codec, 6);
        ASSERT_EQ(samples.size(), 6u);
        EXPECT_EQ(vendorOf(samples[0]), "vlmt");  // ours, not libavcodec's
        test::TemporaryFolder folder;
        const auto path = folder.path() / "segment_000001.mov";
        {
            SegmentWriter writer(path, c.rate, samples[0].description, std::nullopt);
            ASSERT_TRUE(writer.start(0));
            for (size_t i = 0; i < samples.size(); ++i) ASSERT_TRUE(writer.append(samples[i], int64_t(i)));
            writer.finish();
        }
        const auto json = nlohmann::json::parse(test::commandOutput(
            "ffprobe -v error -count_frames -show_entries "
            "stream=codec_name,codec_tag_string,profile,width,height,nb_read_frames,color_primaries "
            "-of json '" + path.string() + "'"));
        const auto& s = json["streams"][0];
        EXPECT_EQ(s["codec_name"], "prores");
        EXPECT_EQ(s["codec_tag_string"], c.tag);
        EXPECT_EQ(s["profile"], c.profile);
        EXPECT_EQ(s["width"], 640);
        EXPECT_EQ(s["height"], 360);
        EXPECT_EQ(s["nb_read_frames"], "6");
        EXPECT_EQ(s["color_primaries"], "bt709");
    }
}

TEST(ProResCompressionBackend, TheEnvironmentCanPickLibavcodecsEncoder) {
    if (!haveTools()) GTEST_SKIP() << "ffmpeg is not installed";
    const CaptureFormat format{320, 180, FrameRate(1, 50), ScanMode::progressive, CapturePixelFormat::yuv422_8bit,
                               VideoColorspace::rec709};
    setenv(proResEncoderVariable, "ffmpeg", 1);
    const auto theirs = encode(format, RecordingCodec::proRes422, 2);
    unsetenv(proResEncoderVariable);
    const auto ours = encode(format, RecordingCodec::proRes422, 2);
    ASSERT_EQ(theirs.size(), 2u);
    ASSERT_EQ(ours.size(), 2u);
    EXPECT_EQ(vendorOf(theirs[0]), "fmpg");
    EXPECT_EQ(vendorOf(ours[0]), "vlmt");
}

TEST(ProResCompressionBackend, FormatsItDoesNotTakeAreRefused) {
    int32_t status = 0;
    const CaptureFormat bgra{320, 180, FrameRate(1, 50), ScanMode::progressive, CapturePixelFormat::bgra8,
                             VideoColorspace::rec709};
    EXPECT_EQ(ProResCompressionBackend::shared()->makeSession(bgra, RecordingCodec::proRes422, status), nullptr);
    EXPECT_NE(status, 0);
    const CaptureFormat uyvy{320, 180, FrameRate(1, 50), ScanMode::progressive, CapturePixelFormat::yuv422_8bit,
                             VideoColorspace::rec709};
    EXPECT_EQ(ProResCompressionBackend::shared()->makeSession(uyvy, RecordingCodec::h264Intra, status), nullptr);
    // The recording backend still has libavcodec for those.
    EXPECT_NE(recordingCompressionBackend()->makeSession(bgra, RecordingCodec::proRes422, status), nullptr);
}
