// Thumbnails of a recording made by the real capture session and recording engine: located,
// decoded and scaled by the service, each close to ffmpeg's own decode and scale of the same
// frame to the same size; and the data version rises once however many arrive in one wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>

#include "base/MainExecutor.h"
#include "capture/CaptureSession.h"
#include "capture/MockCaptureDevice.h"
#include "recording/RecordingEngine.h"
#include "replay/FrameLocator.h"
#include "support/TestSupport.h"
#include "timeline/TimelineThumbnailService.h"
#include "timeline/TimelineVersionCoalescer.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;

// ffmpeg's decode of frame `frame` of `movie`, found by its own time stamp at `fps` (segment
// files carry series times), scaled to width × height BGRA with the bilinear filter and the
// BT.709 matrix; empty when it fails.
std::vector<uint8_t> ffmpegThumbnail(const fs::path& movie, int64_t frame, double fps, int width, int height,
                                     const fs::path& out) {
    const std::string command = "ffmpeg -nostdin -v error -y -copyts -i '" + movie.string() +
                                "' -vf \"select='eq(round(t*" + std::to_string(fps) + ")," + std::to_string(frame) +
                                ")',scale=" + std::to_string(width) + ":" + std::to_string(height) +
                                ":flags=bilinear:in_color_matrix=bt709:in_range=tv\" -frames:v 1 -f rawvideo "
                                "-pix_fmt bgra '" + out.string() + "' 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream file(out, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

TEST(TimelineThumbnailRecording, ThumbnailsOfARecordingMatchFfmpegsDecodeAndScale) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) {
        if (std::getenv("CI")) FAIL() << "ffmpeg is missing";
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    test::TemporaryFolder folder;
    const CaptureFormat format{320, 180, FrameRate(1001, 30000), ScanMode::progressive,
                               CapturePixelFormat::yuv422_8bit, VideoColorspace::rec709};
    RecordingConfiguration configuration;
    configuration.rootURL = folder.path();
    configuration.codec = RecordingCodec::proRes422;
    configuration.segmentSeconds = 1;
    configuration.bufferSeconds = 600;
    configuration.minimumFreeBytes = 0;
    configuration.ramRingBudgetBytes = 64 << 20;
    auto engine = RecordingEngine::create(configuration);
    auto device = std::make_shared<MockCaptureDevice>(MockCaptureDevice::Source::testPattern(), format);
    auto session = CaptureSession::create();
    auto connection = session->connect(engine);
    CaptureConfiguration capture;
    capture.format = format;
    session->start(device, capture, RecordingCodec::proRes422);
    ASSERT_TRUE(test::waitFor(
        [&] {
            auto index = engine->index();
            return index && index->segments.size() >= 3;
        },
        30000));
    std::promise<void> stopped;
    session->stop([&] { stopped.set_value(); });
    stopped.get_future().wait();
    std::promise<void> idle;
    engine->whenWriterIdle([&] { idle.set_value(); });
    idle.get_future().wait();

    // A frame near the middle of each complete segment, and one outside the recording. A slow
    // machine (a sanitizer build) may drop pictures at capture, so the frame chosen is one the
    // recording holds.
    const auto index = engine->index();
    ASSERT_TRUE(index);
    std::vector<std::pair<int64_t, fs::path>> frames;
    FrameLocator locator(engine);
    for (const RecordingSegment& segment : index->segments) {
        if (segment.state != RecordingSegment::State::complete || segment.lastFrame <= segment.firstFrame) continue;
        const int64_t middle = (segment.firstFrame + segment.lastFrame) / 2;
        for (int64_t step = 0; middle + step <= segment.lastFrame || middle - step >= segment.firstFrame; ++step) {
            const int64_t near[] = {middle + step, middle - step};
            const auto held = std::find_if(std::begin(near), std::end(near), [&](int64_t f) {
                return f >= segment.firstFrame && f <= segment.lastFrame && locator.sample(f).has_value();
            });
            if (held == std::end(near)) continue;
            frames.emplace_back(*held, segment.url);
            break;
        }
    }
    ASSERT_GE(frames.size(), 2u);

    ManualExecutor main;
    ManualScheduler scheduler;
    int version = 0;
    TimelineVersionCoalescer coalescer(scheduler, [&] { ++version; });
    std::mutex arrivedLock;
    std::vector<int64_t> arrived;
    auto service = TimelineThumbnailService::create(engine, format);
    service->setOnThumbnail([&](int64_t frame) {
        {
            std::lock_guard lock(arrivedLock);
            arrived.push_back(frame);
        }
        main.post([&] { coalescer.report(); });
    });
    std::vector<int64_t> wanted{1'000'000};
    for (const auto& [frame, movie] : frames) wanted.push_back(frame);
    service->request(wanted);
    ASSERT_TRUE(test::waitFor([&] {
        const auto book = service->bookkeeping();
        return !book.draining && book.pending.empty();
    }, 30000));
    {
        std::lock_guard lock(arrivedLock);
        EXPECT_EQ(arrived.size(), frames.size()) << "the frame outside the recording gives none";
    }
    EXPECT_EQ(main.drain(), frames.size());
    scheduler.advance(TimelineVersionCoalescer::waitSeconds + 0.01);
    EXPECT_EQ(version, 1);

    for (const auto& [frame, movie] : frames) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const TimelineThumbnailService::Image ours = service->imageNear(frame, 0);
        ASSERT_NE(ours, nullptr);
        ASSERT_EQ(ours->width(), 85);
        ASSERT_EQ(ours->height(), 48);
        const std::vector<uint8_t> theirs =
            ffmpegThumbnail(movie, frame, format.frameRate.fps(), 85, 48, folder.path() / "ffmpeg.bgra");
        ASSERT_EQ(theirs.size(), size_t(85 * 48 * 4));
        double difference = 0;
        for (int row = 0; row < 48; ++row)
            for (int x = 0; x < 85; ++x)
                for (int c = 0; c < 3; ++c)
                    difference += std::abs(int(ours->data()[ours->stride() * size_t(row) + size_t(x) * 4 + size_t(c)]) -
                                           int(theirs[(size_t(row) * 85 + size_t(x)) * 4 + size_t(c)]));
        EXPECT_LT(difference / (85 * 48 * 3), 2.0);
    }
}

}  // namespace
}  // namespace velmorant
