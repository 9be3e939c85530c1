// The SRT sender against srt-live-transmit on 127.0.0.1: our caller delivers to it as listener,
// and it calls our listener, unencrypted and with AES-128 and AES-256, once through a lossy,
// slow relay. The payload is a transport stream the ffmpeg command line made; the peer writes
// what it receives to a file, which must equal the bytes sent and read as H.264 and AAC.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <fmt/format.h>

#include "PeerProcess.h"
#include "streaming/SRTConnection.h"
#include "support/StreamingPeers.h"
#include "support/TestSupport.h"
#include "support/UDPRelay.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using SRT::Bytes;
using SRTKind = SRTConnectionState::Kind;

#define REQUIRE_PROGRAM(program, package)                                                       \
    if (!(program)) {                                                                           \
        if (std::getenv("CI")) FAIL() << "a peer program is missing (package " package ")";    \
        GTEST_SKIP() << "a peer program is missing (package " package "); scripts/setup installs it"; \
    }

struct Case {
    const char* name;
    bool ourListener;
    int keyLength;  // 0: unencrypted
    const char* streamID;
    double lossShare;
    int latencyMs;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class SRTInterop : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() {
        folder_ = new test::TemporaryFolder();
        const auto ffmpeg = test::PeerProcess::find("ffmpeg");
        if (!ffmpeg) return;
        const fs::path ts = folder_->path() / "input.ts";
        const auto status = test::runProgram(
            {*ffmpeg, "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30000/1001",
             "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "2", "-c:v", "libx264", "-preset",
             "ultrafast", "-g", "30", "-c:a", "aac", "-b:a", "96k", "-f", "mpegts", ts.string()},
            folder_->path());
        if (status == 0) stream_ = new Bytes(test::readFile(ts));
    }
    static void TearDownTestSuite() {
        delete stream_;
        stream_ = nullptr;
        delete folder_;
        folder_ = nullptr;
    }

    static std::string peerAddress(int port, const Case& c, const std::string& passphrase, bool listener) {
        std::string url = fmt::format("srt://127.0.0.1:{}?mode={}&latency={}", port, listener ? "listener" : "caller",
                                      c.latencyMs);
        if (c.keyLength) url += fmt::format("&passphrase={}&pbkeylen={}", passphrase, c.keyLength);
        return url;
    }

    static inline test::TemporaryFolder* folder_ = nullptr;
    static inline Bytes* stream_ = nullptr;
};

