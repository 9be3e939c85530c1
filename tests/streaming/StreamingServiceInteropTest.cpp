// The streaming service end to end on 127.0.0.1: a Program clock's ticks (a moving picture and a
// tone, at 29.97 and 59.94) through the real encoders to nginx over RTMP and to
// srt-live-transmit over SRT; nginx killed and started again under the stream; and stop()
// against peers that accept and read nothing or are gone.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <future>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "streaming/RTMPStreamingService.h"
#include "streaming/SRTStreamingService.h"
#include "support/StreamingPeers.h"
#include "support/TestSupport.h"
#include "support/TickDriver.h"
#include "support/UDPRelay.h"

namespace velmorant {

void PrintTo(const StreamState& state, std::ostream* out);

namespace {

using StreamKind = StreamState::Kind;

std::optional<std::string> missingPrograms(std::initializer_list<const char*> programs) {
    for (const char* program : programs)
        if (!test::PeerProcess::find(program)) return std::string(program) + " is missing";
    return std::nullopt;
}

StreamPreset preset(StreamDestinationKind destination, std::string url, FrameRate rate) {
    StreamPreset p;
    p.name = "Loopback";
    p.destination = destination;
    p.serverURL = std::move(url);
    p.width = 320;
    p.height = 180;
    p.frameRate = rate;
    p.videoBitrate = 800'000;
    p.audioBitrate = 128'000;
    p.keyframeIntervalSeconds = 1.0;
    p.hardwareEncoding = false;
    return p;
}

/// Noisy pictures, so that the encoder spends its bit rate.
std::vector<PixelBufferRef> noisyPictures() {
    std::vector<PixelBufferRef> pictures;
    for (int i = 0; i < 8; ++i) {
        auto p = PixelBuffer::create(PixelFormat::nv12, 320, 180);
        uint32_t state = uint32_t(i) * 2654435761u + 1;
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 320; ++x) {
                state = state * 1664525u + 1013904223u;
                p->data(0)[size_t(y) * p->stride(0) + size_t(x)] = uint8_t(16 + (state >> 24) % 220);
            }
        std::fill_n(p->data(1), p->stride(1) * 90, uint8_t(128));
        pictures.push_back(p);
    }
    return pictures;
}

bool reaches(const StreamingService& service, StreamKind kind, int timeoutMs) {
    return test::waitFor([&] { return service.state().kind == kind; }, timeoutMs);
}

/// The service's queue answers within a second: nothing on it is blocked.
bool queueAnswers(EncodedStreamingService& service) {
    auto drained = std::async(std::launch::async, [&] { service.drain(); });
    return drained.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
}

std::string probe(const std::string& input, const std::filesystem::path& folder) {
    std::vector<std::string> arguments{*test::PeerProcess::find("ffprobe"), "-v", "error", "-show_entries",
                                       "stream=codec_name,width,height", "-of", "default=noprint_wrappers=1", input};
    test::PeerProcess ffprobe(arguments, folder / "probe.out", folder / "probe.err");
    ffprobe.closeInput();
    ffprobe.waitForExit(std::chrono::seconds(8));
    return test::readText(folder / "probe.out");
}


#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
// Instrumented builds encode several times slower than real time on a busy machine: the bit rate
// and picture rate they reach say nothing about the service.
constexpr bool measuresRealTimeRates = false;
#else
constexpr bool measuresRealTimeRates = true;
#endif

TEST(StreamingServiceInterop, StreamsToNginxAndComesBackLiveAfterNginxIsRestarted) {
    REQUIRE_PEER(test::NginxRTMPServer::missing());
    REQUIRE_PEER(missingPrograms({"ffprobe"}));
    test::TemporaryFolder folder;
    auto server = std::make_unique<test::NginxRTMPServer>(folder.path() / "nginx", std::nullopt);
    ASSERT_TRUE(server->running()) << server->errorLog();
    const int port = server->rtmpPort();
    test::LogCapture log;

    auto service = RTMPStreamingService::create(StreamDestinationKind::customRTMP);
    const FrameRate rate(1001, 30000);
    service->start(preset(StreamDestinationKind::customRTMP, fmt::format("rtmp://127.0.0.1:{}/live", port), rate),
                   "service", std::nullopt);
    test::TickDriver driver(*service, rate, noisyPictures());
    ASSERT_TRUE(reaches(*service, StreamKind::live, 5000)) << ::testing::PrintToString(service->state());
    const Date since = *service->state().since;

    const std::string probed = probe(fmt::format("rtmp://127.0.0.1:{}/live/service", port), folder.path());
    EXPECT_NE(probed.find("codec_name=h264\nwidth=320\nheight=180"), std::string::npos) << probed;
    EXPECT_NE(probed.find("codec_name=aac"), std::string::npos) << probed;
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // a whole window after the probe joined
    const auto health = service->health();
    // Rates measured over a wall-clock window swing on a loaded machine; the benchmarks hold
    // the figures, this only shows that the health reports a running stream.
    if (measuresRealTimeRates) {
        EXPECT_GT(health.measuredBitrate, 0);
        EXPECT_GT(health.encoderFPS, 0);
    }
    EXPECT_TRUE(health.audioOK) << health.audioPacketsPerSecond;

    server.reset();  // kills nginx
    ASSERT_TRUE(reaches(*service, StreamKind::reconnecting, 5000)) << ::testing::PrintToString(service->state());
    EXPECT_TRUE(test::waitFor(
        [&] {
            for (const auto& m : log.messages())
                if (m.rfind("Stream connection lost (", 0) == 0 && m.find("); reconnecting in 1 s (attempt 1)") != std::string::npos)
                    return true;
            return false;
        },
        2000));
    server = std::make_unique<test::NginxRTMPServer>(folder.path() / "nginx2", std::nullopt, port);
    ASSERT_TRUE(server->running()) << server->errorLog();
    ASSERT_TRUE(reaches(*service, StreamKind::live, 6000)) << ::testing::PrintToString(service->state());
    EXPECT_EQ(service->state(), StreamState::live(since));
    EXPECT_GE(service->health().reconnects, 1);

    service->stop();
    EXPECT_TRUE(reaches(*service, StreamKind::offline, 1000));
    EXPECT_TRUE(queueAnswers(*service));
    service->shutdown();
}

/// The presentation times (seconds) of the video frames of a recorded file, in file order.
std::vector<double> videoFrameTimes(const std::filesystem::path& file, const std::filesystem::path& folder) {
    std::vector<std::string> arguments{*test::PeerProcess::find("ffprobe"), "-v", "error", "-select_streams", "v:0",
                                       "-show_entries", "packet=pts_time", "-of", "csv=p=0", file.string()};
    test::PeerProcess ffprobe(arguments, folder / "frames.out", folder / "frames.err");
    ffprobe.closeInput();
    ffprobe.waitForExit(std::chrono::seconds(20));
    std::vector<double> times;
    std::istringstream lines(test::readText(folder / "frames.out"));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) times.push_back(std::atof(line.c_str()));
    return times;
}

