// An SRT input end to end on 127.0.0.1: srt-live-transmit sends a 1080p29.97 H.264 (with
// B-frames) and AAC transport stream made by the ffmpeg command line to the capture device,
// calling it or called by it, unencrypted and with AES-256 and a stream ID. Pictures arrive at
// 1920×1080 with rising stream times at timescale 30000; sound as 48 kHz stereo 32-bit packets
// with rising times.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include <poll.h>
#include <unistd.h>

#include <fmt/format.h>

#include "ingest/SRTCaptureDevice.h"
#include "PeerProcess.h"
#include "RecordingDelegate.h"
#include "support/TestSupport.h"
#include "support/UDPRelay.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using SRT::Bytes;

#define REQUIRE_PROGRAM(program, package)                                                       \
    if (!(program)) {                                                                           \
        if (std::getenv("CI")) FAIL() << "a peer program is missing (package " package ")";    \
        GTEST_SKIP() << "a peer program is missing (package " package "); scripts/setup installs it"; \
    }


struct Case {
    const char* name;
    bool deviceListens;
    int keyLength;
    const char* streamID;
};

class SRTInputEndToEnd : public ::testing::TestWithParam<Case> {};

TEST_P(SRTInputEndToEnd, PicturesAndSoundArriveWithRisingTimes) {
    const Case c = GetParam();
    const auto peer = test::PeerProcess::find("srt-live-transmit");
    REQUIRE_PROGRAM(peer, "srt-tools");
    const auto ffmpeg = test::PeerProcess::find("ffmpeg");
    REQUIRE_PROGRAM(ffmpeg, "ffmpeg");
    test::TemporaryFolder work;
    const fs::path ts = work.path() / "in.ts";
    {
        test::PeerProcess make({*ffmpeg, "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                "testsrc2=size=1920x1080:rate=30000/1001", "-f", "lavfi", "-i",
                                "sine=frequency=440:sample_rate=48000", "-t", "2", "-c:v", "libx264", "-preset",
                                "ultrafast", "-bf", "2", "-g", "30", "-c:a", "aac", "-b:a", "96k", "-f", "mpegts",
                                ts.string()},
                               work.path() / "ffmpeg.out", work.path() / "ffmpeg.err");
        make.closeInput();
        ASSERT_EQ(make.waitForExit(60s), 0);
    }
    const Bytes stream = test::readFile(ts);
    ASSERT_FALSE(stream.empty());

    const std::string passphrase = "end to end passphrase 45";
    const int port = test::freeUDPPort();
    const auto mode = c.deviceListens ? SRTReceiverMode::listener(port) : SRTReceiverMode::caller("127.0.0.1", port);
    auto device = SRTCaptureDevice::make({Uuid::random(), "Field", mode, 200, c.streamID},
                                         [&]() -> std::optional<std::string> { return c.keyLength ? passphrase : ""; },
                                         {&HostClock::system(), SRTSocketProvider::system(), 2});
    auto delegate = std::make_shared<test::RecordingDelegate>();
    device->setDelegate(delegate);

    std::string url = fmt::format("srt://127.0.0.1:{}?mode={}&latency=200", port, c.deviceListens ? "caller" : "listener");
    if (c.keyLength) url += fmt::format("&passphrase={}&pbkeylen={}", passphrase, c.keyLength);
    if (*c.streamID) url += std::string("&streamid=") + c.streamID;
    std::unique_ptr<test::PeerProcess> sender;
    if (c.deviceListens) {
        device->start({});
        ASSERT_TRUE(test::waitFor([&] { return delegate->read([&] { return !delegate->warnings.empty(); }); }));
        sender = std::make_unique<test::PeerProcess>(std::vector<std::string>{*peer, "-a:no", "-q", "file://con", url},
                                                     work.path() / "peer.out", work.path() / "peer.err");
    } else {
        sender = std::make_unique<test::PeerProcess>(std::vector<std::string>{*peer, "-a:no", "-q", "file://con", url},
                                                     work.path() / "peer.out", work.path() / "peer.err");
        ASSERT_TRUE(test::waitFor([&] { return test::udpPortBound(port); }, 10'000));
        device->start({});
    }
    ASSERT_TRUE(test::waitFor([&] {
        const auto s = device->statistics();
        return s && s->peer.has_value();
    }, 10'000));
    std::this_thread::sleep_for(100ms);
    constexpr size_t piece = 188 * 7 * 8;
    for (size_t offset = 0; offset < stream.size(); offset += piece) {
        test::writeAll(sender->inputFD(), Bytes(stream.begin() + ptrdiff_t(offset),
                                          stream.begin() + ptrdiff_t(std::min(stream.size(), offset + piece))));
        std::this_thread::sleep_for(2ms);
    }
    const bool enough = test::waitFor([&] { return delegate->read([&] { return delegate->frames.size() >= 50; }); }, 20'000);
    device->stop();
    sender.reset();

    const auto frames = delegate->read([&] { return delegate->frames; });
    const auto audio = delegate->read([&] { return delegate->audio; });
    ASSERT_TRUE(enough) << frames.size() << " pictures";
    // The first picture carries the provisional 30 fps (one time known); the rest 29.97.
    EXPECT_EQ(frames[0].streamTime.value, 0);
    for (size_t k = 1; k < frames.size(); ++k) {
        EXPECT_EQ(frames[k].pixelBuffer->width(), 1920);
        EXPECT_EQ(frames[k].streamTime.timescale, 30000);
        EXPECT_EQ(frames[k].streamTime.value - frames[k - 1].streamTime.convertScale(30000).value, 1001) << k;
    }
    EXPECT_EQ(frames.back().format.frameRate, FrameRate(1001, 30000));
    ASSERT_GE(audio.size(), 4u);
    // Sound from the first picture on: none of it is lost while that picture is decoded.
    EXPECT_LE(audio[0].streamTime.seconds(), frames[0].streamTime.seconds() + 1024.0 / 48'000)
        << "first sound at " << audio[0].streamTime.seconds() << " s";
    for (size_t k = 0; k < audio.size(); ++k) {
        EXPECT_EQ(audio[k].format, (AudioFormat{48000, 2, 32}));
        EXPECT_EQ(audio[k].streamTime.timescale, 48000);
        if (k > 0) EXPECT_EQ(audio[k].streamTime.value, audio[k - 1].streamTime.value + audio[k - 1].frameCount) << k;
    }
}

TEST(SRTInputRefusal, ACallerWithTheWrongPassphraseIsTurnedAwayAndTheWarningSaysWhy) {
    const auto peer = test::PeerProcess::find("srt-live-transmit");
    REQUIRE_PROGRAM(peer, "srt-tools");
    test::TemporaryFolder work;
    const int port = test::freeUDPPort();
    auto device = SRTCaptureDevice::make({Uuid::random(), "Field", SRTReceiverMode::listener(port), 200, ""},
                                         [] { return std::optional<std::string>("the passphrase of this input"); },
                                         {&HostClock::system(), SRTSocketProvider::system(), 1});
    auto delegate = std::make_shared<test::RecordingDelegate>();
    device->setDelegate(delegate);
    device->start({});
    ASSERT_TRUE(test::waitFor([&] { return delegate->read([&] { return !delegate->warnings.empty(); }); }));
    const std::string url =
        fmt::format("srt://127.0.0.1:{}?mode=caller&latency=200&passphrase=another passphrase here", port);
    test::PeerProcess sender({*peer, "-a:no", "-q", "file://con", url}, work.path() / "peer.out", work.path() / "peer.err");
    const std::string expected = fmt::format(
        "Field turned away a sender that called srt://<this computer>:{} (The passphrase doesn't match the caller's); "
        "it is still waiting for its sender.",
        port);
    EXPECT_TRUE(test::waitFor([&] { return delegate->read([&] { return delegate->warnings.back() == expected; }); }, 10'000))
        << delegate->read([&] { return delegate->warnings.back(); });
    EXPECT_FALSE(device->signalStatus().isLocked());
    device->stop();
}

INSTANTIATE_TEST_SUITE_P(SRTLiveTransmit, SRTInputEndToEnd,
                         ::testing::Values(Case{"ItCallsUnencrypted", true, 0, ""},
                                           Case{"WeCallAES256WithStreamID", false, 32, "#!::r=live/field"}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmorant
