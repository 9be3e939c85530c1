// The operator's connection test of a custom RTMP preset, from the model through the
// coordinator and the real RTMP service to nginx on 127.0.0.1, and again once nginx is gone.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "CoordinatorFixture.h"
#include "app/AppState.h"
#include "settings/AppSettings.h"
#include "support/StreamingPeers.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

constexpr const char* streamKey = "test-secret-9c2e";

class StreamConnectionTestEndToEndTest : public test::CoordinatorFixture {};

TEST_F(StreamConnectionTestEndToEndTest, ConnectsToNginxAndReportsTheFailureOnceItIsGone) {
    REQUIRE_PEER(test::NginxRTMPServer::missing());
    auto server = std::make_unique<test::NginxRTMPServer>(folder.path() / "nginx", std::nullopt);
    ASSERT_TRUE(server->running()) << server->errorLog();
    build();
    state->services.forceSet(coordinator);
    StreamPreset preset;
    preset.name = "Local";
    preset.destination = StreamDestinationKind::customRTMP;
    preset.serverURL = fmt::format("rtmp://127.0.0.1:{}/live", server->rtmpPort());
    preset.credentialID = "local";
    state->savePreset(preset);
    state->settings().selectedStreamPresetID.set(preset.id);
    test::LogCapture log;
    state->setStreamKey(std::string("  ") + streamKey + "\n", preset);

    auto testOnce = [&] {
        state->testStreamConnection();
        EXPECT_TRUE(state->streamsModel.isTestingStream());
        EXPECT_TRUE(drainUntil([&] { return !state->streamsModel.isTestingStream(); }, 20));
        return state->streamsModel.streamTestResult();
    };
    EXPECT_EQ(testOnce(), "Connected and authorized.");

    server.reset();
    const std::optional<std::string> failure = testOnce();
    ASSERT_TRUE(failure);
    EXPECT_NE(*failure, "Connected and authorized.");
    EXPECT_TRUE(failure->starts_with("Connection error: ")) << *failure;

    for (const std::string& message : log.messages()) EXPECT_EQ(message.find(streamKey), std::string::npos) << message;
    for (const OperatorAlert& alert : state->alertsModel.alerts()) {
        EXPECT_EQ(alert.title.find(streamKey), std::string::npos);
        EXPECT_EQ(alert.detail.find(streamKey), std::string::npos);
    }
}

}  // namespace
}  // namespace velmorant
