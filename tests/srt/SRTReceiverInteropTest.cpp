// The SRT receiver against srt-live-transmit on 127.0.0.1 as the sender: it calls our listener
// and we call it as listener, unencrypted and with AES-128 and AES-256, with a stream ID, and
// once through a lossy, slow relay. The payload is a transport stream made by the ffmpeg
// command line at 29.97 and 59.94 fps; the bytes delivered must be the bytes sent.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <poll.h>
#include <unistd.h>

#include <fmt/format.h>

#include "ingest/srt/SRTReceiver.h"
#include "PeerProcess.h"
#include "support/TestSupport.h"
#include "support/UDPRelay.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using SRT::Bytes;
using Kind = SRTReceiverState::Kind;

#define REQUIRE_PROGRAM(program, package)                                                       \
    if (!(program)) {                                                                           \
        if (std::getenv("CI")) FAIL() << "a peer program is missing (package " package ")";    \
        GTEST_SKIP() << "a peer program is missing (package " package "); scripts/setup installs it"; \
    }

/// An H.264 (with B-frames) and AAC transport stream of `seconds` at `rate`, or empty.
Bytes makeStream(const fs::path& folder, const std::string& rate, double seconds) {
    const auto ffmpeg = test::PeerProcess::find("ffmpeg");
    if (!ffmpeg) return {};
    const fs::path ts = folder / fmt::format("stream-{}.ts", rate == "30000/1001" ? "2997" : "5994");
    test::PeerProcess process({*ffmpeg, "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                               "testsrc2=size=320x180:rate=" + rate, "-f", "lavfi", "-i",
                               "sine=frequency=440:sample_rate=48000", "-t", fmt::format("{}", seconds), "-c:v",
                               "libx264", "-preset", "ultrafast", "-bf", "2", "-g", "30", "-c:a", "aac", "-b:a", "96k",
                               "-f", "mpegts", ts.string()},
                              folder / "ffmpeg.out", folder / "ffmpeg.err");
    process.closeInput();
    if (process.waitForExit(30s) != 0) return {};
    return test::readFile(ts);
}


struct Case {
    const char* name;
    bool weListen;
    int keyLength;  // 0: unencrypted
    const char* streamID;
    double lossShare;
    int latencyMs;
    const char* rate;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class SRTReceiverInterop : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() {
        folder_ = new test::TemporaryFolder();
        streams_ = new std::map<std::string, Bytes>();
    }
    static void TearDownTestSuite() {
        delete streams_;
        delete folder_;
    }
    static const Bytes& stream(const std::string& rate) {
        auto found = streams_->find(rate);
        if (found == streams_->end()) found = streams_->emplace(rate, makeStream(folder_->path(), rate, 2)).first;
        return found->second;
    }
    static inline test::TemporaryFolder* folder_ = nullptr;
    static inline std::map<std::string, Bytes>* streams_ = nullptr;
};

std::string peerURL(int port, bool listens, const Case& c, const std::string& passphrase) {
    std::string url = fmt::format("srt://127.0.0.1:{}?mode={}&latency={}", port, listens ? "listener" : "caller",
                                  c.latencyMs);
    if (c.keyLength) url += fmt::format("&passphrase={}&pbkeylen={}", passphrase, c.keyLength);
    if (*c.streamID) url += std::string("&streamid=") + c.streamID;
    return url;
}

