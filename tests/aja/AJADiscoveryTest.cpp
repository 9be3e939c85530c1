// The discovery hub over a simulated driver: the inputs a card yields, arrivals for late
// subscribers, unplugging, scans only while someone listens, and process exit.
#include <gtest/gtest.h>

#include <set>

#include "AJATestSupport.h"
#include "devices/aja/AJADiscoveryHub.h"
#include "support/ConnectionContract.h"

using namespace velmorant;
using namespace velmorant::aja;
using velmorant::test::waitFor;

namespace {
struct Listener final : AJAHubSubscriber {
    mutable std::mutex mutex;
    std::vector<std::string> events;
    void hubArrived(const std::shared_ptr<AJACaptureDevice>& device) override {
        std::lock_guard lock(mutex);
        events.push_back("+" + device->info().persistentID);
    }
    void hubRemoved(const std::string& id) override {
        std::lock_guard lock(mutex);
        events.push_back("-" + id);
    }
    std::vector<std::string> read() const {
        std::lock_guard lock(mutex);
        return events;
    }
};

SimulatedCardSpec twoSDIOneHDMI() {
    SimulatedCardSpec spec;
    spec.serial = "00T100";
    spec.model = "Kona 5";
    spec.frameStores = 4;
    spec.audioSystems = 2;
    spec.maxAudioChannels = 16;
    spec.inputSources = {5, 6, 1};
    return spec;
}
}  // namespace

TEST(AJADiscovery, ACardYieldsOneInputPerUsableSource) {
    SimulatedAjaBackend backend;
    backend.addCard(twoSDIOneHDMI());
    auto found = AJADiscoveryHub::inputsOf(backend);
    ASSERT_EQ(found.size(), 3u);
    const auto& sdi1 = found.at("00T100-sdi1");
    EXPECT_EQ(sdi1.displayName, "Kona 5 · SDI 1");
    EXPECT_EQ(sdi1.busName, "PCIe");
    EXPECT_EQ(sdi1.maxAudioChannels, 16);
    EXPECT_TRUE(sdi1.tenBitCapable);
    EXPECT_EQ(found.at("00T100-sdi2").inputNumber, 2);
    EXPECT_EQ(found.at("00T100-hdmi1").displayName, "Kona 5 · HDMI 1");
    EXPECT_EQ(found.at("00T100-hdmi1").kind, 1);

    // Channels counted from 0 at or past the audio systems get no sound; inputs past the
    // frame stores none at all.
    SimulatedAjaBackend wide;
    SimulatedCardSpec spec = twoSDIOneHDMI();
    spec.inputSources = {5, 6, 7, 8, 9};
    wide.addCard(spec);
    auto inputs = AJADiscoveryHub::inputsOf(wide);
    EXPECT_EQ(inputs.size(), 4u);
    EXPECT_EQ(inputs.at("00T100-sdi2").maxAudioChannels, 16);
    EXPECT_EQ(inputs.at("00T100-sdi3").maxAudioChannels, 0);
    EXPECT_EQ(inputs.at("00T100-sdi4").maxAudioChannels, 0);

    // Cards that are not ready or cannot capture yield nothing.
    SimulatedAjaBackend none;
    SimulatedCardSpec notReady = twoSDIOneHDMI();
    notReady.ready = false;
    none.addCard(notReady);
    SimulatedCardSpec playback = twoSDIOneHDMI();
    playback.serial = "P1";
    playback.canCapture = false;
    none.addCard(playback);
    EXPECT_TRUE(AJADiscoveryHub::inputsOf(none).empty());
}

TEST(AJADiscovery, BusFollowsTheModelText) {
    struct Case {
        const char* model;
        const char* bus;
    };
    for (const Case c : {Case{"Io 4K Plus", "Thunderbolt"}, Case{"Kona T-TAP Pro", "Thunderbolt"},
                         Case{"Kona 5", "PCIe"}, Case{"Corvid 44", "PCIe"}, Case{"KonaIo", "PCIe"}}) {
        SimulatedAjaBackend backend;
        SimulatedCardSpec spec;
        spec.model = c.model;
        backend.addCard(spec);
        auto found = AJADiscoveryHub::inputsOf(backend);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.begin()->second.busName, c.bus) << c.model;
    }
    // A card without a serial is known by its name and index.
    SimulatedAjaBackend backend;
    SimulatedCardSpec spec;
    spec.serial = "";
    backend.addCard(spec);
    EXPECT_EQ(AJADiscoveryHub::inputsOf(backend).begin()->second.serial, "Kona 5-0");
}