TEST_P(SRTInterop, TheReceiverGetsEveryByteOfTheStream) {
    const Case c = GetParam();
    const auto peer = test::PeerProcess::find("srt-live-transmit");
    REQUIRE_PROGRAM(peer, "srt-tools");
    const auto ffprobe = test::PeerProcess::find("ffprobe");
    REQUIRE_PROGRAM(ffprobe, "ffmpeg");
    ASSERT_TRUE(stream_) << "the ffmpeg command line made no transport stream";
    ASSERT_EQ(stream_->size() % 188, 0u);

    test::TemporaryFolder work;
    const std::string passphrase = "interop passphrase 41";
    const fs::path received = work.path() / "received.ts";
    const int port = test::freeUDPPort();
    std::unique_ptr<test::PeerProcess> process;
    std::unique_ptr<test::UDPRelay> relay;
    std::unique_ptr<SRTConnection> connection;

    if (c.ourListener) {
        const auto endpoint = SRTEndpoint::parse(fmt::format("srt://:{}?latency={}", port, c.latencyMs));
        connection = std::make_unique<SRTConnection>(*endpoint, c.keyLength ? passphrase : "", c.keyLength, 20e6);
        connection->connect();
        ASSERT_TRUE(test::waitFor([&] { return connection->state().kind == SRTKind::waiting; }));
        process = std::make_unique<test::PeerProcess>(
            std::vector<std::string>{*peer, "-a:no", "-q", peerAddress(port, c, passphrase, false), "file://con"},
            received, work.path() / "peer.err");
    } else {
        process = std::make_unique<test::PeerProcess>(
            std::vector<std::string>{*peer, "-a:no", "-q", peerAddress(port, c, passphrase, true), "file://con"},
            received, work.path() / "peer.err");
        int target = port;
        if (c.lossShare > 0) {
            relay = std::make_unique<test::UDPRelay>(port, test::UDPRelay::Options{c.lossShare, 10'000, 41});
            ASSERT_NE(relay->port(), 0);
            target = relay->port();
        }
        std::string url = fmt::format("srt://127.0.0.1:{}?latency={}", target, c.latencyMs);
        if (*c.streamID) url += std::string("&streamid=") + c.streamID;
        const auto endpoint = SRTEndpoint::parse(url);
        ASSERT_TRUE(endpoint);
        // The peer may take a moment to open its port: the caller repeats its induction meanwhile.
        connection = std::make_unique<SRTConnection>(*endpoint, c.keyLength ? passphrase : "", c.keyLength, 20e6);
        connection->connect();
    }
    ASSERT_TRUE(process->started());
    ASSERT_TRUE(test::waitFor([&] { return connection->state().kind == SRTKind::connected; }, 10'000))
        << connection->state().description() << "\n"
        << std::string(test::readFile(work.path() / "peer.err").begin(), test::readFile(work.path() / "peer.err").end());

    // The stream goes out in pieces of a few data packets, as a muxer hands them over.
    Bytes sent;
    constexpr size_t piece = 188 * 7 * 4;
    for (size_t offset = 0; offset < stream_->size(); offset += piece) {
        const size_t n = std::min(piece, stream_->size() - offset);
        Bytes bytes(stream_->begin() + ptrdiff_t(offset), stream_->begin() + ptrdiff_t(offset + n));
        sent.insert(sent.end(), bytes.begin(), bytes.end());
        connection->send(std::move(bytes));
        std::this_thread::sleep_for(1ms);
    }
    // Null packets follow until the receiver has written the whole stream.
    const bool complete = test::waitFor(
        [&] {
            const Bytes padding = test::nullPackets(7);
            sent.insert(sent.end(), padding.begin(), padding.end());
            connection->send(padding);
            std::this_thread::sleep_for(20ms);
            return fs::exists(received) && fs::file_size(received) >= stream_->size();
        },
        20'000);
    const SRTStatistics stats = connection->statistics();
    connection->close();
    ASSERT_TRUE(test::waitFor([&] { return connection->state().kind == SRTKind::closed; }));
    connection->shutdown();
    process->waitForExit(2'000ms);
    process.reset();

    ASSERT_TRUE(complete) << "received " << (fs::exists(received) ? fs::file_size(received) : 0) << " of "
                          << stream_->size() << " bytes";
    const Bytes output = test::readFile(received);
    ASSERT_LE(output.size(), sent.size());
    EXPECT_TRUE(std::equal(output.begin(), output.end(), sent.begin())) << "the received bytes are the bytes sent";
    EXPECT_GT(stats.packetsSent, int64_t(stream_->size() / 1316));
    if (relay) {
        EXPECT_GT(relay->dropped(), 0u);
        EXPECT_GT(stats.packetsRetransmitted, 0);
        EXPECT_GT(stats.packetsReportedLost, 0);
    }
    if (c.ourListener) {
        ASSERT_TRUE(stats.peer);
        EXPECT_TRUE(stats.peer->starts_with("127.0.0.1:")) << *stats.peer;
    }

    const auto probe = test::runProgram({*ffprobe, "-v", "error", "-show_entries", "stream=codec_name", "-of",
                                         "default=noprint_wrappers=1:nokey=1", received.string()},
                                        work.path());
    ASSERT_EQ(probe, 0);
    const Bytes codecs = test::readFile(work.path() / "ffprobe.out");
    const std::string text(codecs.begin(), codecs.end());
    EXPECT_NE(text.find("h264"), std::string::npos) << text;
    EXPECT_NE(text.find("aac"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    SRTLiveTransmit, SRTInterop,
    ::testing::Values(Case{"CallerUnencrypted", false, 0, "", 0, 120},
                      Case{"CallerAES128WithStreamID", false, 16, "#!::r=live/main", 0, 120},
                      Case{"CallerAES256", false, 32, "", 0, 120},
                      Case{"CallerThroughALossyLink", false, 0, "", 0.05, 1000},
                      Case{"ListenerUnencrypted", true, 0, "", 0, 120},
                      Case{"ListenerAES256", true, 32, "", 0, 120}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(SRTInteropRefusal, AWrongPassphraseIsNamedAsSuch) {
    const auto peer = test::PeerProcess::find("srt-live-transmit");
    REQUIRE_PROGRAM(peer, "srt-tools");
    test::TemporaryFolder work;
    const int port = test::freeUDPPort();
    test::PeerProcess process({*peer, "-a:no", "-q",
                               fmt::format("srt://127.0.0.1:{}?mode=listener&passphrase=the receiver's own&pbkeylen=16", port),
                               "file://con"},
                              work.path() / "out", work.path() / "err");
    SRTConnection connection(*SRTEndpoint::parse(fmt::format("srt://127.0.0.1:{}", port)), "not the same passphrase", 16,
                             20e6);
    connection.connect();
    ASSERT_TRUE(test::waitFor([&] { return connection.state().kind == SRTKind::failed; }, 10'000));
    EXPECT_EQ(connection.state().message, "Server rejected the stream: the passphrase doesn't match the receiver's.");
}

}  // namespace
}  // namespace velmorant
