// A simulated DeckLink input through a real capture session into the recording engine, read
// back by ffprobe: every picture the card sent is in the segment, with its sound. Runs in real
// time for about a second per case (longer in a slow build).
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "capture/CaptureSession.h"
#include "devices/decklink/DeckLinkCaptureDevice.h"
#include "devices/decklink/SimulatedDeckLink.h"
#include "recording/RecordingEngine.h"
#include "support/TestSupport.h"

using namespace velmorant;
using namespace velmorant::decklink;
namespace fs = std::filesystem;

namespace {

struct Case {
    SimulatedMode mode;
    CapturePixelFormat pixel;
    int frames;
    const char* streams;  // what ffprobe must list for the picture
};

}  // namespace

class DeckLinkEndToEnd : public ::testing::TestWithParam<Case> {};

TEST_P(DeckLinkEndToEnd, CardPicturesAndSoundBecomeSegmentsWithEveryFrameSent) {
    if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) {
        if (std::getenv("CI")) FAIL() << "ffprobe is missing";
        GTEST_SKIP() << "ffprobe is not installed";
    }
    const Case c = GetParam();
    const SimulatedMode& mode = c.mode;
    test::TemporaryFolder folder;
    RecordingConfiguration recording;
    recording.rootURL = folder.path();
    recording.codec = RecordingCodec::h264Intra;
    recording.segmentSeconds = 60;
    recording.bufferSeconds = 600;
    recording.minimumFreeBytes = 0;
    recording.ramRingBudgetBytes = 64 << 20;
    auto engine = RecordingEngine::create(recording);

    auto card = SimulatedDeckLink::make("Studio A", 0x5a, {mode});
    auto device = DeckLinkCaptureDevice::create(DLCaptureDevice::create(card));
    auto session = CaptureSession::create();
    auto connection = session->connect(engine);
    CaptureConfiguration capture = CaptureConfiguration::standard();
    capture.format = DeckLinkCaptureDevice::format(DLDisplayMode(SimulatedDisplayMode(mode), nullptr, 0), c.pixel);
    capture.audioChannels = 2;
    session->start(device, capture, RecordingCodec::h264Intra);
    ASSERT_TRUE(test::waitFor([&] { return card->simulatedInput->state().streaming; }));

    const uint32_t pixel = c.pixel == CapturePixelFormat::yuv422_10bit ? pixelFormat10BitYUV : pixelFormat8BitYUV;
    auto samplesBefore = [&](int64_t frame) { return frame * 48000 * mode.frameDuration / mode.timeScale; };
    const int64_t start = HostTime::now();
    for (int i = 0; i < c.frames; ++i) {
        const int64_t due = start + int64_t(i) * mode.frameDuration * 1'000'000'000 / mode.timeScale;
        while (HostTime::now() < due) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A slow build (sanitizers) encodes below the frame rate: keep within the session's queue.
        ASSERT_TRUE(test::waitFor([&] { return engine->statistics().writtenFrames >= i - 4; }, 20000));
        const int64_t first = samplesBefore(i), count = samplesBefore(i + 1) - first;
        card->simulatedInput->deliver(SimulatedFrame::make(mode, pixel, i),
                                      SimulatedAudioPacket::make(count, 2, 32, first, 48000));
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
    EXPECT_NE(streams.find("audio,2"), std::string::npos) << streams;
    EXPECT_EQ(test::ffprobeVideoPacketCount(segment), c.frames);
    EXPECT_EQ(engine->statistics().writerDropped, 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, DeckLinkEndToEnd,
                         ::testing::Values(Case{SimulatedMode::hd720p5994(), CapturePixelFormat::yuv422_8bit, 60,
                                                "h264,video,1280,720,60000/1001"},
                                           Case{SimulatedMode::hd1080p2997(), CapturePixelFormat::yuv422_10bit, 30,
                                                "h264,video,1920,1080,30000/1001"}));