TEST(StreamingServiceInterop, EveryFreshPublishKeepsEveryPictureFromItsFirstOn) {
    // Each publish is a new connection whose ready report races the first pictures: nginx
    // records what arrived, and the recording has no hole after its first picture (in an
    // instrumented build, none that the service did not count as dropped).
    REQUIRE_PEER(test::NginxRTMPServer::missing());
    REQUIRE_PEER(missingPrograms({"ffprobe"}));
    test::TemporaryFolder folder;
    test::NginxRTMPServer server(folder.path() / "nginx", std::nullopt);
    ASSERT_TRUE(server.running()) << server.errorLog();
    int publish = 0;
    for (const FrameRate rate : {FrameRate(1001, 30000), FrameRate(1001, 60000)}) {
        for (int run = 0; run < 3; ++run, ++publish) {
            SCOPED_TRACE(fmt::format("{} fps, publish {}", rate.fps(), run));
            const std::string key = fmt::format("fresh{}", publish);
            auto service = RTMPStreamingService::create(StreamDestinationKind::customRTMP);
            service->start(preset(StreamDestinationKind::customRTMP, fmt::format("rtmp://127.0.0.1:{}/live", server.rtmpPort()),
                                  rate),
                           key, std::nullopt);
            {
                test::TickDriver driver(*service, rate, noisyPictures());
                ASSERT_TRUE(reaches(*service, StreamKind::live, 5000)) << ::testing::PrintToString(service->state());
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            }
            // The last figures the ticks worked out: how many pictures had gone and how many
            // had been dropped by then.
            const StreamHealth seen = service->health();
            service->stop();
            ASSERT_TRUE(reaches(*service, StreamKind::offline, 2000));
            service->shutdown();
            const auto file = server.recordFolder() / (key + ".flv");
            ASSERT_TRUE(test::waitFor([&] { return std::filesystem::exists(file); }, 5000)) << file;
            std::vector<double> times;
            // nginx closes the file once it has seen the publisher go.
            test::waitFor([&] {
                times = videoFrameTimes(file, folder.path());
                return times.size() >= 10;
            }, 5000);
            ASSERT_GE(times.size(), 10u);
            std::sort(times.begin(), times.end());
            const double frame = 1.0 / rate.fps();
            if (measuresRealTimeRates) {
                for (size_t k = 1; k < times.size(); ++k)
                    EXPECT_LT(times[k] - times[k - 1], 1.5 * frame)
                        << "a hole after picture " << k - 1 << " at " << times[k - 1] << " s";
            } else {
                // An instrumented build falls behind the clock on a busy machine, and the service
                // then drops pictures as it should. Each one missing among those sent by the
                // figures above was dropped before the next was sent, so it must be counted.
                const size_t sent = std::min(times.size(), size_t(seen.framesSent));
                int64_t missing = 0;
                for (size_t k = 1; k < sent; ++k)
                    missing += std::max<int64_t>(std::lround((times[k] - times[k - 1]) / frame) - 1, 0);
                EXPECT_LE(missing, seen.framesDropped) << "of the first " << sent << " pictures";
            }
        }
    }
}

