// Go Live from the coordinator with the real services on 127.0.0.1: RTMP to nginx, which
// ffprobe reads the stream back from, an extra SRT destination received by srt-live-transmit,
// and nginx killed and started again under the stream. Program carries the input monitor's test
// pattern at 29.97.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "CoordinatorFixture.h"
#include "app/AppState.h"
#include "capture/MockCaptureDevice.h"
#include "capture/MockCaptureProvider.h"
#include "settings/AppSettings.h"
#include "streaming/StreamingService.h"
#include "support/StreamingPeers.h"
#include "support/UDPRelay.h"
#include "recordingservice/RecordingService.h"
#include "streamservice/StreamsService.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;
using Kind = StreamState::Kind;

constexpr const char* endToEndStreamKey = "e2e-secret-5b1d";
const FrameRate rate{1001, 30000};

std::optional<std::string> missingProgram(const char* name, const char* package) {
    if (test::PeerProcess::find(name)) return std::nullopt;
    return fmt::format("{} is missing ({})", name, package);
}

/// The value of `key` in ffprobe's "key=value" lines; empty when it is not there.
std::string probedValue(const std::string& probed, const std::string& key) {
    const size_t at = probed.find(key + "=");
    if (at == std::string::npos) return {};
    const size_t begin = at + key.size() + 1;
    return probed.substr(begin, probed.find('\n', begin) - begin);
}

/// "30000/1001" as a number; 0 when it is not a fraction.
double fraction(const std::string& text) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return 0;
    const double denominator = std::atof(text.c_str() + slash + 1);
    return denominator > 0 ? std::atof(text.substr(0, slash).c_str()) / denominator : 0;
}

/// True when `bytes` hold at least `packets` transport-stream packets in a row from the start.
bool transportStream(const SRT::Bytes& bytes, size_t packets) {
    if (bytes.size() < packets * 188) return false;
    for (size_t i = 0; i < packets; ++i)
        if (bytes[i * 188] != 0x47) return false;
    return true;
}

class StreamEndToEndTest : public test::CoordinatorFixture {
protected:
    StreamEndToEndTest() {
        CaptureConfiguration configuration = state->settings().captureConfiguration();
        configuration.format.width = 640;
        configuration.format.height = 360;
        configuration.format.frameRate = rate;
        configuration.format.scanMode = ScanMode::progressive;
        state->settings().captureConfiguration.set(configuration);
        state->settings().selectedDeviceID.set(state->mockProvider->patternDevice()->info().id);
        state->settings().monitorInputsWhenIdle.set(true);
        state->syncEngineInputFromSettings();
    }

    /// The coordinator with the input monitor showing the pattern on Program, and the main
    /// preset (to nginx on `rtmpPort`, its key stored) and any `extras` installed.
    void buildShowing(int rtmpPort, std::vector<StreamPreset> extras = {}) {
        build();
        coordinator->restartMonitor();
        ASSERT_TRUE(drainUntil([&] { return coordinator->recording().idleSessionRunning(); }));
        main.name = "Local";
        main.destination = StreamDestinationKind::customRTMP;
        main.serverURL = fmt::format("rtmp://127.0.0.1:{}/live", rtmpPort);
        main.credentialID = "local";
        main.width = 320;
        main.height = 180;
        main.frameRate = rate;
        main.videoBitrate = 500'000;
        main.hardwareEncoding = false;
        credentials->store(endToEndStreamKey, main.credentialID);
        std::vector<StreamPreset> presets{main};
        std::vector<Uuid> extraIDs;
        for (const StreamPreset& extra : extras) {
            presets.push_back(extra);
            extraIDs.push_back(extra.id);
        }
        state->streamPresets.set(presets);
        state->settings().selectedStreamPresetID.set(main.id);
        state->settings().alsoStreamToPresetIDs.set(extraIDs);
        coordinator->streamConfigurationChanged();
    }

    /// Runs status ticks until the main stream shows `kind` in the model.
    bool mainReaches(Kind kind, double seconds = 15) {
        return drainUntil(
            [&] {
                coordinator->publishStatus();
                return state->stream().state.kind == kind;
            },
            seconds);
    }

    void expectNoKeyIn(const test::LogCapture& log) {
        for (const std::string& message : log.messages())
            EXPECT_EQ(message.find(endToEndStreamKey), std::string::npos) << message;
        for (const OperatorAlert& alert : state->alertsModel.alerts()) {
            EXPECT_EQ(alert.title.find(endToEndStreamKey), std::string::npos);
            EXPECT_EQ(alert.detail.find(endToEndStreamKey), std::string::npos);
        }
    }

    /// The alert and stream lines of the log, to show when a count is wrong.
    static std::string streamLines(const test::LogCapture& log) {
        std::string lines;
        for (const std::string& message : log.messages())
            if (message.find("Alert: ") == 0 || message.find("Stream") != std::string::npos) lines += message + "\n";
        return lines;
    }

    static size_t alertsLogged(const test::LogCapture& log, const std::string& title) {
        const std::vector<std::string> messages = log.messages();
        return size_t(std::count_if(messages.begin(), messages.end(), [&](const std::string& message) {
            return message == "Alert: " + title || message.rfind("Alert: " + title + " \u2014 ", 0) == 0;
        }));
    }

    StreamPreset main;
};

