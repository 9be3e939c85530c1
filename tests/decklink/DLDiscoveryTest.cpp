// What a DeckLink device tells of itself, and the discovery hub over the simulated driver:
// present devices replayed, restarts, unknown and duplicate notifications, departures.
#include <gtest/gtest.h>

#include "DeckLinkTestSupport.h"
#include "devices/decklink/DLDiscoveryHub.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using namespace decklink;
namespace fs = std::filesystem;

std::shared_ptr<SimulatedDeckLink> card(const std::string& name, int64_t id) {
    return SimulatedDeckLink::make(name, id, {SimulatedMode::hd1080p5994()});
}

TEST(DLDeviceInfo, PersistentIDIsHexOrTheDisplayName) {
    struct Case {
        std::optional<int64_t> peid;
        const char* expected;
    };
    for (auto c : {Case{0x1a2b3c4dLL, "1a2b3c4d"}, Case{0, "Studio A"}, Case{std::nullopt, "Studio A"},
                   Case{-1, "ffffffffffffffff"}}) {
        auto device = card("Studio A", 1);
        if (c.peid) device->ints[attributePersistentID] = *c.peid;
        else device->ints.erase(attributePersistentID);
        EXPECT_EQ(DLDeviceInfo(*device, [] { return false; }).persistentID, c.expected);
    }
}

TEST(DLDeviceInfo, BusNameFollowsTheInterfaceAndTheTunnel) {
    struct Case {
        std::optional<int64_t> bus;
        bool tunnelled;
        const char* expected;
    };
    const Case cases[] = {{interfacePCI, false, "PCIe"},           {interfacePCI, true, "Thunderbolt"},
                          {interfaceThunderbolt, false, "Thunderbolt"}, {interfaceUSB, true, "USB"},
                          {decklink::fourCC("eth "), false, ""},              {std::nullopt, true, ""}};
    for (const auto& c : cases) {
        auto device = card("A", 1);
        if (c.bus) device->ints[attributeDeviceInterface] = *c.bus;
        else device->ints.erase(attributeDeviceInterface);
        EXPECT_EQ(DLDeviceInfo(*device, [&] { return c.tunnelled; }).busName, c.expected);
    }
}

TEST(DLDeviceInfo, ConnectionsChannelsAndDetection) {
    auto device = card("A", 1);
    device->ints[attributeVideoInputConnections] = 0xFF;
    device->configValues[configVideoInputConnection] = 0x42;
    DLDeviceInfo info(*device, [] { return false; });
    EXPECT_EQ(info.inputConnections, 0x3Fu);
    EXPECT_EQ(info.currentInput, 0x02u);
    EXPECT_EQ(info.maxAudioChannels, 16);
    EXPECT_TRUE(info.supportsFormatDetection);
    EXPECT_TRUE(info.hasInput);

    device->ints[attributeDuplex] = duplexInactive;
    DLDeviceInfo inactive(*device, [] { return false; });
    EXPECT_EQ(inactive.inputConnections, 0u);
    EXPECT_FALSE(inactive.hasInput);

    auto bare = card("B", 2);
    bare->hasAttributes = false;
    bare->hasConfiguration = false;
    DLDeviceInfo defaults(*bare, [] { return false; });
    EXPECT_EQ(defaults.persistentID, "B");
    EXPECT_EQ(defaults.inputConnections, 0u);
    EXPECT_EQ(defaults.maxAudioChannels, 0);
    EXPECT_FALSE(defaults.supportsFormatDetection);
    EXPECT_FALSE(defaults.hasInput);

    auto noInput = card("C", 3);
    noInput->simulatedInput = nullptr;
    EXPECT_FALSE(DLDeviceInfo(*noInput, [] { return false; }).hasInput);
}

TEST(DLDeviceInfo, TunnelledCardsAreFoundBehindRemovableBridges) {
    test::TemporaryFolder sys;
    auto device = [&](const std::string& path, const std::string& vendor, const std::string& removable) {
        fs::create_directories(sys.path() / "devices" / path);
        test::writeText(sys.path() / "devices" / path / "vendor", vendor + "\n");
        if (!removable.empty()) test::writeText(sys.path() / "devices" / path / "removable", removable + "\n");
        auto link = sys.path() / "bus/pci/devices" / fs::path(path).filename();
        fs::create_directories(link.parent_path());
        fs::create_directory_symlink(sys.path() / "devices" / path, link);
    };
    // A card in a slot of the computer, and a network card behind a Thunderbolt port.
    device("pci0000:00/0000:00:01.0", "0x8086", "fixed");
    device("pci0000:00/0000:00:01.0/0000:01:00.0", "0xbdbd", "fixed");
    device("pci0000:00/0000:00:07.0", "0x8086", "removable");
    device("pci0000:00/0000:00:07.0/0000:05:00.0", "0x8086", "");
    EXPECT_FALSE(DLDeviceInfo::hasTunnelledBlackmagicDevice(sys.path()));
    // A card in a chassis: the bridge above it sits behind an external-facing port.
    device("pci0000:00/0000:00:07.0/0000:06:00.0", "0xbdbd", "");
    EXPECT_TRUE(DLDeviceInfo::hasTunnelledBlackmagicDevice(sys.path()));
    EXPECT_FALSE(DLDeviceInfo::hasTunnelledBlackmagicDevice(sys.path() / "missing"));
}