TEST_P(SRTReceiverInterop, EveryByteSentArrivesInOrder) {
    const Case c = GetParam();
    const auto peer = test::PeerProcess::find("srt-live-transmit");
    REQUIRE_PROGRAM(peer, "srt-tools");
    REQUIRE_PROGRAM(test::PeerProcess::find("ffmpeg"), "ffmpeg");
    const Bytes& source = stream(c.rate);
    ASSERT_FALSE(source.empty()) << "the ffmpeg command line made no transport stream";

    test::TemporaryFolder work;
    const std::string passphrase = "interop passphrase 45";
    const int port = test::freeUDPPort();
    std::unique_ptr<test::UDPRelay> relay;
    std::unique_ptr<test::PeerProcess> process;
    const std::string secret = c.keyLength ? passphrase : "";
    std::unique_ptr<SRTReceiver> receiver;
    const auto mode = c.weListen ? SRTReceiverMode::listener(port) : SRTReceiverMode::caller("127.0.0.1", port);
    receiver = std::make_unique<SRTReceiver>(mode, c.latencyMs, secret, c.streamID, c.keyLength ? c.keyLength : 16);
    std::mutex mutex;
    Bytes received;
    Connection payload = receiver->connectPayload([&](SRT::ByteView bytes) {
        std::lock_guard guard(mutex);
        received.insert(received.end(), bytes.begin(), bytes.end());
    });
    auto receivedSize = [&] {
        std::lock_guard guard(mutex);
        return received.size();
    };

    if (c.weListen) {
        receiver->start();
        ASSERT_TRUE(test::waitFor([&] { return receiver->state().kind == Kind::waiting; }));
        int target = port;
        if (c.lossShare > 0) {
            relay = std::make_unique<test::UDPRelay>(port, test::UDPRelay::Options{c.lossShare, 10'000, 45});
            target = relay->port();
        }
        process = std::make_unique<test::PeerProcess>(
            std::vector<std::string>{*peer, "-a:no", "-q", "file://con", peerURL(target, false, c, passphrase)},
            work.path() / "peer.out", work.path() / "peer.err");
    } else {
        process = std::make_unique<test::PeerProcess>(
            std::vector<std::string>{*peer, "-a:no", "-q", "file://con", peerURL(port, true, c, passphrase)},
            work.path() / "peer.out", work.path() / "peer.err");
        if (c.lossShare > 0) {
            relay = std::make_unique<test::UDPRelay>(port, test::UDPRelay::Options{c.lossShare, 10'000, 45});
            receiver = std::make_unique<SRTReceiver>(SRTReceiverMode::caller("127.0.0.1", relay->port()), c.latencyMs,
                                                     secret, c.streamID, c.keyLength ? c.keyLength : 16);
            payload = receiver->connectPayload([&](SRT::ByteView bytes) {
                std::lock_guard guard(mutex);
                received.insert(received.end(), bytes.begin(), bytes.end());
            });
        }
        ASSERT_TRUE(test::waitFor([&] { return test::udpPortBound(port); }, 10'000)) << "the peer opens its port";
        receiver->start();
    }
    ASSERT_TRUE(process->started());
    // srt-live-transmit connects before it reads its input; the caller is answered meanwhile.
    ASSERT_TRUE(test::waitFor([&] { return receiver->state().kind == Kind::connected; }, 10'000))
        << receiver->state().description() << "\n"
        << [&] {
               const Bytes err = test::readFile(work.path() / "peer.err");
               return std::string(err.begin(), err.end());
           }();

    // The peer learns of the connection a relay's delay later; what it reads before that it
    // throws away.
    std::this_thread::sleep_for(300ms);
    // The stream goes in as a live source would hand it over, then null packets follow until
    // the receiver has delivered all of it (a loss is only found by the packets after it).
    constexpr size_t piece = 188 * 7 * 4;
    for (size_t offset = 0; offset < source.size(); offset += piece) {
        const size_t n = std::min(piece, source.size() - offset);
        ASSERT_TRUE(test::writeAll(process->inputFD(), Bytes(source.begin() + ptrdiff_t(offset), source.begin() + ptrdiff_t(offset + n))));
        std::this_thread::sleep_for(1ms);
    }
    Bytes padding;
    for (int k = 0; k < 7; ++k) {
        padding.insert(padding.end(), {0x47, 0x1F, 0xFF, 0x10});
        padding.resize(padding.size() + 184, 0xFF);
    }
    const bool complete = test::waitFor(
        [&] {
            test::writeAll(process->inputFD(), padding);
            std::this_thread::sleep_for(20ms);
            return receivedSize() >= source.size();
        },
        20'000);
    const SRTReceiverStatistics stats = receiver->statistics();
    receiver->stop();
    ASSERT_TRUE(test::waitFor([&] { return receiver->state().kind == Kind::closed; }));
    receiver->shutdown();
    process->closeInput();
    process->waitForExit(2'000ms);

    ASSERT_TRUE(complete) << "delivered " << receivedSize() << " of " << source.size() << " bytes";
    const auto mismatch = std::mismatch(source.begin(), source.end(), received.begin());
    EXPECT_TRUE(mismatch.first == source.end())
        << "the delivered bytes differ from the source from byte " << (mismatch.first - source.begin()) << " of "
        << source.size() << " (lost " << stats.packetsLost << ", recovered " << stats.packetsRecovered << ")";
    EXPECT_EQ(stats.packetsDropped, 0);
    if (relay) {
        EXPECT_GT(relay->dropped(), 0u);
        EXPECT_GT(stats.packetsLost, 0);
        EXPECT_GT(stats.packetsRecovered, 0);
    }
    if (c.weListen) {
        ASSERT_TRUE(stats.peer);
        EXPECT_TRUE(stats.peer->starts_with("127.0.0.1:")) << *stats.peer;
    }
}

INSTANTIATE_TEST_SUITE_P(
    SRTLiveTransmit, SRTReceiverInterop,
    ::testing::Values(Case{"WeCallUnencrypted2997", false, 0, "", 0, 120, "30000/1001"},
                      Case{"WeCallAES128WithStreamID5994", false, 16, "#!::r=live/main", 0, 120, "60000/1001"},
                      Case{"WeCallAES256", false, 32, "", 0, 120, "30000/1001"},
                      Case{"WeCallThroughALossyLink", false, 0, "", 0.05, 1000, "30000/1001"},
                      Case{"WeListenUnencrypted5994", true, 0, "", 0, 120, "60000/1001"},
                      Case{"WeListenAES128WithStreamID", true, 16, "input-1", 0, 120, "30000/1001"},
                      Case{"WeListenAES256ThroughALossyLink", true, 32, "", 0.05, 1000, "30000/1001"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(SRTReceiverInteropRefusal, AWrongPassphraseOnEitherSide) {
    const auto peer = test::PeerProcess::find("srt-live-transmit");
    REQUIRE_PROGRAM(peer, "srt-tools");
    test::TemporaryFolder work;
    const std::string ours = "our own passphrase 45";
    {
        SCOPED_TRACE("we call");
        test::LogCapture logs;
        const int port = test::freeUDPPort();
        test::PeerProcess process({*peer, "-a:no", "-q", "file://con",
                                   fmt::format("srt://127.0.0.1:{}?mode=listener&passphrase=the sender's own&pbkeylen=16", port)},
                                  work.path() / "out1", work.path() / "err1");
        ASSERT_TRUE(test::waitFor([&] { return test::udpPortBound(port); }, 10'000));
        SRTReceiver receiver(SRTReceiverMode::caller("127.0.0.1", port), 120, ours, "", 16);
        receiver.start();
        ASSERT_TRUE(test::waitFor([&] { return receiver.state().kind == Kind::failed; }, 10'000));
        const std::string text = receiver.state().text;
        EXPECT_TRUE(text == "Server rejected the stream: the passphrase doesn't match the receiver's." ||
                    text == "Server rejected the stream: the sender didn't accept the encryption (the passphrase "
                            "doesn't match, or it has none).")
            << text;
        receiver.shutdown();
        for (const std::string& line : logs.messages()) EXPECT_EQ(line.find(ours), std::string::npos) << line;
    }
    {
        SCOPED_TRACE("it calls");
        test::LogCapture logs;
        const int port = test::freeUDPPort();
        SRTReceiver receiver(SRTReceiverMode::listener(port), 120, ours, "", 16);
        receiver.start();
        ASSERT_TRUE(test::waitFor([&] { return receiver.state().kind == Kind::waiting; }));
        test::PeerProcess process({*peer, "-a:no", "-q", "file://con",
                                   fmt::format("srt://127.0.0.1:{}?mode=caller&passphrase=the sender's own&pbkeylen=16", port)},
                                  work.path() / "out2", work.path() / "err2");
        ASSERT_TRUE(test::waitFor([&] {
            for (const std::string& line : logs.messages())
                if (line.starts_with("SRT input: refused a caller (")) return true;
            return false;
        }, 10'000));
        EXPECT_EQ(receiver.state(), SRTReceiverState::waiting(port)) << "a refused caller changes nothing";
        receiver.shutdown();
        for (const std::string& line : logs.messages()) EXPECT_EQ(line.find(ours), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace velmorant
