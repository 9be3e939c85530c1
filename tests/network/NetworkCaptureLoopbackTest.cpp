// The network input against real peers on 127.0.0.1: files and HLS ladders made by the ffmpeg
// command line, served by the test HTTP server, delivered into a capture session.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "HLSFixtures.h"
#include "PeerProcess.h"
#include "base/MediaFilePlayer.h"
#include "capture/CaptureSession.h"
#include "capture/CaptureSink.h"
#include "capture/TimedAudioPacket.h"
#include "capture/TimedFrame.h"
#include "ingest/network/NetworkCaptureDevice.h"
#include "support/LoopbackHTTPServer.h"
#include "support/NetworkFakes.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using test::LogCapture;
using test::LoopbackHTTPServer;
using test::ManualScheduler;

/// Counts what the session places on its timeline.
struct SessionLog final : CaptureSink {
    std::mutex mutex;
    int frames = 0;
    int64_t audioFrames = 0;
    bool soundBeforePicture = false;
    std::vector<int64_t> frameIndexes;

    void didStart(CaptureSession&, const RecordingSeries&, const std::shared_ptr<FrameTimeline>&) override {}
    void didReceiveFrame(CaptureSession&, const TimedFrame& frame) override {
        std::lock_guard lock(mutex);
        ++frames;
        frameIndexes.push_back(frame.frameIndex);
    }
    void didReceiveAudio(CaptureSession&, const TimedAudioPacket& packet) override {
        std::lock_guard lock(mutex);
        if (frames == 0) soundBeforePicture = true;
        audioFrames += packet.packet.frameCount;
    }
    void didEnd(CaptureSession&, const Uuid&) override {}
    int frameCount() {
        std::lock_guard lock(mutex);
        return frames;
    }
};

struct Loopback {
    LoopbackHTTPServer server;
    TestHostClock clock;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>(clock);
    std::shared_ptr<NetworkCaptureDevice> device;
    std::shared_ptr<CaptureSession> session = CaptureSession::create(clock);
    std::shared_ptr<SessionLog> log = std::make_shared<SessionLog>();
    Connection sink = session->connect(log);
    /// Short, so the stall tests end quickly.
    double playerReadTimeoutSeconds = 0.3;

    void start(const std::string& path, NetworkCaptureEnvironment env = {}) {
        env.clock = &clock;
        env.scheduler = scheduler;
        env.playerReadTimeoutSeconds = playerReadTimeoutSeconds;
        device = NetworkCaptureDevice::create(server.url(path), env);
        CaptureConfiguration configuration;
        configuration.format.width = 1920;
        configuration.format.height = 1080;
        configuration.audioChannels = 2;
        session->start(device, configuration, RecordingCodec::h264Intra);
    }
    ~Loopback() {
        session->shutdown();
        if (device) device->stop();
    }
};

TEST(NetworkCaptureLoopback, PlaysAnMP4FileOverHTTPThroughThePlayer) {
    for (const FrameRate rate : {FrameRate(1001, 30000), FrameRate(1001, 60000)}) {
        SCOPED_TRACE(rate.fps());
        Loopback l;
        l.server.route("/show.mp4", {200, test::makeMP4(rate, 44100, 2.0), {}});
        LogCapture log;
        l.start("/show.mp4");
        ASSERT_TRUE(test::waitFor([&] { return l.device->path() == NetworkCaptureDevice::Path::player; }));
        // 1.5 s of pulls at 120 Hz. The player decodes on threads of its own, so on a busy
        // machine a pull can come before the picture it should release is decoded; then more
        // pulls follow, up to 1.9 s of them (the file lasts 2 s).
        double pulled = 0;
        for (; pulled < 1.5; pulled += 1.0 / 120) l.scheduler->advance(1.0 / 120);
        const auto enough = [&] { return l.log->frameCount() >= int(1.4 * rate.fps()); };
        l.device->drain();
        for (; !test::waitFor(enough, 500) && pulled < 1.9; pulled += 1.0 / 120) {
            l.scheduler->advance(1.0 / 120);
            l.device->drain();
        }
        ASSERT_TRUE(test::waitFor(enough));
        ASSERT_TRUE(l.device->activeFormat());
        EXPECT_EQ(l.device->activeFormat()->frameRate, rate);
        EXPECT_EQ(l.device->activeFormat()->width, 320);
        EXPECT_EQ(l.device->signalStatus(), SignalStatus::locked(*l.device->activeFormat()));
        std::lock_guard lock(l.log->mutex);
        EXPECT_FALSE(l.log->soundBeforePicture);
        // 44.1 kHz sound arrives as 48 kHz and keeps pace with the pulls (the rate conversion
        // itself is checked exactly by the player's conversion tests; decoding that lags the
        // pulls on a busy machine holds back a few blocks).
        EXPECT_NEAR(double(l.log->audioFrames), pulled * 48000, 0.2 * 48000);
        EXPECT_TRUE(log.contains("Network source: opening 127.0.0.1"));
    }
}