struct Hub {
    Hub() : api(std::make_shared<SimulatedDeckLinkApi>()), hub(DLDiscoveryHub::create({api, {}})) {}
    std::shared_ptr<DLDeviceDiscovery> discovery() {
        auto d = DLDeviceDiscovery::create(*hub);
        connections.push_back(d->connectDeviceArrived([this](const std::shared_ptr<DLCaptureDevice>& device) {
            std::lock_guard lock(mutex);
            arrived.push_back(device);
        }));
        connections.push_back(d->connectDeviceRemoved([this](const std::string& id) {
            std::lock_guard lock(mutex);
            removed.push_back(id);
        }));
        return d;
    }
    std::vector<std::string> arrivedNames() {
        std::lock_guard lock(mutex);
        std::vector<std::string> names;
        for (const auto& d : arrived) names.push_back(d->info().displayName);
        return names;
    }

    std::shared_ptr<SimulatedDeckLinkApi> api;
    std::shared_ptr<DLDiscoveryHub> hub;
    std::mutex mutex;
    std::vector<std::shared_ptr<DLCaptureDevice>> arrived;
    std::vector<std::string> removed;
    std::vector<Connection> connections;
};

TEST(DLDeviceDiscovery, PresentDevicesArriveAtStartAndAgainAsNewObjectsAfterARestart) {
    Hub h;
    auto a = card("A", 0xa), b = card("B", 0xb), outputOnly = card("Out", 0xc);
    outputOnly->ints[attributeVideoInputConnections] = 0;
    h.api->plug(a);
    h.api->plug(outputOnly);
    auto discovery = h.discovery();
    discovery->start();
    discovery->start();
    // The driver tells of present devices when notifications are installed, from its own side.
    ASSERT_TRUE(test::waitFor([&] { return !h.arrivedNames().empty(); }));
    h.hub->drain();
    EXPECT_TRUE(h.api->notificationsInstalled());
    EXPECT_EQ(h.arrivedNames(), std::vector<std::string>{"A"});
    h.api->plug(b);
    h.hub->drain();
    EXPECT_EQ(h.arrivedNames(), (std::vector<std::string>{"A", "B"}));
    auto first = discovery->devices();
    ASSERT_EQ(first.size(), 2u);

    discovery->stop();
    EXPECT_TRUE(discovery->devices().empty());
    discovery->start();
    h.hub->drain();
    auto second = discovery->devices();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NE(second[0], first[0]);
    EXPECT_NE(second[1], first[1]);
    EXPECT_EQ(second[0]->deckLink(), first[0]->deckLink());
}

TEST(DLDeviceDiscovery, DuplicateArrivalsAreAbsorbedAndUnknownRemovalsChangeNothing) {
    Hub h;
    auto a = card("A", 0xa);
    auto discovery = h.discovery();
    discovery->start();
    h.hub->drain();
    h.api->plug(a);
    h.api->announceAgain(a);
    h.api->unplug(card("Stranger", 0x5));
    h.hub->drain();
    EXPECT_EQ(h.arrivedNames(), std::vector<std::string>{"A"});
    EXPECT_EQ(discovery->devices().size(), 1u);
    std::lock_guard lock(h.mutex);
    EXPECT_TRUE(h.removed.empty());
}

TEST(DLDeviceDiscovery, ADepartingDeviceIsRemovedByTheIDItArrivedWithAndStopped) {
    Hub h;
    auto a = card("A", 0xa);
    h.api->plug(a);
    auto discovery = h.discovery();
    discovery->start();
    ASSERT_TRUE(test::waitFor([&] { return discovery->devices().size() == 1; }));
    auto bridge = discovery->devices().at(0);
    bridge->start(SimulatedMode::hd1080p5994().code, pixelFormat8BitYUV, 1, false, 0, 32);
    ASSERT_TRUE(bridge->isCapturing());
    // A departing card no longer answers: its attributes cannot be read.
    a->hasAttributes = false;
    h.api->unplug(a);
    h.hub->drain();
    EXPECT_TRUE(discovery->devices().empty());
    EXPECT_FALSE(bridge->isCapturing());
    std::lock_guard lock(h.mutex);
    EXPECT_EQ(h.removed, std::vector<std::string>{"a"});
}

TEST(DLDeviceDiscovery, WithoutTheDriverSubscriptionsWaitAndNothingArrives) {
    auto api = std::make_shared<SimulatedDeckLinkApi>();
    api->installed = false;
    auto hub = DLDiscoveryHub::create({api, "reason"});
    auto discovery = DLDeviceDiscovery::create(*hub);
    discovery->start();
    hub->drain();
    EXPECT_FALSE(discovery->driverAvailable());
    EXPECT_EQ(discovery->installedAPIVersion(), "");
    EXPECT_TRUE(discovery->devices().empty());
    EXPECT_FALSE(api->notificationsInstalled());
}

}  // namespace
}  // namespace velmorant
