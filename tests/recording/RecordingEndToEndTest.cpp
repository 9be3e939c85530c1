// The test pattern and tone through a real capture session into the recording engine with the
// real encoder, read back by ffprobe and by our own readers. Runs in real time for a few seconds.
#include <algorithm>
#include <future>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "capture/CaptureSession.h"
#include "capture/MockCaptureDevice.h"
#include "recording/RecordingEngine.h"
#include "support/TestSupport.h"

using namespace velmorant;
namespace fs = std::filesystem;

namespace {

struct Probed {
    std::vector<int64_t> videoPts;  // on the track's time base
    std::string videoTimeBase;
    std::string streams;
    int64_t audioPackets = 0;
};

// Pictures cut short by the end of a file are flagged corrupt ("C") and left out.
Probed probeMovie(const fs::path& movie) {
    Probed out;
    out.streams = test::commandOutput("ffprobe -v error -show_entries stream=index,codec_type,codec_name,time_base -of csv=p=0 '" +
                      movie.string() + "'");
    std::istringstream packets(test::commandOutput("ffprobe -v error -show_entries packet=stream_index,pts,flags -of csv=p=0 '" +
                                   movie.string() + "'"));
    std::string line;
    while (std::getline(packets, line)) {
        std::istringstream fields(line);
        std::string stream, pts, flags;
        std::getline(fields, stream, ',');
        std::getline(fields, pts, ',');
        std::getline(fields, flags, ',');
        if (stream == "0" && flags.find('C') == std::string::npos) out.videoPts.push_back(std::stoll(pts));
        if (stream == "1") ++out.audioPackets;
    }
    return out;
}

}  // namespace

TEST(RecordingEndToEnd, PatternAndToneBecomeSegmentsThatReadBackFrameByFrame) {
    if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) {
        if (std::getenv("CI")) FAIL() << "ffprobe is missing";
        GTEST_SKIP() << "ffprobe is not installed";
    }
    test::TemporaryFolder folder;
    CaptureFormat format{320, 180, FrameRate(1, 50), ScanMode::progressive, CapturePixelFormat::yuv422_8bit,
                         VideoColorspace::rec709};
    RecordingConfiguration configuration;
    configuration.rootURL = folder.path();
    configuration.codec = RecordingCodec::h264Intra;
    configuration.segmentSeconds = 3;  // 150 frames: one complete 2 s fragment inside the first segment
    configuration.bufferSeconds = 600;
    configuration.minimumFreeBytes = 0;
    configuration.ramRingBudgetBytes = 64 << 20;
    auto engine = RecordingEngine::create(configuration);

    auto device = std::make_shared<MockCaptureDevice>(MockCaptureDevice::Source::testPattern(), format);
    auto session = CaptureSession::create();
    auto connection = session->connect(engine);
    CaptureConfiguration capture;
    capture.format = format;
    capture.audioChannels = 2;
    session->start(device, capture, RecordingCodec::h264Intra);

    // Mid-segment: what a crash of the writer would leave is the file as it lies on the drive now.
    // Frame 120 written means the fragment of frames 0–99 is complete on the drive.
    ASSERT_TRUE(test::waitFor([&] {
        auto index = engine->index();
        return index && !index->segments.empty() && index->segments.front().lastFrame >= 120;
    }, 30000));
    auto directory = engine->sessionDirectory();
    ASSERT_TRUE(directory);
    fs::copy_file(*directory / "segment_000001.mov", folder.path() / "crashed.mov");

    std::promise<void> stopped;
    session->stop([&] { stopped.set_value(); });
    stopped.get_future().wait();
    std::promise<void> idle;
    engine->whenWriterIdle([&] { idle.set_value(); });
    idle.get_future().wait();

    // The interrupted file reads back its complete fragment: every frame below 100 that the
    // finished file holds, and what follows reads as in the finished file.
    auto crashed = probeMovie(folder.path() / "crashed.mov");
    auto finished = probeMovie(*directory / "segment_000001.mov");
    ASSERT_FALSE(crashed.videoPts.empty()) << crashed.streams;
    ASSERT_LE(crashed.videoPts.size(), finished.videoPts.size());
    EXPECT_TRUE(std::equal(crashed.videoPts.begin(), crashed.videoPts.end(), finished.videoPts.begin()));
    EXPECT_GE(crashed.videoPts.back(), *std::prev(std::lower_bound(finished.videoPts.begin(),
                                                                     finished.videoPts.end(), int64_t(100))));

    // The finished folder: the series and index decode with our readers, and every segment holds
    // exactly the frames the index says, numbered on the series timeline.
    auto series = recordingSeriesFromJson(Json::readFile(*directory / "series.json"));
    EXPECT_EQ(series.format, format);
    ASSERT_TRUE(series.audio);
    auto index = SegmentIndex::read(*directory);
    EXPECT_EQ(index.series, series);
    ASSERT_GE(index.segments.size(), 1u);
    EXPECT_EQ(index.segments.front().firstFrame, 0);
    size_t framesInFiles = 0;
    for (auto& segment : index.segments) {
        SCOPED_TRACE(segment.url.string());
        EXPECT_EQ(segment.state, RecordingSegment::State::complete);
        EXPECT_EQ(segment.byteSize, int64_t(fs::file_size(segment.url)));
        auto probed = probeMovie(segment.url);
        EXPECT_NE(probed.streams.find("0,h264,video,1/50"), std::string::npos) << probed.streams;
        EXPECT_NE(probed.streams.find("1,pcm_s32le,audio,1/48000"), std::string::npos) << probed.streams;
        EXPECT_GT(probed.audioPackets, 0);
        // Frames lost on the way leave gaps; no number repeats or runs backwards.
        ASSERT_FALSE(probed.videoPts.empty());
        EXPECT_EQ(probed.videoPts.front(), segment.firstFrame);
        EXPECT_EQ(probed.videoPts.back(), segment.lastFrame);
        for (size_t i = 1; i < probed.videoPts.size(); ++i) EXPECT_GT(probed.videoPts[i], probed.videoPts[i - 1]);
        framesInFiles += probed.videoPts.size();
    }
    auto stats = engine->statistics();
    EXPECT_FALSE(stats.isRecording);
    EXPECT_FALSE(stats.failure) << *stats.failure;
    EXPECT_EQ(stats.writerDropped, 0);
    // Every frame the engine counts as written is in the files. (On a loaded machine the encoder
    // may drop pictures it cannot keep up with; how many reach it is not this test's concern.)
    EXPECT_EQ(stats.writtenFrames, int64_t(framesInFiles));
}
