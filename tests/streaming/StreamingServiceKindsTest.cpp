// The service kinds: the YouTube preset check, an SRT preset without a usable address, the
// choice of kind, and the simulated service's walk, reception, test and thread safety.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "program/ProgramClock.h"
#include "support/TestSupport.h"
#include "streaming/MockStreamingService.h"
#include "streaming/RTMPStreamingService.h"
#include "streaming/SRTLink.h"
#include "streaming/SRTStreamingService.h"
#include "streaming/StreamServiceFactory.h"

namespace velmorant {

void PrintTo(const StreamState& state, std::ostream* out);

namespace {

using StreamKind = StreamState::Kind;
constexpr int64_t oneSecond = 1'000'000'000;

StreamPreset smallPreset(StreamDestinationKind destination, std::string url) {
    StreamPreset p;
    p.name = "Kinds";
    p.destination = destination;
    p.serverURL = std::move(url);
    p.width = 64;
    p.height = 36;
    p.frameRate = FrameRate(1001, 60000);
    p.videoBitrate = 500'000;
    p.audioBitrate = 128'000;
    p.hardwareEncoding = false;
    return p;
}

/// The states a service reports, in order.
struct StateRecorder {
    mutable std::mutex mutex;
    std::vector<StreamState> states;
    Connection connection;
    explicit StateRecorder(StreamingService& service) {
        connection = service.connectStateChange([this](const StreamState& s) {
            std::lock_guard g(mutex);
            states.push_back(s);
        });
    }
    std::vector<StreamState> all() const {
        std::lock_guard g(mutex);
        return states;
    }
    bool waitForCount(size_t count) const {
        return test::waitFor([&] { return all().size() >= count; }, 20000);  // returns as soon as they are in
    }
};

void advance(TestHostClock& clock, double seconds) {
    clock.advance(HostTime::fromSeconds(seconds));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST(YouTubeStreamingService, ChecksTheURLThenTheIngestAddressThenTheKey) {
    const std::string key16 = "abcd-efgh-ijkl-m";
    struct Case {
        std::string url, key;
        std::optional<std::string> message;
    };
    const std::vector<Case> cases{
        {"http://a.rtmp.youtube.com/live2", "short", "Enter a valid rtmp:// or rtmps:// server URL."},
        {"rtmps://live.example.net/app", "short", "The server URL doesn't look like a YouTube ingest address."},
        {"rtmps://live.example.net/app", key16, "The server URL doesn't look like a YouTube ingest address."},
        {"rtmps://a.rtmps.youtube.com:443/live2", key16.substr(0, 15), "Stream keys are at least 16 characters."},
        {"rtmps://a.rtmps.youtube.com:443/live2", "   " + key16.substr(0, 15) + "  ", "Stream keys are at least 16 characters."},
        {"rtmps://a.rtmps.youtube.com:443/live2", "  " + key16 + "\t", std::nullopt},
        {"rtmp://a.rtmp.youtube.com/live2", key16, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url + " / " + c.key);
        EXPECT_EQ(YouTubeStreamingService::validate(smallPreset(StreamDestinationKind::youtube, c.url), c.key), c.message);
    }
}

TEST(SRTStreamingService, APresetWithoutAUsableAddressKeepsRetryingWithTheInvalidURLText) {
    test::LogCapture log;
    TestHostClock clock{10 * oneSecond};
    StreamingServiceDependencies d;
    d.clock = &clock;
    auto service = SRTStreamingService::create(d);
    EXPECT_EQ(service->kind(), StreamDestinationKind::srt);
    StateRecorder recorder(*service);
    service->start(smallPreset(StreamDestinationKind::srt, "udp://nowhere"), "", std::nullopt);
    ASSERT_TRUE(recorder.waitForCount(2));
    EXPECT_EQ(recorder.all(), (std::vector<StreamState>{StreamState::connecting(), StreamState::reconnecting(1)}));
    EXPECT_EQ(service->health().problemDetail, SRTLink::invalidURLText);
    EXPECT_EQ(service->health().problem, StreamProblem::network);
    advance(clock, 0.9);
    EXPECT_EQ(recorder.all().size(), 2u);
    advance(clock, 0.1);
    ASSERT_TRUE(recorder.waitForCount(4));  // the attempt opens, the link fails again
    EXPECT_EQ(recorder.all()[3], StreamState::reconnecting(2));
    EXPECT_TRUE(log.contains(std::string("Stream connection lost (") + SRTLink::invalidURLText +
                             "); reconnecting in 2 s (attempt 2)"));
    service->shutdown();
}

TEST(StreamServiceFactory, ChoosesTheKindByDestinationAndTheSimulatedOneOnlyInATestProcess) {
    using D = StreamDestinationKind;
    for (D destination : {D::youtube, D::customRTMP, D::srt}) {
        const auto preset = smallPreset(destination, "rtmp://127.0.0.1/live");
        auto mock = std::dynamic_pointer_cast<MockStreamingService>(makeStreamService(preset, true, true));
        ASSERT_TRUE(mock);
        EXPECT_EQ(mock->kind(), destination);
        for (bool useMock : {false, true}) {
            auto real = makeStreamService(preset, useMock, false);
            auto encoded = std::dynamic_pointer_cast<EncodedStreamingService>(real);
            ASSERT_TRUE(encoded);
            EXPECT_EQ(encoded->kind(), destination);
            EXPECT_EQ(bool(std::dynamic_pointer_cast<YouTubeStreamingService>(real)), destination == D::youtube);
            EXPECT_EQ(bool(std::dynamic_pointer_cast<SRTStreamingService>(real)), destination == D::srt);
            real->shutdown();
        }
    }
}

// ---- the simulated service ----------------------------------------------------------------------

ProgramTick tick(std::optional<int64_t> frameIndex, bool isNew, float level, int64_t frames = 800) {
    static const PixelBufferRef picture = PixelBuffer::create(PixelFormat::bgra, 16, 16);
    ProgramTick t;
    t.frameRate = FrameRate(1, 60);
    t.frame.emplace();
    t.frame->pixelBuffer = picture;
    t.frame->frameIndex = frameIndex;
    t.isNewFrame = isNew;
    t.audio.assign(size_t(frames * 2), 0.0f);
    if (level != 0) t.audio[7] = level;
    return t;
}

TEST(MockStreamingService, WalksThroughFailedStepsToLiveAStepApart) {
    TestHostClock clock{10 * oneSecond};
    auto mock = MockStreamingService::create(StreamDestinationKind::customRTMP, clock);
    mock->setFailConnectsRemaining(2);
    StateRecorder recorder(*mock);
    auto preset = smallPreset(StreamDestinationKind::customRTMP, "rtmp://127.0.0.1/live");
    mock->start(preset, "key", std::nullopt);
    EXPECT_EQ(mock->health().quality, StreamConnectionQuality::offline);
    for (size_t step = 1; step <= 3; ++step) {
        advance(clock, 0.29);
        EXPECT_EQ(recorder.all().size(), step) << step;
        advance(clock, 0.01);
        ASSERT_TRUE(recorder.waitForCount(step + 1)) << step;
    }
    const auto states = recorder.all();
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[0], StreamState::connecting());
    EXPECT_EQ(states[1], StreamState::reconnecting(1));
    EXPECT_EQ(states[2], StreamState::reconnecting(2));
    EXPECT_EQ(states[3].kind, StreamKind::live);
    const auto health = mock->health();
    EXPECT_EQ(health.reconnects, 2);
    EXPECT_EQ(health.quality, StreamConnectionQuality::excellent);
    EXPECT_DOUBLE_EQ(health.measuredBitrate, 0.98 * 628'000);
    EXPECT_DOUBLE_EQ(health.encoderFPS, 60000.0 / 1001);
    EXPECT_TRUE(health.audioOK);
    EXPECT_EQ(mock->startCount(), 1);
    EXPECT_EQ(mock->activePreset()->name, "Kinds");
    mock->stop();
    EXPECT_EQ(mock->state(), StreamState::offline());
    EXPECT_EQ(mock->health().measuredBitrate, 0);
}

TEST(MockStreamingService, AStepScheduledBeforeAStopDoesNotHurryTheNextStart) {
    TestHostClock clock{10 * oneSecond};
    auto mock = MockStreamingService::create(StreamDestinationKind::srt, clock);
    const auto preset = smallPreset(StreamDestinationKind::srt, "srt://127.0.0.1:9000");
    mock->start(preset, "", std::nullopt);
    advance(clock, 0.2);
    mock->stop();
    mock->start(preset, "", std::nullopt);  // its step falls due at 0.5 s
    advance(clock, 0.15);                    // the first start's step falls due
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(mock->state(), StreamState::connecting());
    advance(clock, 0.15);
    EXPECT_TRUE(test::waitFor([&] { return mock->state().kind == StreamKind::live; }, 20000));
    EXPECT_EQ(mock->startCount(), 2);
}

TEST(MockStreamingService, CountsWhatProgramGivesItWhileLive) {
    TestHostClock clock{10 * oneSecond};
    auto mock = MockStreamingService::create(StreamDestinationKind::customRTMP, clock);
    mock->setConnectDelay(0);
    const auto idleClock = ProgramClock::create(FrameRate(1001, 60000), nullptr);
    ProgramClock* programClock = idleClock.get();
    mock->didTick(*programClock, tick(1, true, 0.5f));  // offline: not counted
    mock->start(smallPreset(StreamDestinationKind::customRTMP, "rtmp://127.0.0.1/live"), "k", std::nullopt);
    ASSERT_TRUE(test::waitFor([&] { return mock->state().kind == StreamKind::live; }, 20000));
    for (int n = 0; n < 60; ++n) mock->didTick(*programClock, tick(n, true, 0.5f));
    for (int n = 0; n < 10; ++n) mock->didTick(*programClock, tick(std::nullopt, n == 0, 0.0f));  // silent, repeated
    auto noPicture = tick(0, false, 0.5f);
    noPicture.frame.reset();
    mock->didTick(*programClock, noPicture);
    EXPECT_EQ(mock->framesReceived(), 70);
    EXPECT_EQ(mock->audioPacketsReceived(), 60);
    EXPECT_EQ(mock->receivedAudioFrames(), 70 * 800);
    const auto indices = mock->receivedFrameIndices();
    ASSERT_EQ(indices.size(), 61u);
    EXPECT_EQ(indices[59], 59);
    EXPECT_EQ(indices[60], std::nullopt);
    EXPECT_EQ(mock->health().framesSent, 70);

    const auto silent = tick(5, true, 0.0f, 0);
    for (int n = 0; n < 200'000; ++n) mock->didTick(*programClock, silent);
    EXPECT_EQ(mock->receivedFrameIndices().size(), MockStreamingService::maximumFrameIndices);
    EXPECT_EQ(mock->framesReceived(), 200'070);
}

TEST(MockStreamingService, AConnectionTestFailsOnlyForAnEmptyKeyAfterTheDelay) {
    TestHostClock clock{10 * oneSecond};
    auto mock = MockStreamingService::create(StreamDestinationKind::youtube, clock);
    std::mutex m;
    std::vector<std::pair<std::string, StreamTestResult>> results;
    for (std::string key : {"", "any"})
        mock->testConnection(smallPreset(StreamDestinationKind::youtube, "nonsense"), key, [&, key](const StreamTestResult& r) {
            std::lock_guard g(m);
            results.emplace_back(key, r);
        });
    advance(clock, 0.29);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(results.empty());
    advance(clock, 0.01);
    ASSERT_TRUE(test::waitFor([&] {
        std::lock_guard g(m);
        return results.size() == 2;
    }));
    std::lock_guard g(m);
    ASSERT_TRUE(results[0].second);
    EXPECT_EQ(std::string(results[0].second->what()), "Server rejected the stream: empty stream key");
    EXPECT_FALSE(results[1].second);
}

// Run under ThreadSanitizer too (scripts/test --tsan): the operations, steps and reception
// meet on four threads.
TEST(MockStreamingService, OperationsStepsAndReceptionMayRunOnDifferentThreads) {
    auto mock = MockStreamingService::create(StreamDestinationKind::customRTMP);
    mock->setConnectDelay(0.0005);
    mock->setFailConnectsRemaining(1'000'000);
    std::atomic<bool> done{false};
    const auto preset = smallPreset(StreamDestinationKind::customRTMP, "rtmp://127.0.0.1/live");
    std::thread control([&] {
        for (int i = 0; i < 300; ++i) {
            mock->start(preset, "k", std::nullopt);
            if (i % 3 == 0) mock->reconnect();
            if (i % 50 == 0) mock->setFailConnectsRemaining(0);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (i % 2 == 0) mock->stop();
        }
        done = true;
    });
    std::thread reception([&] {
        const auto idleClock = ProgramClock::create(FrameRate(1001, 60000), nullptr);
    ProgramClock* programClock = idleClock.get();
        const auto t = tick(1, true, 0.5f, 16);
        while (!done) mock->didTick(*programClock, t);
    });
    std::thread reader([&] {
        while (!done) {
            (void)mock->health();
            (void)mock->state();
            (void)mock->activePreset();
        }
    });
    control.join();
    reception.join();
    reader.join();
    mock->stop();
    EXPECT_EQ(mock->state(), StreamState::offline());
    EXPECT_GE(mock->startCount(), 150);
    mock->shutdown();
}

}  // namespace
}  // namespace velmorant
