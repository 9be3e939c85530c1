/*
 * Exercises the application model through its observable properties: a test connects a counter,
 * assigns a value and compares the number of calls. Two ways of assigning are held apart, since
 * set stays silent when the value is equal to the held one, while forceSet announces the
 * assignment regardless. The later tests follow a change outwards, from a property to the
 * services, the asset cache, the stored defaults and the engine mirror. A listener counts only
 * while its connection object lives, so the connections are kept in named locals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AppTestSupport.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

TEST(AppState, EngineMirrorsNotifyOnlyForChangedRecords) {
    auto state = test::makeState();
    int heard = 0;
    auto engineListener = state->engine.connect([&](const EngineStatus&) { ++heard; });
    // A copy of the held status, so writing it back unchanged is an equal assignment and must wake
    // nobody.
    EngineStatus status = state->engine();
    state->engine.set(status);
    EXPECT_EQ(heard, 0);
    status.deviceName = "Camera 1";
    state->engine.set(status);
    state->engine.set(status);
    EXPECT_EQ(heard, 1);
}

// The same services pointer assigned twice is still heard twice, because forceSet makes no
// comparison with the value already held.
TEST(AppState, ServicesAndMediaDocumentAnnounceEveryAssignment) {
    auto state = test::makeState();
    EXPECT_EQ(state->services(), nullptr);
    int servicesHeard = 0, documentHeard = 0, alertsHeard = 0;
    auto servicesListener = state->services.connect([&](const auto&) { ++servicesHeard; });
    auto documentListener = state->mediaModel.mediaDocument.connect([&](const MediaDocument&) { ++documentHeard; });
    auto alertsListener = state->alertsModel.alerts.connect([&](const auto&) { ++alertsHeard; });

    auto services = std::make_shared<FakeServices>();
    state->services.forceSet(services);
    state->services.forceSet(services);
    EXPECT_EQ(servicesHeard, 2);
    state->mediaModel.mediaDocument.forceSet(MediaDocument{});
    state->mediaModel.mediaDocument.forceSet(MediaDocument{});
    EXPECT_EQ(documentHeard, 2);
    // Appending is an in-place change: heard each time, even when the second copy is then
    // normalised away (and that write-back is heard once more).
    const auto alert = OperatorAlert::make(OperatorAlert::Severity::info, "A", "B");
    // The first append is heard once and the second twice, for the append and for the write-back
    // that drops the duplicate: 1 + 2 = 3 calls with one alert left.
    state->alertsModel.append(alert);
    state->alertsModel.append(alert);
    EXPECT_EQ(alertsHeard, 3);
    EXPECT_EQ(state->alertsModel.alerts().size(), 1u);
}

TEST(DelayEditsModel, MutingReachesTheServicesOnlyWhenItChangesAndServicesExist) {
    ModelProperty<std::shared_ptr<AppServices>> services;
    DelayEditsModel edits(services);
    edits.programMuted.set(true);  // no services yet: nothing to tell
    auto fake = std::make_shared<FakeServices>();
    services.forceSet(fake);
    // The property is already true, so this is no change, and the arrival of services does not
    // replay the earlier mute either. The call list therefore stays empty until the first real
    // change below.
    edits.programMuted.set(true);
    EXPECT_TRUE(fake->calls().empty());
    edits.programMuted.set(false);
    edits.programMuted.set(false);
    edits.programMuted.set(true);
    EXPECT_EQ(fake->calls(), (std::vector<std::string>{"setProgramMuted(false)", "setProgramMuted(true)"}));
}

TEST(MediaModel, NewDocumentEmptiesTheCacheAndRefreshesMediaInputsOnly) {
    AppSettings settings(std::make_shared<InMemoryDefaultsStore>(), test::testRun());
    int refreshed = 0;
    MediaModel media(settings, [&] { ++refreshed; });
    MediaAsset asset;
    asset.name = "Opener";

    media.mediaDocument.forceSet(MediaDocument{{asset}});
    EXPECT_EQ(media.assetsByID().at(asset.id), asset);
    EXPECT_TRUE(media.hasAssetCache());
    SwitcherInputSetting camera;
    camera.id = Uuid::random();
    // The name contains "media:1", but the manufacturer is not the mock one, so this input must
    // not be taken for a media input. The refresh count stays 0 for it.
    camera.deviceID = {CaptureManufacturer::ndi, "Studio A (media:1)"};
    settings.switcherInputs.set({camera});
    // The lookup through assetsByID above filled the cache. A new document must empty it, or
    // lookups would go on returning assets of the old one.
    media.mediaDocument.forceSet(MediaDocument{});
    EXPECT_FALSE(media.hasAssetCache());
    EXPECT_EQ(refreshed, 0);

    SwitcherInputSetting player = camera;
    // A media input is known by both parts: the mock manufacturer and an identifier made of
    // "media:" and the asset's id.
    player.deviceID = {CaptureManufacturer::mock, "media:" + asset.id.toString()};
    settings.switcherInputs.set({camera, player});
    media.mediaDocument.forceSet(MediaDocument{{asset}});
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(media.assetsByID().size(), 1u);
}

TEST(AppState, BufferLengthMustBeAPositiveNumberOfSeconds) {
    auto store = std::make_shared<test::RecordingDefaultsStore>();
    auto state = test::makeState(store);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (double refused : {nan, inf, -inf, 0.0, -5.0}) {
        // Made anew in each pass, so the single expected warning belongs to this refused value and
        // not to an earlier one.
        test::LogCapture log;
        store->writes.clear();
        state->setBufferDuration(refused);
        // A refused value leaves 1800 in the setting and in the engine mirror, and nothing is
        // written to the store.
        EXPECT_EQ(state->settings().bufferDurationSeconds(), 1800) << refused;
        EXPECT_EQ(state->engine().bufferConfiguredSeconds, 1800) << refused;
        EXPECT_TRUE(store->writes.empty()) << refused;
        ASSERT_EQ(log.entries().size(), 1u) << refused;
        EXPECT_EQ(log.entries()[0].level, LogLevel::warning);
    }
    state->services.forceSet(std::make_shared<FakeServices>());
    // Half a second is accepted, so the limit is being above zero, not reaching a whole second.
    // Setting, mirror and store must then agree on 0.5.
    state->setBufferDuration(0.5);
    EXPECT_EQ(state->settings().bufferDurationSeconds(), 0.5);
    EXPECT_EQ(state->engine().bufferConfiguredSeconds, 0.5);
    EXPECT_EQ(*store->object("bufferDurationSeconds"), nlohmann::json(0.5));
}

}  // namespace
}  // namespace velmorant
