#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/EnginePresence.h"
#include "media/MediaPlayer.h"

namespace velmorant {
namespace {

// The model's actions that hand one request or notice on to the engines: each reaches them
// once, as asked, and without engines each is a silent no-op.
TEST(EngineNoticeActions, EachReachesTheEnginesOnceAndNothingHappensWithoutThem) {
    const Uuid extra = Uuid::random();
    struct Row {
        std::string call;
        std::function<void(AppState&)> act;
    };
    const std::vector<Row> table{
        {"stopCapture()", [](AppState& s) { s.confirmStopCapture(); }},
        {"restartMonitor()", [](AppState& s) { s.restartMonitor(); }},
        {"testWriteSpeed()", [](AppState& s) { s.testWriteSpeed(); }},
        {"runDeferredStartup()", [](AppState& s) { s.runDeferredStartup(); }},
        {"toggleOverlay(3)", [](AppState& s) { s.toggleOverlay(3); }},
        {"audioMixerChanged()", [](AppState& s) { s.audioMixerChanged(); }},
        {"ndiOutputChanged()", [](AppState& s) { s.ndiOutputChanged(); }},
        {"hardwareOutputChanged()", [](AppState& s) { s.hardwareOutputChanged(); }},
        {"outputWindowChanged(false)", [](AppState& s) { s.outputWindowChanged(); }},
        {"refreshHardwareOutputDevices()", [](AppState& s) { s.refreshHardwareOutputDevices(); }},
        {"switcherSetManualPosition(0.25)", [](AppState& s) { s.switcherSetManualPosition(0.25); }},
        {"streamConfigurationChanged()", [](AppState& s) { s.streamConfigurationChanged(); }},
        {"startExtraStream(" + extra.toString() + ")", [extra](AppState& s) { s.startExtraStream(extra); }},
        {"stopExtraStream(" + extra.toString() + ")", [extra](AppState& s) { s.stopExtraStream(extra); }},
    };
    for (const Row& row : table) {
        auto state = test::makeState();
        auto fake = std::make_shared<FakeServices>();
        state->services.forceSet(fake);
        row.act(*state);
        EXPECT_EQ(fake->calls(), std::vector<std::string>{row.call});

        // Without engines: nothing to reach, and nothing else changes on the way.
        auto alone = test::makeState();
        int alerts = 0;
        const Connection watch = alone->alertsModel.alerts.connect([&](const auto&) { ++alerts; });
        row.act(*alone);
        EXPECT_EQ(alerts, 0) << row.call;
    }
}

TEST(EngineNoticeActions, ProgramPlayerActionsReachTheProgramPlayerOnly) {
    auto state = test::makeState();
    auto fake = std::make_shared<FakeServices>();
    state->services.forceSet(fake);
    // Without a Program player (no media engine) nothing is asked, and nothing fails.
    state->programMediaPrevious();
    state->programMediaNext();
    state->setProgramMediaMuted(true);
    EXPECT_TRUE(fake->calls().empty());

    const auto player = MediaPlayer::create(nullptr, "Media", false, {});
    const auto preview = MediaPlayer::create(nullptr, "Preview", true, {});
    fake->player = player.get();
    fake->preview = preview.get();
    state->setProgramMediaMuted(true);
    state->setProgramMediaVolume(0.25f);
    player->drain();
    preview->drain();
    EXPECT_TRUE(player->status().isMuted);
    EXPECT_EQ(player->status().volume, 0.25f);
    EXPECT_FALSE(preview->status().isMuted);
    EXPECT_NE(preview->status().volume, 0.25f);

    auto alone = test::makeState();
    alone->programMediaNext();
    alone->setProgramMediaVolume(0.5f);
    player->shutdown();
    preview->shutdown();
}

TEST(EngineQueries, EnginesAndTheSharedSecretStoreFollowTheAssignedServices) {
    auto state = test::makeState();
    EXPECT_FALSE(state->hasEngines());
    EXPECT_EQ(state->sharedCredentialStore(), nullptr);

    auto fake = std::make_shared<FakeServices>();
    fake->credentials.store("secret", "account");
    state->services.forceSet(fake);
    EXPECT_TRUE(state->hasEngines());
    std::shared_ptr<CredentialStore> store = state->sharedCredentialStore();
    ASSERT_EQ(store.get(), &fake->credentialStore());

    // Held for a read off the main thread, the store outlives the model's engines.
    const std::weak_ptr<FakeServices> engines = fake;
    fake.reset();
    state->services.forceSet(nullptr);
    EXPECT_FALSE(state->hasEngines());
    EXPECT_FALSE(engines.expired());
    EXPECT_EQ(store->secret("account").secret(), "secret");
    store.reset();
    EXPECT_TRUE(engines.expired());
}

// What a view whose reads come with the engines listens to: every assignment, the arrival and
// the removal, and the presence read at that moment; nothing once its connection has ended.
TEST(EngineQueries, APresenceListenerHearsEachAssignmentUntilItsConnectionEnds) {
    auto state = test::makeState();
    EnginePresence& presence = *state;
    std::vector<bool> heard;
    Connection connection = presence.connectEnginesChanged([&] { heard.push_back(presence.hasEngines()); });
    state->services.forceSet(std::make_shared<FakeServices>());
    state->services.forceSet(nullptr);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    connection.disconnect();
    state->services.forceSet(std::make_shared<FakeServices>());
    EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
}  // namespace velmorant
