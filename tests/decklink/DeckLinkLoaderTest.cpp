// The loader for real: dlopen of a driver library and of adapter libraries built beside the
// tests, the adapter's entry point asked for our interface, and every way that fails.
#include <gtest/gtest.h>

#include "devices/decklink/DLDiscoveryHub.h"
#include "devices/decklink/DeckLinkCaptureProvider.h"
#include "devices/decklink/DeckLinkLoader.h"
#include "devices/decklink/SimulatedDeckLink.h"
#include "support/TestSupport.h"

using namespace velmorant;
using namespace velmorant::decklink;

namespace {

// Made on first use and kept until the process ends, so the adapter's entry point and the test
// reach the same simulated driver. A card plugged in here stays plugged in for later tests of the
// same run.
std::shared_ptr<SimulatedDeckLinkApi>& simulated() {
    static auto api = std::make_shared<SimulatedDeckLinkApi>();
    return api;
}

/// What the adapter hands out: our interface passed through to the simulated driver.
class ForwardingApi final : public Api {
public:
    // Shares ownership of the inner driver, so deleting this wrapper leaves the simulated one
    // alive for the test.
    explicit ForwardingApi(std::shared_ptr<Api> inner) : inner_(std::move(inner)) {}
    bool driverAvailable() override { return inner_->driverAvailable(); }
    std::shared_ptr<Discovery> createDiscovery() override { return inner_->createDiscovery(); }
    std::optional<std::string> apiVersion() override { return inner_->apiVersion(); }
    std::vector<std::shared_ptr<DeckLink>> devices() override { return inner_->devices(); }

private:
    std::shared_ptr<Api> inner_;
};

const std::filesystem::path adapters = DECKLINK_ADAPTERS_DIR;

}  // namespace

// C linkage keeps the name unmangled, and the attributes keep the symbol exported even though
// nothing here calls it, so a library loaded at run time can look it up by name. The caller owns
// the object it gets.
extern "C" __attribute__((visibility("default"), used)) Api* VelmorantTestSimulatedApi() {
    return new ForwardingApi(simulated());
}

TEST(DeckLinkLoader, AMissingDriverLogsWhyAndGivesTheNotInstalledApi) {
    test::LogCapture log;
    // The adapter folder is the good one, so the missing driver is the only thing that can fail.
    // The API that comes back is never null, it just reports no driver.
    auto loaded = DeckLinkLoader::load("libVelmorantNoSuchDeckLinkDriver.so", adapters / "good");
    EXPECT_FALSE(loaded.api->driverAvailable());
    EXPECT_EQ(loaded.api->createDiscovery(), nullptr);
    EXPECT_EQ(loaded.unavailableReason,
              "Blackmagic Desktop Video is not installed. Install it from https://www.blackmagicdesign.com/support, "
              "then relaunch.");
    bool logged = false;
    // The system's own words for the error differ, so only the prefix and the library's name are
    // compared.
    for (const auto& m : log.messages())
        logged |= m.find("DeckLink: driver library not loaded: ") == 0 &&
                  m.find("libVelmorantNoSuchDeckLinkDriver.so") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST(DeckLinkLoader, ADriverWithoutAUsableAdapterIsUnavailableWithTheReason) {
    struct Case {
        const char* folder;
        std::string reasonPart;
    };
    const Case cases[] = {
        {"missing", "could not be loaded"},
        {"noentry", "is not a DeckLink adapter of Velmorant Vazaro"},
        {"other", "is of another version (99, this application needs 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // The driver library does load here, which leaves the adapter as the cause in each case.
        auto loaded = DeckLinkLoader::load(DECKLINK_FAKE_DRIVER, adapters / c.folder);
        EXPECT_FALSE(loaded.api->driverAvailable());
        EXPECT_NE(loaded.unavailableReason.find(c.reasonPart), std::string::npos) << loaded.unavailableReason;
        // The operator is told which file to look at.
        EXPECT_NE(loaded.unavailableReason.find((adapters / c.folder).string()), std::string::npos);
    }
}

TEST(DeckLinkLoader, TheAdapterGivesTheDriverThatTheFamilyListsCardsFrom) {
    auto loaded = DeckLinkLoader::load(DECKLINK_FAKE_DRIVER, adapters / "good");
    ASSERT_TRUE(loaded.unavailableReason.empty()) << loaded.unavailableReason;
    EXPECT_TRUE(loaded.api->driverAvailable());
    simulated()->plug(SimulatedDeckLink::make("Loaded Card", 0x77, {SimulatedMode::hd1080p5994()}));
    // `loaded` is declared before the hub and the provider, so it is destroyed after both of them.
    auto hub = DLDiscoveryHub::create(loaded);
    auto provider = DeckLinkCaptureProvider::create(*hub);
    EXPECT_TRUE(provider->availability().isAvailable());
    provider->startMonitoring();
    ASSERT_TRUE(test::waitFor([&] { return provider->devices().size() == 1; }));
    // 0x77 is written in hex, hence "77" and not 119.
    EXPECT_EQ(provider->devices()[0]->info().id.persistentID, "77");
    provider->shutdown();
}