TEST(NetworkCaptureLoopback, BadAnswersEndInStallsAndReconnectionNeverACrash) {
    const std::string movie = test::makeMP4(FrameRate(1001, 30000), 48000, 2.0);
    struct Case {
        std::string name;
        LoopbackHTTPServer::Response answer;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"no media", {200, std::string(50'000, 'x'), {}}, "Network source failed: "},
        {"not found", {404, "", {}}, "Network source failed: "},
        {"stops mid-body", {200, movie, {}, movie.size() / 3}, "Network source stalled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Loopback l;
        l.server.route("/show.mp4", c.answer);
        LogCapture log;
        l.start("/show.mp4");
        ASSERT_TRUE(test::waitFor([&] { return l.device->path() == NetworkCaptureDevice::Path::player; }));
        for (int i = 0; i < 30 && !log.contains("Network source: reconnecting"); ++i) l.scheduler->advance(1.0);
        const auto messages = log.messages();
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                                [&](const std::string& m) { return m.rfind(c.expected, 0) == 0; }))
            << c.expected;
        EXPECT_TRUE(log.contains("Network source: reconnecting"));
        if (c.answer.stallAfter == std::string::npos) {
            EXPECT_EQ(l.device->signalStatus(), SignalStatus::noSignal());
        }
    }
}

TEST(NetworkCaptureLoopback, APlaylistPastTheSizeLimitIsReportedAndNeverGivenToThePlayer) {
    // The player would read such an answer without any limit (an endless body grew memory by
    // tens of megabytes a second; a giant line left the input opening for ever).
    std::string endless = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n";
    while (endless.size() < (size_t(12) << 20)) endless += "#EXTINF:2.0,\nsegment.ts\n";
    struct Case {
        const char* name;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"a body that goes on", endless},
        {"one line of 12 MB", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#" + std::string(size_t(12) << 20, 'a') + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loopback l;
        l.server.route("/live.m3u8", {200, c.body, {}});
        LogCapture log;
        l.start("/live.m3u8");
        const std::string line = "Network source failed: the playlist is too large (The answer is larger than 8388608 bytes.)";
        ASSERT_TRUE(test::waitFor([&] { return log.contains(line); }, 10'000));
        l.device->drain();
        EXPECT_EQ(l.device->signalStatus(), SignalStatus::noSignal());
        EXPECT_NE(l.device->path(), NetworkCaptureDevice::Path::player);
        l.scheduler->advance(NetworkCaptureDevice::troubleReconnectDelay);
        EXPECT_TRUE(test::waitFor([&] { return log.contains("Network source: reconnecting"); }));
    }
}

TEST(NetworkCaptureLoopback, ThePlayerReadsNoPlaylistPastTheSizeLimit) {
#if defined(__SANITIZE_THREAD__)
    // Reading 8 MB through the instrumented reader takes longer than the input's own time-out,
    // so the time-out ends the input before the limit can; the plain and ASan runs show the limit.
    GTEST_SKIP() << "the size limit is not reached within the time-out under ThreadSanitizer";
#endif
    // What the player opens itself: the media playlist of a variant the reader cannot play, an
    // address that is no HLS address by its name, and a stream whose playlist turns endless at
    // a reload. The server sends 64 MB at most and stops with the test.
    const std::string line = "#EXTINF:2.0,\nsegment.ts\n";
    const LoopbackHTTPServer::Response endless{200, "#EXTM3U\n#EXT-X-TARGETDURATION:2\n", {}, std::string::npos, 0,
                                               line, size_t(64) << 20};
    const LoopbackHTTPServer::Response giantLine{
        200, "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#" + std::string(size_t(50) << 20, 'a') + "\n", {}};
    test::HLSFixture hevc;
    hevc.codec = "libx265";
    hevc.seconds = 4;
    const auto files = test::makeHLS(hevc);
    std::string live = files.at("index.m3u8");
    live.erase(live.find("#EXT-X-ENDLIST"));
    struct Case {
        std::string name;
        std::string path;
        std::map<std::string, LoopbackHTTPServer::Response> routes;
        /// Routes that change once the player plays.
        std::map<std::string, LoopbackHTTPServer::Response> later;
    };
    const auto master = LoopbackHTTPServer::Response{
        200, "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=320x180,CODECS=\"hvc1.1.6.L60.90,mp4a.40.2\"\n"
             "v/index.m3u8\n", {}};
    const std::vector<Case> cases = {
        {"an endless variant playlist", "/live.m3u8", {{"/live.m3u8", master}, {"/v/index.m3u8", endless}}, {}},
        {"an endless playlist at an address of no kind", "/live", {{"/live", endless}}, {}},
        {"a line of 50 MB at an address of no kind", "/live", {{"/live", giantLine}}, {}},
        {"a live playlist that turns endless", "/live.m3u8",
         {{"/live.m3u8", master}, {"/v/index.m3u8", {200, live, {}}}}, {{"/v/index.m3u8", endless}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
#if defined(__SANITIZE_ADDRESS__)
        // The system libavformat's HLS demuxer drops the previous segment list without freeing
        // it when a reload fails, which LeakSanitizer reports at exit; the plain run shows it.
        if (!c.later.empty()) continue;
#endif
        Loopback l;
        // A reader starved on a busy machine must not time out before it reaches the limit.
        l.playerReadTimeoutSeconds = 5;
        test::serve(l.server, files, "/v/");
        for (const auto& [path, answer] : c.routes) l.server.route(path, answer);
        LogCapture log;
        l.start(c.path);
        if (!c.later.empty()) {
            ASSERT_TRUE(test::waitFor([&] { return l.device->path() == NetworkCaptureDevice::Path::player; }, 10'000));
            // Pulls until a picture came, then the playlist changes before its next reload.
            for (int i = 0; i < 600 && l.log->frameCount() == 0; ++i) {
                l.scheduler->advance(1.0 / 120);
                l.device->drain();
            }
            ASSERT_GT(l.log->frameCount(), 0);
            for (const auto& [path, answer] : c.later) l.server.route(path, answer);
            for (int i = 0; i < 2000 && l.device->path() == NetworkCaptureDevice::Path::player; ++i) {
                l.scheduler->advance(1.0 / 120);
                l.device->drain();
            }
        }
        const std::string failed =
            "Network source failed: the playlist is too large (The answer is larger than 8388608 bytes.)";
        ASSERT_TRUE(test::waitFor([&] { return log.contains(failed); }, 15'000))
            << fmt::format("{}", fmt::join(log.messages(), "\n"));
        l.device->drain();
        EXPECT_EQ(l.device->signalStatus(), SignalStatus::noSignal());
        EXPECT_EQ(l.device->path(), NetworkCaptureDevice::Path::none);
        l.scheduler->advance(NetworkCaptureDevice::troubleReconnectDelay);
        EXPECT_TRUE(test::waitFor([&] { return log.contains("Network source: reconnecting"); }));
    }
}

TEST(NetworkCaptureLoopback, AnOpeningThatOutlastsTheFirstPictureLimitIsAStall) {
    // A playlist that trickles in: it never reaches the size limit, but the player's opening,
    // which holds the input's queue, gives up when the stall watch would have.
    Loopback l;
    l.server.route("/live", {200, "#EXTM3U\n#EXT-X-TARGETDURATION:2\n", {}, std::string::npos, 2000,
                             "#EXT-X-PROGRAM-DATE-TIME:2026-01-01T00:00:00Z\n", size_t(1) << 20});
    LogCapture log;
    NetworkCaptureEnvironment env;
    env.playerOpenLimitSeconds = 1;
    l.start("/live", env);
    ASSERT_TRUE(test::waitFor([&] { return log.contains("Network source stalled"); }, 15'000))
        << fmt::format("{}", fmt::join(log.messages(), "\n"));
    l.device->drain();
    EXPECT_EQ(l.device->signalStatus(), SignalStatus::noSignal());
    const auto messages = log.messages();
    EXPECT_FALSE(std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
        return m.find("Immediate exit requested") != std::string::npos;
    }));
    l.scheduler->advance(NetworkCaptureDevice::troubleReconnectDelay);
    EXPECT_TRUE(test::waitFor([&] { return log.contains("Network source: reconnecting"); }));
}

TEST(NetworkCaptureLoopback, AbsurdPlaylistValuesAreRefusedAsMalformed) {
    // ffmpeg's own stream, its playlists edited to carry what no stream has.
    const auto files = test::makeHLS({});
    const std::string media = files.at("index.m3u8");
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string out = media;
        const size_t at = out.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) out.replace(at, from.size(), to);
        return out;
    };
    const auto master = [](const std::string& attributes) {
        return "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=320x180\nv/index.m3u8\n"
               "#EXT-X-STREAM-INF:" + attributes + "\nv/index.m3u8\n";
    };
    struct Case {
        std::string name;
        std::string playlist;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"negative bandwidth", master("BANDWIDTH=-1"), "a BANDWIDTH of -1"},
        {"bandwidth past 64 bits", master("BANDWIDTH=100000000000000000000000"),
         "a BANDWIDTH of 100000000000000000000000"},
        {"giant resolution", master("BANDWIDTH=900000,RESOLUTION=99999999x99999999"), "a RESOLUTION of 99999999x99999999"},
        {"negative frame rate", master("BANDWIDTH=900000,FRAME-RATE=-25"), "a FRAME-RATE of -25"},
        {"last media sequence", replaced("#EXT-X-MEDIA-SEQUENCE:0", "#EXT-X-MEDIA-SEQUENCE:9223372036854775807"),
         "a media sequence of 9223372036854775807 that leaves no room for its segments"},
        {"negative duration", replaced("#EXTINF:1.001000,", "#EXTINF:-1.001000,"), "a segment duration of -1.001 seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loopback l;
        test::serve(l.server, files, "/v/");
        l.server.route("/live.m3u8", {200, c.playlist, {}});
        LogCapture log;
        l.start("/live.m3u8");
        ASSERT_TRUE(test::waitFor([&] { return log.contains("Network source failed: the playlist is malformed (" + c.why + ")"); },
                                  10'000))
            << fmt::format("{}", fmt::join(log.messages(), "\n"));
        l.device->drain();
        EXPECT_EQ(l.device->signalStatus(), SignalStatus::noSignal());
        EXPECT_EQ(l.device->path(), NetworkCaptureDevice::Path::none);
        EXPECT_FALSE(l.device->playing());
    }
}

TEST(NetworkCaptureLoopback, StoppingAnInputWhileThePlayerOpensLogsNoFailure) {
    const std::string line = "#EXTINF:2.0,\nsegment.ts\n";
    const std::vector<std::pair<std::string, LoopbackHTTPServer::Response>> cases = {
        {"headers, then nothing", {200, std::string(100'000, 'x'), {}, 0}},
        {"a playlist that trickles on", {200, "#EXTM3U\n", {}, std::string::npos, 20'000, line, size_t(4) << 20}},
    };
    for (const auto& [name, answer] : cases) {
        SCOPED_TRACE(name);
        LoopbackHTTPServer server;
        server.route("/live", answer);
        TestHostClock clock;
        NetworkCaptureEnvironment env;
        env.clock = &clock;
        env.scheduler = std::make_shared<ManualScheduler>(clock);
        env.playerReadTimeoutSeconds = 600;
        auto device = NetworkCaptureDevice::create(server.url("/live"), env);
        LogCapture log;
        device->start({});
        ASSERT_TRUE(test::waitFor([&] { return log.contains("Network source: opening 127.0.0.1"); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // inside the player's opening
        device->stop();
        device->drain();
        for (const LogEntry& entry : log.entries())
            EXPECT_FALSE(entry.level == LogLevel::error || entry.message.find("failed") != std::string::npos)
                << entry.message;
    }
}

TEST(NetworkCaptureLoopback, MeasuresTheLadderAndReadsTheChosenVariant) {
    test::HLSFixture fixture;
    fixture.rate = FrameRate(1001, 60000);
    fixture.seconds = 4;
    fixture.audioRate = 44100;
    const auto files = test::makeHLS(fixture);
    Loopback l;
    // Three variants of the same stream; the best one comes slowly, so the measurement of its
    // segment chooses the second.
    for (const std::string folder : {"/v1080/", "/v720/", "/v480/"}) test::serve(l.server, files, folder);
    for (const auto& [name, body] : files)
        if (name.ends_with(".ts")) l.server.route("/v1080/" + name, {200, body, {}, std::string::npos, 500'000});
    l.server.route("/live.m3u8",
                   {200,
                    "#EXTM3U\n"
                    "#EXT-X-STREAM-INF:BANDWIDTH=6000000,RESOLUTION=1920x1080,FRAME-RATE=59.940,CODECS=\"avc1.64002a,mp4a.40.2\"\n"
                    "v1080/index.m3u8\n"
                    "#EXT-X-STREAM-INF:BANDWIDTH=3000000,RESOLUTION=1280x720,FRAME-RATE=59.940,CODECS=\"avc1.64001f,mp4a.40.2\"\n"
                    "v720/index.m3u8\n"
                    "#EXT-X-STREAM-INF:BANDWIDTH=1500000,RESOLUTION=854x480,FRAME-RATE=59.940,CODECS=\"avc1.4d401e,mp4a.40.2\"\n"
                    "v480/index.m3u8\n",
                    {}});
    LogCapture log;
    l.start("/live.m3u8");
    ASSERT_TRUE(test::waitFor([&] { return l.device->path() == NetworkCaptureDevice::Path::reader; }, 15000));
    ASSERT_TRUE(l.device->playing());
    EXPECT_EQ(l.device->playing()->height, 720) << fmt::format("{}", fmt::join(log.messages(), "\n"));
    // The reader plays by this clock. Driven many times faster than real time, a decoder slowed
    // by a sanitizer build on a loaded machine fell behind and the short stream gave fewer than
    // 60 pictures; here the clock runs no faster than real time.
    ASSERT_TRUE(test::driveUntil(l.clock, [&] { return l.log->frameCount() >= 60; }, 30, 1.0 / 240, 1.0 / 240));
    EXPECT_GT(l.server.requests("/v720/seg000.ts"), 0);
    EXPECT_EQ(l.server.requests("/v480/seg000.ts") + l.server.requests("/v1080/seg000.ts"), 0);
    ASSERT_TRUE(l.device->activeFormat());
    EXPECT_EQ(l.device->activeFormat()->frameRate, FrameRate(1001, 60000));
    EXPECT_EQ(l.device->activeFormat()->width, 320);
    ASSERT_TRUE(test::driveUntil(l.clock, [&] {
        std::lock_guard lock(l.log->mutex);
        return l.log->audioFrames > 0;
    }, 5));
    std::lock_guard lock(l.log->mutex);
    EXPECT_FALSE(l.log->soundBeforePicture);
}

TEST(NetworkCaptureLoopback, ThePlayerTakesTheTallestVariantThatFits) {
    // Two variants of a stream the reader would refuse (HEVC) through FFmpeg's HLS demuxer.
    LoopbackHTTPServer server;
    for (const auto& [height, folder] : {std::pair{180, "/big/"}, std::pair{90, "/small/"}}) {
        test::HLSFixture fixture;
        fixture.width = height * 16 / 9;
        fixture.height = height;
        fixture.seconds = 6;
        fixture.codec = "libx265";
        test::serve(server, test::makeHLS(fixture), folder);
    }
    server.route("/master.m3u8", {200,
                                  "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=2000000,RESOLUTION=320x180\nbig/index.m3u8\n"
                                  "#EXT-X-STREAM-INF:BANDWIDTH=500000,RESOLUTION=160x90\nsmall/index.m3u8\n",
                                  {}});
    struct Case {
        int maxHeight, width;
        std::string played, left;
    };
    for (const auto& c : {Case{1080, 320, "/big/", "/small/"}, Case{100, 160, "/small/", "/big/"},
                          Case{60, 160, "/small/", "/big/"}}) {
        SCOPED_TRACE(c.maxHeight);
        const int playedBefore = server.requests(c.played + "seg004.ts");
        const int leftBefore = server.requests(c.left + "seg004.ts");
        ffmpeg::InputOptions options;
        options.ioTimeoutNanos = HostTime::fromSeconds(5);
        TestHostClock clock;
        int soundFrames = 0;
        MediaFilePlayer player(server.url("/master.m3u8"), options, nullptr,
                               [&](const float* const*, int, int frames) { soundFrames += frames; }, clock,
                               c.maxHeight);
        ASSERT_EQ(player.status(), MediaFilePlayer::Status::readyToPlay) << player.errorText();
        player.play();
        clock.advance(HostTime::fromSeconds(0.1));
        const auto picture = player.advance(player.itemTime());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->buffer->width(), c.width);
        // Past the first segment: picture and sound come from the chosen variant alone.
        for (int i = 0; i < 46; ++i) {
            clock.advance(HostTime::fromSeconds(0.1));
            player.advance(player.itemTime());
        }
        EXPECT_GT(soundFrames, 0);
        EXPECT_GT(server.requests(c.played + "seg004.ts"), playedBefore);
        EXPECT_EQ(server.requests(c.left + "seg004.ts"), leftBefore);
    }
}

/// A port on 127.0.0.1 that was free a moment ago.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

TEST(NetworkCaptureLoopback, HTTPSPeersMustShowATrustedCertificate) {
    if (!test::PeerProcess::find("openssl")) GTEST_SKIP() << "openssl is not installed";
    test::TemporaryFolder folder;
    test::writeText(folder.path() / "show.mp4", test::makeMP4(FrameRate(1001, 30000), 48000, 1.0));
    const std::string dir = folder.path().string();
    ASSERT_EQ(std::system(fmt::format("openssl req -x509 -newkey rsa:2048 -nodes -keyout '{0}/key.pem' -out "
                                      "'{0}/cert.pem' -days 1 -subj /CN=127.0.0.1 2>/dev/null",
                                      dir)
                              .c_str()),
              0);
    const int port = freePort();
    test::PeerProcess server({"/bin/sh", "-c",
                              fmt::format("cd '{}' && exec openssl s_server -quiet -accept 127.0.0.1:{} -cert cert.pem "
                                          "-key key.pem -WWW",
                                          dir, port)},
                             folder.path() / "out.txt", folder.path() / "err.txt");
    ASSERT_TRUE(server.started());
    const std::string url = fmt::format("https://127.0.0.1:{}/show.mp4", port);
    // The peer serves the movie to a client that checks nothing...
    ffmpeg::InputContext unchecked;
    for (int i = 0; i < 50 && !unchecked; ++i) {
        unchecked = ffmpeg::openInput(url);
        if (!unchecked) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(unchecked) << "the TLS peer did not come up";
    unchecked.reset();
    // ...but the player refuses its self-signed certificate.
    ffmpeg::InputOptions options;
    options.cancelled = std::make_shared<std::atomic<bool>>(false);
    options.ioTimeoutNanos = HostTime::fromSeconds(2);
    MediaFilePlayer player(url, options, nullptr, nullptr);
    EXPECT_EQ(player.status(), MediaFilePlayer::Status::failed);
    EXPECT_FALSE(player.errorText().empty());
}

TEST(NetworkCaptureLoopback, ACancelledOpenGivesUpAtOnce) {
    LoopbackHTTPServer server;
    server.route("/silent.mp4", {200, std::string(100'000, 'x'), {}, 0});  // headers, then nothing
    ffmpeg::InputOptions options;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    options.cancelled = cancelled;
    options.ioTimeoutNanos = HostTime::fromSeconds(600);
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancelled->store(true);
    });
    const auto began = std::chrono::steady_clock::now();
    MediaFilePlayer player(server.url("/silent.mp4"), options, nullptr, nullptr);
    canceller.join();
    EXPECT_EQ(player.status(), MediaFilePlayer::Status::failed);
    // Far below the read time-out: the cancellation ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(60));
}

}  // namespace
}  // namespace velmorant
