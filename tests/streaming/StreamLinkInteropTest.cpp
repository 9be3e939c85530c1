// The stream links end to end on 127.0.0.1 with encoded test pattern and tone: the RTMP link
// publishes to nginx, which records a valid FLV and serves a viewer that joins mid-stream; the
// SRT link calls srt-live-transmit, which writes a transport stream that ffprobe and ffmpeg read
// without complaint. Both at 29.97 and 59.94.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "PeerProcess.h"
#include "streaming/NWStreamTransport.h"
#include "streaming/RTMPLink.h"
#include "streaming/SRTLink.h"
#include "support/EncodedStream.h"
#include "support/StreamingPeers.h"
#include "support/TestSupport.h"
#include "support/UDPRelay.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using B = std::vector<uint8_t>;

#define SKIP_OR_FAIL(reason)                                                           \
    do {                                                                               \
        if (std::getenv("CI")) FAIL() << (reason);                                     \
        GTEST_SKIP() << (reason) << "; scripts/setup installs what is missing";        \
    } while (false)

std::optional<std::string> missingPrograms(std::initializer_list<const char*> programs) {
    for (const char* program : programs)
        if (!test::PeerProcess::find(program)) return std::string(program) + " is missing";
    return std::nullopt;
}

/// The link's state reports, kept for the test.
struct StateLog {
    std::mutex mutex;
    std::vector<StreamLinkState> states;
    Connection connection;
    explicit StateLog(StreamLink& link)
        : connection(link.connectStateChange([this](const StreamLinkState& s) {
              std::lock_guard lock(mutex);
              states.push_back(s);
          })) {}
    bool reaches(StreamLinkState::Kind kind, int timeoutMs = 10'000) {
        return test::waitFor(
            [&] {
                std::lock_guard lock(mutex);
                return !states.empty() && (states.back().kind == kind || states.back().kind == StreamLinkState::Kind::failed);
            },
            timeoutMs) &&
               last().kind == kind;
    }
    StreamLinkState last() {
        std::lock_guard lock(mutex);
        return states.empty() ? StreamLinkState{} : states.back();
    }
};

/// Hands every packet to the link in time order, paced to the clock when `paced`.
/// Sends the stream, `laterMs` later in time than it was encoded (a repeat continues it).
void play(StreamLink& link, const test::EncodedStream& stream, bool paced, double laterMs = 0) {
    const auto start = std::chrono::steady_clock::now();
    for (const auto& item : stream.inOrder()) {
        if (const auto* v = std::get_if<const EncodedVideoPacket*>(&item)) {
            EncodedVideoPacket packet = **v;
            packet.ptsMs += laterMs, packet.dtsMs += laterMs;
            if (paced) std::this_thread::sleep_until(start + std::chrono::microseconds(int64_t((*v)->ptsMs * 1000)));
            if (link.prepareVideo(packet)) link.sendVideo(packet);
        } else {
            EncodedAudioPacket packet = *std::get<const EncodedAudioPacket*>(item);
            packet.ptsMs += laterMs;
            link.sendAudio(packet);
        }
    }
}

using test::probe;

class LinkInterop : public ::testing::TestWithParam<FrameRate> {};

