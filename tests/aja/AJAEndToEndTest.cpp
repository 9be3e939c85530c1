// A simulated card's input through a real capture session into the recording engine, read back
// by ffprobe: every frame the card sent is in the segment, with the sound cut down to the
// channels asked for. Runs in real time for about a second per case (longer in a slow build).
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "AJATestSupport.h"
#include "capture/CaptureSession.h"
#include "devices/aja/AJANTV2CaptureDevice.h"
#include "recording/RecordingEngine.h"

using namespace velmorant;
using namespace velmorant::aja;
namespace fs = std::filesystem;

namespace {
struct Case {
    uint32_t formatID;
    CapturePixelFormat pixel;
    int frames;
    const char* streams;  // what ffprobe must list for the picture
};
}  // namespace

class AJAEndToEnd : public ::testing::TestWithParam<Case> {};

TEST_P(AJAEndToEnd, CardPicturesAndSoundBecomeSegmentsWithEveryFrameSent) {
    if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) {
        if (std::getenv("CI")) FAIL() << "ffprobe is missing";
        GTEST_SKIP() << "ffprobe is not installed";
    }
    const Case c = GetParam();
    test::TemporaryFolder folder;
    RecordingConfiguration recording;
    recording.rootURL = folder.path();
    recording.codec = RecordingCodec::h264Intra;
    recording.segmentSeconds = 60;
    recording.bufferSeconds = 600;
    recording.minimumFreeBytes = 0;
    recording.ramRingBudgetBytes = 64 << 20;
    auto engine = RecordingEngine::create(recording);

    auto backend = std::make_shared<SimulatedAjaBackend>();
    SimulatedCardSpec spec;
    spec.videoFormats = {c.formatID};
    auto card = backend->addCard(spec);
    card->setInputFormat(5, c.formatID);
    auto device = AJANTV2CaptureDevice::create(AJACaptureDevice::create(test::sdiInput(spec.serial), backend));
    const AJAVideoMode mode = *AJAVideoMode::modeForFormat(*backend, c.formatID);

    auto session = CaptureSession::create();
    auto connection = session->connect(engine);
    CaptureConfiguration capture = CaptureConfiguration::standard();
    capture.format = AJANTV2CaptureDevice::format(mode, c.pixel);
    capture.audioChannels = 2;
    session->start(device, capture, RecordingCodec::h264Intra);
    ASSERT_TRUE(test::waitFor([&] { return card->ringRunning(0); }));

    const int64_t start = HostTime::now();
    for (int i = 0; i < c.frames; ++i) {
        const int64_t due = start + int64_t(i) * mode.frameDuration * 1'000'000'000 / mode.timeScale;
        while (HostTime::now() < due) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A slow build (sanitizers) encodes below the frame rate: keep within the session's queue.
        ASSERT_TRUE(test::waitFor([&] { return engine->statistics().writtenFrames >= i - 4; }, 20000));
        card->pushFrames(0, 1);
    }
    ASSERT_TRUE(test::waitFor([&] { return engine->statistics().writtenFrames >= c.frames; }, 20000));
    std::promise<void> stopped;
    session->stop([&] { stopped.set_value(); });
    stopped.get_future().wait();
    std::promise<void> idle;
    engine->whenWriterIdle([&] { idle.set_value(); });
    idle.get_future().wait();

    auto directory = engine->sessionDirectory();
    ASSERT_TRUE(directory);
    const fs::path segment = *directory / "segment_000001.mov";
    const std::string streams = test::commandOutput("ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,"
                                                    "r_frame_rate,channels -of csv=p=0 '" + segment.string() + "'");
    EXPECT_NE(streams.find(c.streams), std::string::npos) << streams;
    EXPECT_NE(streams.find("pcm_s32le,audio,2"), std::string::npos) << streams;
    EXPECT_EQ(test::ffprobeVideoPacketCount(segment), c.frames);
    EXPECT_EQ(engine->statistics().writerDropped, 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, AJAEndToEnd,
                         ::testing::Values(Case{4, CapturePixelFormat::yuv422_8bit, 60, "h264,video,1280,720,60000/1001"},
                                           Case{8, CapturePixelFormat::yuv422_10bit, 30,
                                                "h264,video,1920,1080,30000/1001"}));
