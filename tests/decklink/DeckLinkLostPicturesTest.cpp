// Pictures a DeckLink card sent that the bridge could not copy (its buffer pool exhausted for a
// burst) are missing frames of the recording, counted as lost, and no gap in what the card sent.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <set>

#include "capture/CaptureSession.h"
#include "devices/decklink/DeckLinkCaptureDevice.h"
#include "devices/decklink/SimulatedDeckLink.h"
#include "recording/RecordingEngine.h"
#include "support/TestSupport.h"

using namespace velmorant;
using namespace velmorant::decklink;

namespace {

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

}  // namespace

TEST(DeckLinkLostPictures, PicturesLostInAnExhaustedPoolAreMissingFramesOfTheRecording) {
    for (const SimulatedMode& mode : {SimulatedMode::hd720p5994(), SimulatedMode::hd1080p2997()}) {
        SCOPED_TRACE(mode.name);
        test::TemporaryFolder folder;
        RecordingConfiguration recording;
        recording.rootURL = folder.path();
        recording.codec = RecordingCodec::h264Intra;
        recording.segmentSeconds = 60;
        recording.bufferSeconds = 600;
        recording.minimumFreeBytes = 0;
        recording.ramRingBudgetBytes = 64 << 20;
        auto engine = RecordingEngine::create(recording);
        auto holder = std::make_shared<HoldingSink>();

        auto card = SimulatedDeckLink::make("Studio A", 0x5a, {mode});
        auto device = DeckLinkCaptureDevice::create(DLCaptureDevice::create(card));
        auto session = CaptureSession::create();
        auto toEngine = session->connect(engine);
        auto toHolder = session->connect(holder);
        CaptureConfiguration capture = CaptureConfiguration::standard();
        capture.format = DeckLinkCaptureDevice::format(DLDisplayMode(SimulatedDisplayMode(mode), nullptr, 0),
                                                       CapturePixelFormat::yuv422_8bit);
        capture.audioChannels = 2;
        session->start(device, capture, RecordingCodec::h264Intra);
        ASSERT_TRUE(test::waitFor([&] { return card->simulatedInput->state().streaming; }));

        auto samplesBefore = [&](int64_t frame) { return frame * 48000 * mode.frameDuration / mode.timeScale; };
        // Each picture waits for the one before to be placed (or lost), so the session's own
        // queue never overflows: only the pool loses pictures here.
        auto send = [&](int64_t i) {
            const int64_t first = samplesBefore(i), count = samplesBefore(i + 1) - first;
            card->simulatedInput->deliver(SimulatedFrame::make(mode, pixelFormat8BitYUV, i),
                                          SimulatedAudioPacket::make(count, 2, 32, first, 48000));
        };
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
        const CaptureStatistics stats = session->statistics();
        std::promise<void> stopped;
        session->stop([&] { stopped.set_value(); });
        stopped.get_future().wait();
        std::promise<void> idle;
        engine->whenWriterIdle([&] { idle.set_value(); });
        idle.get_future().wait();

        // The pictures the card sent that no one received.
        std::set<int64_t> lost;
        for (int64_t i = 0; i < total; ++i) lost.insert(i);
        for (int64_t f : holder->placed) lost.erase(f);
        ASSERT_FALSE(lost.empty()) << "the pool was never exhausted";
        EXPECT_TRUE(lost.count(burst - 1)) << "the last picture of the burst finds no buffer";
        EXPECT_EQ(stats.framesLostInDevice, int64_t(lost.size()));
        EXPECT_EQ(stats.framesDroppedBackpressure, 0);
        EXPECT_EQ(stats.deviceGapFrames, 0) << "lost here, not a gap in what the card sent";

        // The index lists exactly those as missing.
        auto index = engine->index();
        ASSERT_TRUE(index);
        std::set<int64_t> missing;
        for (const RecordingSegment& segment : index->segments)
            for (const FrameRange& run : segment.missingFrames)
                for (int64_t f = run.lowerBound; f <= run.upperBound; ++f) missing.insert(f);
        EXPECT_EQ(missing, lost);
        EXPECT_EQ(engine->statistics().writtenFrames, total - int64_t(lost.size()));
    }
}
