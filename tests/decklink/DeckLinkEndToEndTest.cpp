// A simulated DeckLink input through a real capture session into the recording engine, read
// back by ffprobe: every picture the card sent is in the segment, with its sound; one the
// bridge lost is a missing frame of the index. Runs in real
// time for about a second per case (longer in a slow build).
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <set>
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

/// Keeps the pictures it is given while `holding`, as a stalled consumer keeps the bridge's
/// buffers, and notes every frame number placed.
class HoldingSink final : public CaptureSink {
public:
    void didStart(CaptureSession&, const RecordingSeries&, const std::shared_ptr<FrameTimeline>&) override {}
    void didReceiveFrame(CaptureSession&, const TimedFrame& frame) override {
        std::lock_guard g(lock);
        placed.push_back(frame.frameIndex);
        if (holding) held.push_back(frame.frame.pixelBuffer);
    }
    void didReceiveAudio(CaptureSession&, const TimedAudioPacket&) override {}
    void didEnd(CaptureSession&, const Uuid&) override {}

    size_t placedCount() {
        std::lock_guard g(lock);
        return placed.size();
    }
    void release() {
        std::lock_guard g(lock);
        holding = false;
        held.clear();
    }

    std::mutex lock;
    bool holding = true;
    std::vector<PixelBufferRef> held;
    std::vector<int64_t> placed;
};

/// A simulated card through a real capture session into a recording engine in `folder`.
struct CardRecording {
    CardRecording(const fs::path& folder, const SimulatedMode& mode, CapturePixelFormat pixelFormat) : mode(mode) {
        RecordingConfiguration recording;
        recording.rootURL = folder;
        recording.codec = RecordingCodec::h264Intra;
        recording.segmentSeconds = 60;
        recording.bufferSeconds = 600;
        recording.minimumFreeBytes = 0;
        recording.ramRingBudgetBytes = 64 << 20;
        engine = RecordingEngine::create(recording);
        card = SimulatedDeckLink::make("Studio A", 0x5a, {mode});
        connection = session->connect(engine);
        CaptureConfiguration capture = CaptureConfiguration::standard();
        capture.format =
            DeckLinkCaptureDevice::format(DLDisplayMode(SimulatedDisplayMode(mode), nullptr, 0), pixelFormat);
        capture.audioChannels = 2;
        session->start(DeckLinkCaptureDevice::create(DLCaptureDevice::create(card)), capture,
                       RecordingCodec::h264Intra);
    }
    bool started() {
        return test::waitFor([&] { return card->simulatedInput->state().streaming; });
    }
    /// The card sends picture `i` with its sound.
    void send(int64_t i, uint32_t pixel) {
        auto samplesBefore = [&](int64_t frame) { return frame * 48000 * mode.frameDuration / mode.timeScale; };
        const int64_t first = samplesBefore(i), count = samplesBefore(i + 1) - first;
        card->simulatedInput->deliver(SimulatedFrame::make(mode, pixel, i),
                                      SimulatedAudioPacket::make(count, 2, 32, first, 48000));
    }
    /// Stops capture and waits for the writer.
    void stop() {
        std::promise<void> stopped;
        session->stop([&] { stopped.set_value(); });
        stopped.get_future().wait();
        std::promise<void> idle;
        engine->whenWriterIdle([&] { idle.set_value(); });
        idle.get_future().wait();
    }

    const SimulatedMode mode;
    std::shared_ptr<RecordingEngine> engine;
    std::shared_ptr<SimulatedDeckLink> card;
    std::shared_ptr<CaptureSession> session = CaptureSession::create();
    Connection connection;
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
    CardRecording rig(folder.path(), mode, c.pixel);
    ASSERT_TRUE(rig.started());
    auto& engine = rig.engine;

    const uint32_t pixel = c.pixel == CapturePixelFormat::yuv422_10bit ? pixelFormat10BitYUV : pixelFormat8BitYUV;
    const int64_t start = HostTime::now();
    for (int i = 0; i < c.frames; ++i) {
        const int64_t due = start + int64_t(i) * mode.frameDuration * 1'000'000'000 / mode.timeScale;
        while (HostTime::now() < due) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A slow build (sanitizers) encodes below the frame rate: keep within the session's queue.
        ASSERT_TRUE(test::waitFor([&] { return engine->statistics().writtenFrames >= i - 4; }, 20000));
        rig.send(i, pixel);
    }
    ASSERT_TRUE(test::waitFor([&] { return engine->statistics().writtenFrames >= c.frames; }, 20000));
    rig.stop();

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

// Pictures the card sent that the bridge could not copy (its buffer pool exhausted for a burst)
// are missing frames of the recording, counted as lost, and no gap in what the card sent.
TEST(DeckLinkLostPictures, PicturesLostInAnExhaustedPoolAreMissingFramesOfTheRecording) {
    for (const SimulatedMode& mode : {SimulatedMode::hd720p5994(), SimulatedMode::hd1080p2997()}) {
        SCOPED_TRACE(mode.name);
        test::TemporaryFolder folder;
        auto holder = std::make_shared<HoldingSink>();
        CardRecording rig(folder.path(), mode, CapturePixelFormat::yuv422_8bit);
        auto& engine = rig.engine;
        auto toHolder = rig.session->connect(holder);
        ASSERT_TRUE(rig.started());
        // Each picture waits for the one before to be placed (or lost), so the session's own
        // queue never overflows: only the pool loses pictures here.
        auto send = [&](int64_t i) { rig.send(i, pixelFormat8BitYUV); };
        const int64_t burst = int64_t(DLCaptureDevice::poolAllocationThreshold) + 3, total = burst + 12;
        for (int64_t i = 0; i < burst; ++i) {
            send(i);
            // A held picture is placed; a lost one is not, so wait for the bridge to have passed it.
            test::waitFor([&] { return holder->placedCount() >= size_t(i + 1); }, 200);
        }
        holder->release();
        for (int64_t i = burst; i < total; ++i) {
            const size_t before = holder->placedCount();
            send(i);
            ASSERT_TRUE(test::waitFor([&] { return holder->placedCount() > before; }, 20000)) << "picture " << i;
        }
        ASSERT_TRUE(test::waitFor([&] { return engine->statistics().receivedFrames >= int64_t(holder->placedCount()); },
                                  20000));
        const CaptureStatistics stats = rig.session->statistics();
        rig.stop();

        // The pictures the card sent that no one received.
        std::set<int64_t> lost;
        for (int64_t i = 0; i < total; ++i) lost.insert(i);
        for (int64_t f : holder->placed) lost.erase(f);
        ASSERT_FALSE(lost.empty()) << "the pool was never exhausted";
        EXPECT_TRUE(lost.count(burst - 1)) << "the last picture of the burst finds no buffer";
        EXPECT_EQ(stats.framesLostInDevice, int64_t(lost.size()));
        EXPECT_EQ(stats.framesDroppedBackpressure, 0);
        EXPECT_EQ(stats.deviceGapFrames, 0) << "lost here, not a gap in what the card sent";

        // The index lists those as missing, beside any the encoder of a busy machine dropped.
        auto index = engine->index();
        ASSERT_TRUE(index);
        std::set<int64_t> missing;
        int64_t lastIndexed = -1;
        for (const RecordingSegment& segment : index->segments) {
            lastIndexed = std::max(lastIndexed, segment.lastFrame);
            for (const FrameRange& run : segment.missingFrames)
                for (int64_t f = run.lowerBound; f <= run.upperBound; ++f) missing.insert(f);
        }
        const RecordingStatistics recorded = engine->statistics();
        for (int64_t f : lost) EXPECT_TRUE(missing.count(f)) << "frame " << f;
        // A busy machine's encoder may also drop the last pictures, after the last one written:
        // no segment reaches over those.
        const int64_t unlistedTail = total - 1 - lastIndexed;
        EXPECT_EQ(int64_t(missing.size()) + unlistedTail, int64_t(lost.size()) + recorded.lostFrames());
        EXPECT_EQ(recorded.writtenFrames, total - int64_t(lost.size()) - recorded.lostFrames());
    }
}