TEST_F(StreamEndToEndTest, GoesLiveOnNginxAndEndsTheStream) {
    REQUIRE_PEER(test::NginxRTMPServer::missing());
    REQUIRE_PEER(missingProgram("ffprobe", "ffmpeg"));
    test::NginxRTMPServer server(folder.path() / "nginx", std::nullopt);
    ASSERT_TRUE(server.running()) << server.errorLog();
    buildShowing(server.rtmpPort());

    test::LogCapture log;
    coordinator->goLiveOnStream(main, endToEndStreamKey, false);
    EXPECT_TRUE(mainReaches(Kind::live)) << state->stream().state.label();
    EXPECT_TRUE(log.contains("GO LIVE: Custom RTMP 180p29.97 0.5 Mbps (network)"));

    // What nginx hands a viewer is the preset's picture at Program's rate.
    const std::string probed = test::probe({"-show_entries", "stream=codec_name,width,height,r_frame_rate", "-of",
                                            "default=noprint_wrappers=1",
                                            fmt::format("rtmp://127.0.0.1:{}/live/{}", server.rtmpPort(), endToEndStreamKey)},
                                           folder.path());
    const size_t video = probed.find("codec_name=h264\n");
    ASSERT_NE(video, std::string::npos) << probed;
    EXPECT_EQ(probedValue(probed.substr(video), "width"), "320") << probed;
    EXPECT_EQ(probedValue(probed.substr(video), "height"), "180") << probed;
    EXPECT_NEAR(fraction(probedValue(probed.substr(video), "r_frame_rate")), 29.97, 0.01) << probed;
    EXPECT_NE(probed.find("codec_name=aac"), std::string::npos) << probed;

    coordinator->endStream();
    EXPECT_TRUE(log.contains("END STREAM"));
    EXPECT_EQ(state->stream().state, StreamState::offline());
    EXPECT_EQ(coordinator->streams().mainService(), nullptr);
    expectNoKeyIn(log);
}

TEST_F(StreamEndToEndTest, AnExtraSRTDestinationRunsBesideAMainStreamThatNginxDropsAndTakesBack) {
    REQUIRE_PEER(test::NginxRTMPServer::missing());
    REQUIRE_PEER(missingProgram("srt-live-transmit", "srt-tools"));
    auto server = std::make_unique<test::NginxRTMPServer>(folder.path() / "nginx", std::nullopt);
    ASSERT_TRUE(server->running()) << server->errorLog();
    const int rtmpPort = server->rtmpPort();

    const int srtPort = test::freeUDPPort();
    const fs::path received = folder.path() / "received.ts";
    test::PeerProcess receiver({*test::PeerProcess::find("srt-live-transmit"), "-a:no", "-q",
                                fmt::format("srt://127.0.0.1:{}?mode=listener&latency=120", srtPort), "file://con"},
                               received, folder.path() / "receiver.err");
    ASSERT_TRUE(receiver.started());
    StreamPreset relay;
    relay.name = "Relay";
    relay.destination = StreamDestinationKind::srt;
    relay.serverURL = fmt::format("srt://127.0.0.1:{}", srtPort);
    relay.srtLatencyMs = 120;
    relay.width = 320;
    relay.height = 180;
    relay.frameRate = rate;
    relay.videoBitrate = 500'000;
    relay.hardwareEncoding = false;
    buildShowing(rtmpPort, {relay});

    test::LogCapture log;
    coordinator->goLiveOnStream(main, endToEndStreamKey, false);
    EXPECT_TRUE(log.contains("Also streaming to Relay (SRT)"));
    ASSERT_TRUE(mainReaches(Kind::live)) << state->stream().state.label();
    const auto relayState = [&] { return coordinator->streams().extraServices().at(relay.id)->state().kind; };
    ASSERT_TRUE(drainUntil([&] { return relayState() == Kind::live; }, 15));
    // srt-live-transmit writes what it receives: a transport stream.
    EXPECT_TRUE(drainUntil([&] { return transportStream(test::readFile(received), 100); }, 15))
        << test::readFile(received).size() << " bytes; " << test::readText(folder.path() / "receiver.err");

    // nginx goes away: one warning for the whole outage, however many attempts it takes.
    server.reset();
    ASSERT_TRUE(drainUntil(
        [&] {
            coordinator->publishStatus();
            return state->stream().state.kind == Kind::reconnecting && state->stream().state.attempt >= 2;
        },
        15))
        << state->stream().state.label();
    EXPECT_EQ(alertsLogged(log, "Stream connection lost"), 1u) << streamLines(log);
    server = std::make_unique<test::NginxRTMPServer>(folder.path() / "nginx-again", std::nullopt, rtmpPort);
    ASSERT_TRUE(server->running()) << server->errorLog();
    EXPECT_TRUE(mainReaches(Kind::live, 20)) << state->stream().state.label();
    // The alert is raised on the main thread after the state it follows: wait for it.
    EXPECT_TRUE(drainUntil([&] { return alertsLogged(log, "Stream reconnected") >= 1; }, 10)) << streamLines(log);
    EXPECT_EQ(alertsLogged(log, "Stream reconnected"), 1u) << streamLines(log);
    EXPECT_EQ(alertsLogged(log, "Stream connection lost"), 1u) << streamLines(log);
    // The other destination was not affected.
    EXPECT_EQ(relayState(), Kind::live);
    EXPECT_EQ(alertsLogged(log, "Relay lost its connection"), 0u);

    coordinator->endStream();
    EXPECT_TRUE(log.contains("Stopped streaming to Relay"));
    EXPECT_TRUE(log.contains("END STREAM"));
    EXPECT_EQ(coordinator->streams().mainService(), nullptr);
    EXPECT_TRUE(coordinator->streams().extraServices().empty());
    expectNoKeyIn(log);
}

}  // namespace
}  // namespace velmorant
