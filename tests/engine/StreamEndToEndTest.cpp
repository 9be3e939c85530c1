// Go Live from the coordinator with the real RTMP service against nginx on 127.0.0.1.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "CoordinatorFixture.h"
#include "app/AppState.h"
#include "streaming/StreamingService.h"
#include "support/StreamingPeers.h"

namespace velmorant {
namespace {

constexpr const char* streamKey = "e2e-secret-5b1d";

class StreamEndToEndTest : public test::CoordinatorFixture {};

TEST_F(StreamEndToEndTest, GoesLiveOnNginxAndEndsTheStream) {
    REQUIRE_PEER(test::NginxRTMPServer::missing());
    test::NginxRTMPServer server(folder.path() / "nginx", std::nullopt);
    ASSERT_TRUE(server.running()) << server.errorLog();
    build();
    StreamPreset preset;
    preset.name = "Local";
    preset.destination = StreamDestinationKind::customRTMP;
    preset.serverURL = fmt::format("rtmp://127.0.0.1:{}/live", server.rtmpPort());
    preset.credentialID = "local";
    preset.width = 320;
    preset.height = 180;
    preset.frameRate = FrameRate{1001, 30000};
    preset.videoBitrate = 500'000;
    preset.hardwareEncoding = false;
    credentials->store(streamKey, preset.credentialID);
    state->streamPresets.set({preset});
    state->settings().selectedStreamPresetID.set(preset.id);
    coordinator->streamConfigurationChanged();

    test::LogCapture log;
    coordinator->goLiveOnStream(preset, streamKey, false);
    EXPECT_TRUE(drainUntil([&] {
        coordinator->publishStatus();
        return state->stream().state.kind == StreamState::Kind::live;
    }, 15)) << state->stream().state.label();
    EXPECT_TRUE(log.contains("GO LIVE: Custom RTMP 180p29.97 0.5 Mbps (network)"));

    coordinator->endStream();
    EXPECT_TRUE(log.contains("END STREAM"));
    EXPECT_EQ(state->stream().state, StreamState::offline());
    for (const std::string& message : log.messages()) EXPECT_EQ(message.find(streamKey), std::string::npos) << message;
    for (const OperatorAlert& alert : state->alertsModel.alerts()) {
        EXPECT_EQ(alert.title.find(streamKey), std::string::npos);
        EXPECT_EQ(alert.detail.find(streamKey), std::string::npos);
    }
}

}  // namespace
}  // namespace velmorant