TEST(AJADiscoveryHub, LateSubscribersHearOfKnownInputsAndUnplugRemovesEachOnce) {
    auto backend = std::make_shared<SimulatedAjaBackend>();
    auto card = backend->addCard(twoSDIOneHDMI());
    TestHostClock clock;
    AJADiscoveryHub hub(backend, clock);
    auto first = std::make_shared<Listener>();
    hub.subscribe(first);
    ASSERT_TRUE(waitFor([&] { return first->read().size() == 3; }));
    auto late = std::make_shared<Listener>();
    hub.subscribe(late);
    ASSERT_TRUE(waitFor([&] { return late->read().size() == 3; }));
    const auto heard = late->read();
    EXPECT_EQ(std::set<std::string>(heard.begin(), heard.end()),
              (std::set<std::string>{"+00T100-sdi1", "+00T100-sdi2", "+00T100-hdmi1"}));

    // A running input of the card is stopped when the card goes.
    auto devices = hub.devices();
    ASSERT_EQ(devices.size(), 3u);
    auto sdi1 = *std::find_if(devices.begin(), devices.end(),
                              [](const auto& d) { return d->info().persistentID == "00T100-sdi1"; });
    card->setInputFormat(5, 24);
    AJAError error;
    ASSERT_TRUE(sdi1->start(24, uint32_t(PixelFormat::uyvy422), true, 2, &error));
    backend->removeCard("00T100");
    clock.advance(2'100'000'000);
    ASSERT_TRUE(waitFor([&] { return first->read().size() == 6; }));
    EXPECT_FALSE(sdi1->isCapturing());
    auto events = first->read();
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e[0] == '-'; }), 3);
    EXPECT_TRUE(hub.devices().empty());
    hub.unsubscribe(first.get());
    hub.unsubscribe(late.get());
}

TEST(AJADiscoveryHub, ScansRunOnlyWhileSomeoneListens) {
    auto backend = std::make_shared<SimulatedAjaBackend>();
    backend->addCard(twoSDIOneHDMI());
    TestHostClock clock;
    AJADiscoveryHub hub(backend, clock);
    auto listener = std::make_shared<Listener>();
    hub.subscribe(listener);
    ASSERT_TRUE(waitFor([&] { return hub.scans() == 1; }));
    clock.advance(2'100'000'000);
    ASSERT_TRUE(waitFor([&] { return hub.scans() == 2; }));
    hub.unsubscribe(listener.get());
    clock.advance(10'000'000'000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(hub.scans(), 2);
    EXPECT_EQ(hub.devices().size(), 3u);  // known inputs stay
    hub.subscribe(listener);
    ASSERT_TRUE(waitFor([&] { return hub.scans() == 3; }));

    // Without the card service every known input is reported removed.
    backend->setHardwarePresent(false);
    clock.advance(2'100'000'000);
    ASSERT_TRUE(waitFor([&] { return hub.devices().empty(); }));
    hub.unsubscribe(listener.get());
}

TEST(AJADiscoveryHub, AfterExitBeginsScansChangeNothingAndCardsDoNotOpen) {
    auto backend = std::make_shared<SimulatedAjaBackend>();
    backend->addCard(twoSDIOneHDMI());
    TestHostClock clock;
    AJADiscoveryHub hub(backend, clock);
    auto listener = std::make_shared<Listener>();
    hub.subscribe(listener);
    ASSERT_TRUE(waitFor([&] { return hub.devices().size() == 3; }));
    gExiting = true;
    backend->removeCard("00T100");
    clock.advance(2'100'000'000);
    ASSERT_TRUE(waitFor([&] { return hub.scans() == 2; }));
    EXPECT_EQ(hub.devices().size(), 3u);
    EXPECT_EQ(listener->read().size(), 3u);
    backend->addCard(twoSDIOneHDMI());
    EXPECT_FALSE(OpenCard(*backend, "00T100"));
    gExiting = false;
    EXPECT_TRUE(OpenCard(*backend, "00T100"));
    hub.unsubscribe(listener.get());
}

TEST(AJADeviceDiscovery, ArrivalAndRemovalListenersFollowTheConnectionContract) {
    auto backend = std::make_shared<NotInstalledAjaBackend>();
    AJADiscoveryHub hub(backend);
    auto discovery = std::make_shared<AJADeviceDiscovery>(hub);
    const test::ListenerSource sources[] = {
        {"arrived", [&](auto call) { return discovery->connectDeviceArrived([call](const auto&) { call(); }); },
         [&] { discovery->hubArrived(nullptr); }},
        {"removed", [&](auto call) { return discovery->connectDeviceRemoved([call](const std::string&) { call(); }); },
         [&] { discovery->hubRemoved("00T100"); }},
    };
    for (const auto& source : sources) {
        test::expectSelfDisconnectEndsCalls(source);
        test::expectDisconnectWaitsForTheRunningCall(source);
    }
}

TEST(AJADeviceDiscovery, WithoutTheDriverNothingSubscribes) {
    auto backend = std::make_shared<NotInstalledAjaBackend>();
    AJADiscoveryHub hub(backend);
    auto discovery = std::make_shared<AJADeviceDiscovery>(hub);
    EXPECT_FALSE(discovery->driverAvailable());
    EXPECT_FALSE(discovery->hardwarePresent());
    discovery->start();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(hub.scans(), 0);
    discovery->stop();
}
