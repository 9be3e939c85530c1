// The NDI family over the simulated runtime: discovery, the device list, the finder thread.
#include <gtest/gtest.h>

#include <atomic>

#include "devices/ndi/NDICaptureProvider.h"
#include "ndi/support/NDITestSupport.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

constexpr uint32_t quickWaitMs = 20;

class NDICaptureProviderTest : public test::NDISimulation {
protected:
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& device : provider->devices()) out.push_back(device->info().id.persistentID);
        return out;
    }
    bool passes(uint64_t n) {
        const uint64_t from = sim().listings();
        return test::waitFor([&] { return sim().listings() >= from + n; });
    }
    std::unique_ptr<NDICaptureProvider> provider =
        std::make_unique<NDICaptureProvider>(HostClock::system(), quickWaitMs);
};

TEST_F(NDICaptureProviderTest, DevicesAreTheVisibleSourcesThenTheCapturingOnesThatVanished) {
    std::atomic<int> changes{0};
    Connection connection = provider->connectDevicesDidChange([&] { ++changes; });
    sim().addSource("ZED (Cam)");
    sim().addSource("BETA (Cam)");
    sim().addSource("ALPHA (Cam)");
    provider->startMonitoring();
    provider->beginDiscovery();
    ASSERT_TRUE(test::waitFor([&] { return names().size() == 3; }));
    EXPECT_EQ(names(), (std::vector<std::string>{"ALPHA (Cam)", "BETA (Cam)", "ZED (Cam)"}));
    // The change announcements arrive on their own queue, possibly after the list is readable.
    EXPECT_TRUE(test::waitFor([&] { return changes.load() >= 2; })) << changes.load();

    const auto alpha = provider->device("ALPHA (Cam)");
    const auto zed = provider->device("ZED (Cam)");
    alpha->start(CaptureConfiguration{});
    zed->start(CaptureConfiguration{});
    sim().removeSource("ZED (Cam)");
    sim().removeSource("ALPHA (Cam)");
    sim().addSource("GAMMA (Cam)");
    ASSERT_TRUE(test::waitFor([&] { return provider->device("GAMMA (Cam)") != nullptr; }));
    EXPECT_EQ(names(), (std::vector<std::string>{"BETA (Cam)", "GAMMA (Cam)", "ALPHA (Cam)", "ZED (Cam)"}));

    zed->stop();
    EXPECT_EQ(names(), (std::vector<std::string>{"BETA (Cam)", "GAMMA (Cam)", "ALPHA (Cam)"}));
    alpha->stop();

    // A source that comes back gets the same device.
    sim().addSource("ZED (Cam)");
    ASSERT_TRUE(test::waitFor([&] { return names().size() == 3 && names()[2] == "ZED (Cam)"; }));
    EXPECT_EQ(provider->device("ZED (Cam)"), zed);
}

TEST_F(NDICaptureProviderTest, TheListIsLoggedOnlyWhenItChanges) {
    test::LogCapture log;
    sim().addSource("HOST (Cam)");
    provider->startMonitoring();
    provider->beginDiscovery();
    ASSERT_TRUE(test::waitFor([&] { return log.contains("NDI sources: HOST (Cam)"); }));
    sim().removeSource("HOST (Cam)");
    ASSERT_TRUE(test::waitFor([&] { return log.contains("NDI sources: none"); }));
    ASSERT_TRUE(passes(4));
    const auto messages = log.messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "NDI sources: none"), 1);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "NDI: looking for sources"), 1);
}

TEST_F(NDICaptureProviderTest, MonitoringAndDiscoveryInEitherOrderStartOneFinder) {
    for (const bool discoveryFirst : {false, true}) {
        SCOPED_TRACE(discoveryFirst);
        provider = std::make_unique<NDICaptureProvider>(HostClock::system(), quickWaitMs);
        test::LogCapture log;
        if (discoveryFirst) {
            provider->beginDiscovery();
            EXPECT_FALSE(provider->isFinderRunning());
            provider->startMonitoring();
        } else {
            provider->startMonitoring();
            EXPECT_FALSE(provider->isFinderRunning());
            provider->beginDiscovery();
        }
        EXPECT_TRUE(provider->isFinderRunning());
        provider->startMonitoring();
        provider->beginDiscovery();
        ASSERT_TRUE(passes(2));
        const auto messages = log.messages();
        EXPECT_EQ(std::count(messages.begin(), messages.end(), "NDI: looking for sources"), 1);
        provider->shutdown();
        EXPECT_FALSE(provider->isFinderRunning());
    }
}

TEST_F(NDICaptureProviderTest, ARefusedFinderEndsDiscoveryQuietly) {
    sim().setRefuseFinders(true);
    provider->startMonitoring();
    provider->beginDiscovery();
    ASSERT_TRUE(test::waitFor([&] { return !provider->isFinderRunning(); }));
    EXPECT_TRUE(provider->devices().empty());
}

TEST_F(NDICaptureProviderTest, SourcesWithLongNamesAreKeyedAndOpenedByTheirWholeName) {
    const std::string longName = "HOST (" + std::string(300, 'n') + ")";
    sim().addSource(longName);
    sim().addSource("HOST (\xFF bad)");
    provider->startMonitoring();
    provider->beginDiscovery();
    ASSERT_TRUE(test::waitFor([&] { return names().size() == 1; }));
    EXPECT_EQ(names()[0], longName);
    ASSERT_TRUE(passes(2));
    EXPECT_EQ(names().size(), 1u);  // the name that is not UTF-8 is left out

    auto device = provider->device(longName);
    auto delegate = std::make_shared<test::RecordingDelegate>();
    device->setDelegate(delegate);
    device->start(CaptureConfiguration{});
    ASSERT_TRUE(test::waitFor([&] { return sim().receivers(longName) == 1; }));
    auto picture = test::videoFixture(64, 36, ndiFourCC('B', 'G', 'R', 'A'), 50, 1, 0);
    sim().pushVideo(longName, picture.video, picture.bytes);
    EXPECT_TRUE(test::waitFor([&] { return delegate->frames().size() == 1; }));
    device->stop();
}

}  // namespace
}  // namespace velmorant
