// The AJA family as the model builds it: AJA's USB units first, then the inputs of AJA cards.
#include <gtest/gtest.h>

#include "app/InputFamilies.h"
#include "devices/aja/SimulatedAjaBackend.h"
#include "devices/uvc/V4L2Backend.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

// A camera list under the test's control. It has no audio devices and its watch drops the
// callback, so a later change to cameras would be announced to nobody; the test fills the list
// before the provider is made.
class Cameras final : public UvcDeviceEnumerator {
public:
    std::vector<PlatformCaptureDevice> cameras;
    std::vector<PlatformCaptureDevice> videoDevices() override { return cameras; }
    std::vector<PlatformCaptureDevice> audioDevices() override { return {}; }
    std::unique_ptr<UvcBackend> makeBackend(const PlatformCaptureDevice& camera) override {
        return std::make_unique<V4L2Backend>(camera.systemPath);  // never opened here
    }
    std::unique_ptr<UvcAudioSource> makeAudioSource(const PlatformCaptureDevice&) override { return nullptr; }
    Connection watch(std::function<void()>) override { return {}; }
};

// The cameras made here differ only in id, maker and name. Model string, type and path are shared,
// so a test that tells two of them apart does so by those three values.
PlatformCaptureDevice camera(std::string id, std::string maker, std::string name) {
    return {std::move(id), std::move(maker), "UVC Camera VendorID_1 ProductID_2", std::move(name),
            PlatformCaptureDevice::DeviceType::external, "/nonexistent/video9"};
}

}  // namespace

TEST(AJACaptureProviderMake, UsbUnitsComeBeforeCardInputs) {
    auto backend = std::make_shared<aja::SimulatedAjaBackend>();
    aja::SimulatedCardSpec spec;
    spec.inputSources = {5};
    backend->addCard(spec);
    AJADiscoveryHub hub(backend);
    auto cameras = std::make_shared<Cameras>();
    // Only the maker decides here: the Acme camera must be left out. Two cameras and one card
    // input are offered, and two devices remain.
    cameras->cameras = {camera("0x01100000aaaa0001", "AJA Video", "UT-1"), camera("0x01200000bbbb0002", "Acme", "Desk Cam")};
    ManualExecutor main;
    auto provider = AJACaptureProvider::make(cameras, main, hub);
    EXPECT_EQ(provider->manufacturer(), CaptureManufacturer::aja);
    provider->startMonitoring();
    // The list may fill after startMonitoring has returned, so the test waits for it. The
    // assertion also guards the indexing of devices[0] and devices[1] below.
    ASSERT_TRUE(test::waitFor([&] { return provider->devices().size() == 2; }));
    auto devices = provider->devices();
    EXPECT_EQ(devices[0]->info().name, "UT-1");
    EXPECT_EQ(devices[1]->info().name, "Kona 5 · SDI 1");
    EXPECT_TRUE(provider->availability().isAvailable());
    main.drain();
}

TEST(AJACaptureProviderMake, WithNeitherPartAvailableTheReasonIsTheUsbParts) {
    AJADiscoveryHub hub(std::make_shared<aja::NotInstalledAjaBackend>());
    ManualExecutor main;
    auto provider = AJACaptureProvider::make(std::make_shared<Cameras>(), main, hub);
    provider->startMonitoring();
    const ProviderAvailability availability = provider->availability();
    ASSERT_FALSE(availability.isAvailable());
    // rfind with position 0 can match only at the start, so this checks the opening of the reason
    // and leaves the rest of its wording free.
    EXPECT_EQ(availability.reason().rfind("No AJA U-TAP connected.", 0), 0u) << availability.reason();
    EXPECT_TRUE(provider->devices().empty());
    main.drain();
}

}  // namespace velmorant
