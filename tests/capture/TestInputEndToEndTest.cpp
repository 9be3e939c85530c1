// The test device through a real capture session, in real time: what every later end-to-end
// test stands on.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "capture/CaptureSession.h"
#include "capture/MockCaptureDevice.h"
#include "support/TestSupport.h"

using namespace velmorant;

namespace {
// Keeps only numbers, never pictures, so the device's pool is never held downstream.
class CountingSink final : public CaptureSink {
public:
    void didStart(CaptureSession&, const RecordingSeries& s, const std::shared_ptr<FrameTimeline>&) override {
        std::lock_guard g(mutex);
        series.push_back(s);
    }
    void didReceiveFrame(CaptureSession&, const TimedFrame& f) override {
        std::lock_guard g(mutex);
        indexes.push_back(f.frameIndex);
        dates.push_back(f.date);
        sizes.emplace_back(f.frame.pixelBuffer ? f.frame.pixelBuffer->width() : 0,
                           f.frame.pixelBuffer ? f.frame.pixelBuffer->height() : 0);
    }
    void didReceiveAudio(CaptureSession&, const TimedAudioPacket& p) override {
        std::lock_guard g(mutex);
        audioFrames.push_back(p.packet.frameCount);
        audioChannels = p.packet.format.channelCount;
    }
    void didEnd(CaptureSession&, const Uuid&) override {
        std::lock_guard g(mutex);
        ended++;
    }
    std::mutex mutex;
    std::vector<RecordingSeries> series;
    std::vector<int64_t> indexes;
    std::vector<Date> dates;
    std::vector<std::pair<int, int>> sizes;
    std::vector<int64_t> audioFrames;
    int64_t audioChannels = 0;
    int ended = 0;
};
}  // namespace

TEST(TestInputEndToEnd, PatternAndToneReachTheSinksOnAContinuousTimeline) {
    CaptureFormat format{1280, 720, FrameRate(1, 50), ScanMode::progressive, CapturePixelFormat::yuv422_8bit,
                         VideoColorspace::rec709};
    auto device = std::make_shared<MockCaptureDevice>(MockCaptureDevice::Source::testPattern(), format);
    auto session = CaptureSession::create();
    auto sink = std::make_shared<CountingSink>();
    auto connection = session->connect(sink);
    CaptureConfiguration configuration;
    configuration.format = format;
    configuration.audioChannels = 2;
    session->start(device, configuration, RecordingCodec::proRes422);

    ASSERT_TRUE(test::waitFor([&] {
        std::lock_guard g(sink->mutex);
        return sink->indexes.size() >= 50 && sink->audioFrames.size() >= 20;
    }, 20000));
    std::atomic<bool> stopped{false};
    session->stop([&] { stopped = true; });
    ASSERT_TRUE(test::waitFor([&] { return stopped.load(); }));

    std::lock_guard g(sink->mutex);
    ASSERT_EQ(sink->series.size(), 1u);
    EXPECT_EQ(sink->ended, 1);
    EXPECT_EQ(sink->series[0].format, format);
    ASSERT_TRUE(sink->series[0].audio.has_value());
    EXPECT_EQ(sink->series[0].audio->channelCount, 2);
    EXPECT_EQ(sink->indexes.front(), 0);
    auto stats = session->statistics();
    // Numbers only rise; a gap is only ever a frame the session or device had to drop.
    int64_t gaps = 0;
    for (size_t i = 1; i < sink->indexes.size(); ++i) {
        ASSERT_GT(sink->indexes[i], sink->indexes[i - 1]);
        gaps += sink->indexes[i] - sink->indexes[i - 1] - 1;
        // Each picture is dated on the series timeline: start + index × 20 ms.
        EXPECT_EQ(sink->dates[i] - sink->series[0].startDate,
                  std::chrono::milliseconds(20 * sink->indexes[i]));
    }
    EXPECT_LE(gaps, stats.framesDroppedBackpressure + stats.deviceGapFrames);
    for (auto [w, h] : sink->sizes) {
        EXPECT_EQ(w, 1280);
        EXPECT_EQ(h, 720);
    }
    // 48 kHz at 50 fps: 960 sample frames per picture.
    for (auto n : sink->audioFrames) EXPECT_EQ(n, 960);
    EXPECT_EQ(sink->audioChannels, 2);
}