TEST_P(LinkInterop, RTMPLinkPublishesToNginxWhichRecordsItAndServesALateViewer) {
    if (const auto reason = test::NginxRTMPServer::missing()) SKIP_OR_FAIL(*reason);
    if (const auto reason = missingPrograms({"ffprobe"})) SKIP_OR_FAIL(*reason);
    const FrameRate rate = GetParam();
    const std::string rateText = fmt::format("{}/{}", rate.timescale, rate.duration);
    test::TemporaryFolder folder;
    test::NginxRTMPServer server(folder.path() / "nginx", std::nullopt);
    ASSERT_TRUE(server.running()) << server.errorLog();
    const auto stream = test::EncodedStream::make(320, 180, rate, 500'000, 3.0);

    StreamPreset preset;
    preset.name = "Interop";
    preset.serverURL = fmt::format("rtmp://127.0.0.1:{}/live", server.rtmpPort());
    preset.width = 320;
    preset.height = 180;
    preset.frameRate = rate;
    preset.videoBitrate = 500'000;
    preset.audioBitrate = 128'000;
    const std::string key = fmt::format("link-{}", rate.timescale);
    auto link = RTMPLink::make(NWStreamTransport::factory(), {preset, key, stream.audioSpecificConfig});
    StateLog log(*link);
    link->open();
    ASSERT_TRUE(log.reaches(StreamLinkState::Kind::ready)) << log.last().description() << server.errorLog();
    link->didBecomeReady();

    // The viewer joins a second in, after the sequence headers went out. The stream is sent
    // again, later in time, until the viewer has read it: a viewer slow to start on a loaded
    // machine joins a later round.
    std::string played;
    std::atomic<bool> viewerDone{false};
    std::thread viewer([&] {
        std::this_thread::sleep_for(1000ms);
        test::TemporaryFolder own;
        played = probe({"-analyzeduration", "1000000", "-show_entries", "stream=codec_name,width,height", "-of", "default=noprint_wrappers=1",
                        fmt::format("rtmp://127.0.0.1:{}/live/{}", server.rtmpPort(), key)},
                       own.path());
        viewerDone = true;
    });
    const double roundMs = 3000 + 100;  // the stream lasts 3 s
    int rounds = 0;
    do play(*link, stream, true, rounds * roundMs);
    while (++rounds < 8 && !viewerDone);
    ASSERT_TRUE(test::waitFor([&] { return link->pendingBytes() == 0; }));
    EXPECT_GT(link->bytesSent(), 20'000u);

    const fs::path recording = server.recordFolder() / (key + ".flv");
    const std::string expectedVideo = "codec_name=h264\nwidth=320\nheight=180\nr_frame_rate=" + rateText;
    std::string recorded;
    EXPECT_TRUE(test::waitFor(
        [&] {
            recorded = probe({"-show_entries", "stream=codec_name,width,height,r_frame_rate",
                              "-of", "default=noprint_wrappers=1", recording.string()},
                             folder.path());
            return recorded.find(expectedVideo) != std::string::npos && recorded.find("codec_name=aac") != std::string::npos;
        },
        5000))
        << recorded;
    // Closing ends the viewer's stream too.
    link->close();
    EXPECT_TRUE(log.reaches(StreamLinkState::Kind::closed));
    viewer.join();
    EXPECT_NE(played.find("codec_name=h264\nwidth=320\nheight=180"), std::string::npos) << played;
    EXPECT_NE(played.find("codec_name=aac"), std::string::npos) << played;
}

TEST_P(LinkInterop, SRTLinkDeliversATransportStreamThatFFmpegReadsWithoutErrors) {
    const auto peer = test::PeerProcess::find("srt-live-transmit");
    if (!peer) SKIP_OR_FAIL(std::string("srt-live-transmit is missing (package srt-tools)"));
    if (const auto reason = missingPrograms({"ffprobe", "ffmpeg"})) SKIP_OR_FAIL(*reason);
    const FrameRate rate = GetParam();
    const auto stream = test::EncodedStream::make(320, 180, rate, 500'000, 10.0);
    test::TemporaryFolder folder;
    const fs::path received = folder.path() / "out.ts";
    const int port = test::freeUDPPort();
    test::PeerProcess process({*peer, "-a:no", "-q", fmt::format("srt://127.0.0.1:{}?mode=listener&latency=120", port),
                               "file://con"},
                              received, folder.path() / "peer.err");
    ASSERT_TRUE(process.started());

    StreamPreset preset;
    preset.name = "Interop";
    preset.destination = StreamDestinationKind::srt;
    preset.serverURL = fmt::format("srt://127.0.0.1:{}", port);
    preset.srtLatencyMs = 120;
    preset.frameRate = rate;
    auto link = SRTLink::make({preset, "", stream.audioSpecificConfig});
    StateLog log(*link);
    link->open();
    ASSERT_TRUE(log.reaches(StreamLinkState::Kind::ready)) << log.last().description() << test::readText(folder.path() / "peer.err");
    ASSERT_TRUE(link->isReady());

    // What the link's muxer writes, made again by a muxer of the same setup.
    MPEGTSMuxer same(preset.name, stream.audioSpecificConfig);
    size_t expectedBytes = 0;
    for (const auto& item : stream.inOrder()) {
        if (const auto* v = std::get_if<const EncodedVideoPacket*>(&item)) expectedBytes += same.video(**v).size();
        else expectedBytes += same.audio(*std::get<const EncodedAudioPacket*>(item)).size();
    }
    play(*link, stream, false);
    auto& srt = static_cast<SRTLink&>(*link);
    const bool complete = test::waitFor(
        [&] {
            srt.connection().send(test::nullPackets(7));
            std::this_thread::sleep_for(20ms);
            return fs::exists(received) && fs::file_size(received) >= expectedBytes;
        },
        10'000);
    const auto statistics = link->srtStatistics();
    link->close();
    EXPECT_TRUE(log.reaches(StreamLinkState::Kind::closed));
    process.waitForExit(2000ms);
    ASSERT_TRUE(complete) << (fs::exists(received) ? fs::file_size(received) : 0) << " of " << expectedBytes;
    ASSERT_TRUE(statistics);
    EXPECT_GT(statistics->packetsSent, int64_t(expectedBytes / 1316));

    const std::string streams = probe({"-show_entries", "stream=codec_name,start_time", "-of", "default=noprint_wrappers=1",
                                       received.string()},
                                      folder.path());
    EXPECT_NE(streams.find("codec_name=h264\nstart_time=1.0"), std::string::npos) << streams;
    EXPECT_NE(streams.find("codec_name=aac\nstart_time=1.0"), std::string::npos) << streams;
    ASSERT_EQ(test::runProgram({*test::PeerProcess::find("ffmpeg"), "-nostdin", "-v", "error", "-i", received.string(),
                                "-f", "null", "-"},
                               folder.path()),
              0);
    EXPECT_EQ(test::readText(folder.path() / "ffmpeg.err"), "");
}

INSTANTIATE_TEST_SUITE_P(Rates, LinkInterop, ::testing::Values(FrameRate(1001, 30000), FrameRate(1001, 60000)),
                         [](const auto& info) { return info.param.fps() > 40 ? "p5994" : "p2997"; });

}  // namespace
}  // namespace velmorant