TEST(StreamingServiceInterop, AnSRTListenerPresetWaitsUntilSrtLiveTransmitCallsIn) {
    REQUIRE_PEER(missingPrograms({"srt-live-transmit", "ffprobe"}));
    test::TemporaryFolder folder;
    const int port = test::freeUDPPort();
    auto listener = preset(StreamDestinationKind::srt, "srt://127.0.0.1:1", FrameRate(1001, 60000));
    listener.srtListenPort = port;
    listener.videoBitrate = 2'000'000;  // the transport stream's overhead weighs less

    // The connection test succeeds as soon as the port waits.
    auto tester = SRTStreamingService::create();
    std::promise<StreamTestResult> tested;
    tester->testConnection(listener, "", [&](const StreamTestResult& r) { tested.set_value(r); });
    auto result = tested.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    EXPECT_FALSE(result.get().has_value());
    tester->shutdown();

    auto service = SRTStreamingService::create();
    service->start(listener, "", std::nullopt);
    test::TickDriver driver(*service, FrameRate(1001, 60000), noisyPictures());
    ASSERT_TRUE(test::waitFor([&] { return service->state() == StreamState::waiting(port); }, 30000))
        << ::testing::PrintToString(service->state());
    const auto received = folder.path() / "received.ts";
    test::PeerProcess caller({*test::PeerProcess::find("srt-live-transmit"), "-a:no", "-q",
                              fmt::format("srt://127.0.0.1:{}?mode=caller", port), "file://con"},
                             received, folder.path() / "err");
    ASSERT_TRUE(reaches(*service, StreamKind::live, 5000))
        << ::testing::PrintToString(service->state()) << "\n" << test::readText(folder.path() / "err");
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const auto health = service->health();
    if (measuresRealTimeRates) EXPECT_GT(health.measuredBitrate, 0);
    EXPECT_TRUE(health.srtLatencyMs.has_value());
    service->stop();
    EXPECT_TRUE(reaches(*service, StreamKind::offline, 1000));
    const std::string probed = probe(received.string(), folder.path());
    EXPECT_NE(probed.find("codec_name=h264\nwidth=320\nheight=180"), std::string::npos) << probed;
    EXPECT_NE(probed.find("codec_name=aac"), std::string::npos) << probed;
    service->shutdown();
}

/// A TCP listener on 127.0.0.1 that completes connections in the kernel and never reads.
struct SilentListener {
    int fd = -1;
    int port = 0;
    SilentListener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, 4);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(fd); }
};

TEST(StreamingServiceInterop, StopNeverWaitsOnThePeer) {
    SilentListener silent;
    const int gone = test::freeTCPPort();
    for (int port : {silent.port, gone}) {
        SCOPED_TRACE(port == gone ? "a peer that is gone" : "a peer that reads nothing");
        auto service = RTMPStreamingService::create(StreamDestinationKind::customRTMP);
        const FrameRate rate(1001, 60000);
        service->start(preset(StreamDestinationKind::customRTMP, fmt::format("rtmp://127.0.0.1:{}/live", port), rate),
                       "k", std::nullopt);
        test::TickDriver driver(*service, rate, noisyPictures());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_NE(service->state().kind, StreamKind::live);
        service->stop();
        EXPECT_TRUE(reaches(*service, StreamKind::offline, 1000)) << ::testing::PrintToString(service->state());
        EXPECT_TRUE(queueAnswers(*service));
        service->shutdown();
    }
}

}  // namespace
}  // namespace velmorant
