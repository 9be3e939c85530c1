#include <gtest/gtest.h>

#include <algorithm>

#include "capture/CaptureError.h"
#include "devices/uvc/UVCCaptureProvider.h"
#include "support/SimulatedCamera.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using Type = PlatformCaptureDevice::DeviceType;

PlatformCaptureDevice camera(std::string id, std::string name, std::string maker = "Acme",
                             Type type = Type::external, std::string model = "UVC Camera VendorID_1 ProductID_2") {
    return {std::move(id), std::move(maker), std::move(model), std::move(name), type, "/dev/video0"};
}
PlatformCaptureDevice mic(std::string id, std::string name, std::string maker = "") {
    return {std::move(id), std::move(maker), "", std::move(name), Type::external, "1"};
}

class FakeEnumerator final : public UvcDeviceEnumerator {
public:
    std::vector<PlatformCaptureDevice> videoDevices() override {
        std::lock_guard g(mutex);
        return cameras;
    }
    std::vector<PlatformCaptureDevice> audioDevices() override {
        std::lock_guard g(mutex);
        return microphones;
    }
    std::unique_ptr<UvcBackend> makeBackend(const PlatformCaptureDevice&) override {
        test::SimulatedCamera::Script s;
        s.formats = {{UvcFourcc::yuyv, 1280, 720, {UvcFrameRateRange::discrete(1, 30)}}};
        s.current = s.formats[0];
        auto backend = std::make_unique<test::SimulatedCamera>(s);
        std::lock_guard g(mutex);
        backends.push_back(backend.get());
        return backend;
    }
    std::unique_ptr<UvcAudioSource> makeAudioSource(const PlatformCaptureDevice& m) override {
        return std::make_unique<test::ScriptedMicrophone>(m.uniqueID);  // named by id, to see the pairing
    }
    Connection watch(std::function<void()> changed) override { return signal.connect(std::move(changed)); }
    void set(std::vector<PlatformCaptureDevice> c) {
        {
            std::lock_guard g(mutex);
            cameras = std::move(c);
        }
        signal.emit();  // as the watcher thread does
    }

    std::mutex mutex;
    std::vector<PlatformCaptureDevice> cameras, microphones;
    std::vector<test::SimulatedCamera*> backends;
    Signal<> signal;
};

class RemovalDelegate final : public CaptureDeviceDelegate {
public:
    void didReceiveFrame(CaptureDevice&, const CaptureFrame&) override {}
    void didReceiveAudio(CaptureDevice&, const CaptureAudioPacket&) override {}
    void signalDidChange(CaptureDevice&, const SignalStatus&) override {}
    void didDetectFormat(CaptureDevice&, const CaptureFormat&) override {}
    void didFail(CaptureDevice&, const CaptureError&) override {}
    void didWarn(CaptureDevice&, const std::string&) override {}
    void captureDeviceWasRemoved(CaptureDevice& device) override {
        removals.push_back(device.info().name + (device.isCapturing() ? " while capturing" : " stopped"));
    }
    std::vector<std::string> removals;
};

struct Family {
    explicit Family(CaptureManufacturer m = CaptureManufacturer::usb, bool driver = false)
        : provider(std::make_shared<UVCCaptureProvider>(
              m,
              [m](const PlatformCaptureDevice& c) {
                  return UVCCaptureProvider::isAJA(c) == (m == CaptureManufacturer::aja);
              },
              enumerator, main, [driver] { return driver; })) {
        changes = provider->connectDevicesDidChange([this] { ++changed; });
    }
    ~Family() { provider->shutdown(); }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& d : provider->devices()) out.push_back(d->info().name);
        return out;
    }
    std::optional<std::string> microphoneOf(const std::string& id) {
        for (const auto& d : provider->devices())
            if (d->info().id.persistentID == id) return std::static_pointer_cast<UVCCaptureDevice>(d)->audioDeviceName();
        return std::nullopt;
    }

    std::shared_ptr<FakeEnumerator> enumerator = std::make_shared<FakeEnumerator>();
    ManualExecutor main;
    std::shared_ptr<UVCCaptureProvider> provider;
    int changed = 0;
    Connection changes;
};

TEST(UVCCaptureProvider, UsbLocationIsTheEightHexDigitsAfterTheMark) {
    EXPECT_EQ(UVCCaptureProvider::usbLocation("0x14200000046d0825"), "14200000");
    EXPECT_EQ(UVCCaptureProvider::usbLocation("0x1A2B3C4D1234"), "1a2b3c4d");
    EXPECT_FALSE(UVCCaptureProvider::usbLocation("0x000000001234"));
    EXPECT_FALSE(UVCCaptureProvider::usbLocation("0x1420000"));   // too short
    EXPECT_FALSE(UVCCaptureProvider::usbLocation("0x1420z000046d"));
    EXPECT_FALSE(UVCCaptureProvider::usbLocation("v4l2:platform-camera"));
}

TEST(UVCCaptureProvider, PairsEachCameraWithItsOwnMicrophone) {
    const std::vector<PlatformCaptureDevice> microphones = {
        mic("usb-audio:0x01100000aaaa0001:card1", "Capture Box"),
        mic("usb-audio:0x01200000aaaa0001:card2", "Capture Box"),
        mic("usb-audio:0x03000000bbbb0001:card3", "Studio Cam Audio"),
        mic("alsa:card0", "HDA Intel", "Acme"),
    };
    struct Case {
        const char* what;
        PlatformCaptureDevice camera;
        std::set<std::string> excluding;
        std::optional<std::string> paired;
    };
    const Case cases[] = {
        {"same name, by location (second box)", camera("0x01200000aaaa0001", "Capture Box"), {}, "usb-audio:0x01200000aaaa0001:card2"},
        {"same name, by location (first box)", camera("0x01100000aaaa0001", "Capture Box"), {}, "usb-audio:0x01100000aaaa0001:card1"},
        {"same name, own one taken: the other same-named one", camera("0x01100000aaaa0001", "Capture Box"),
         {"usb-audio:0x01100000aaaa0001:card1"}, "usb-audio:0x01200000aaaa0001:card2"},
        {"six-character prefix", camera("0x03000000bbbb0001", "Studio Cam"), {}, "usb-audio:0x03000000bbbb0001:card3"},
        {"same manufacturer", camera("0x04000000cccc0001", "Webcam", "Acme"), {}, "alsa:card0"},
        {"nothing fits", camera("0x04000000cccc0001", "Webcam", "Other"), {}, std::nullopt},
        {"built-in cameras get none", camera("0x01200000aaaa0001", "Capture Box", "Acme", Type::builtIn), {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto paired = UVCCaptureProvider::audioDevice(c.camera, microphones, c.excluding);
        EXPECT_EQ(paired ? std::optional(paired->uniqueID) : std::nullopt, c.paired);
    }
}

TEST(UVCCaptureProvider, TwoIdenticalBoxesEachGetTheirOwnMicrophoneAndNoneIsPairedTwice) {
    Family family;
    family.enumerator->microphones = {mic("usb-audio:0x01200000aaaa0001:card2", "Capture Box"),
                                      mic("usb-audio:0x01100000aaaa0001:card1", "Capture Box")};
    family.enumerator->cameras = {camera("0x01100000aaaa0001", "Capture Box"), camera("0x01200000aaaa0001", "Capture Box"),
                                  camera("0x01300000aaaa0001", "Capture Box")};
    EXPECT_EQ(family.microphoneOf("0x01100000aaaa0001"), "usb-audio:0x01100000aaaa0001:card1");
    EXPECT_EQ(family.microphoneOf("0x01200000aaaa0001"), "usb-audio:0x01200000aaaa0001:card2");
    EXPECT_EQ(family.microphoneOf("0x01300000aaaa0001"), std::nullopt);  // both are taken
}

TEST(UVCCaptureProvider, AJADevicesAreListedOnlyByTheAJAFamily) {
    const std::vector<PlatformCaptureDevice> cameras = {
        camera("0x01000000aaaa0001", "Webcam"),
        camera("0x02000000aaaa0001", "Box A", "AJA Video Systems Inc"),
        camera("0x03000000aaaa0001", "Box B", "aja"),
        camera("0x04000000aaaa0001", "Box C", "", Type::external, "UVC Camera VendorID_8042 ProductID_5"),
        camera("0x05000000aaaa0001", "UT-4K", ""),
    };
    Family usb(CaptureManufacturer::usb), aja(CaptureManufacturer::aja);
    usb.enumerator->cameras = aja.enumerator->cameras = cameras;
    EXPECT_EQ(usb.names(), std::vector<std::string>{"Webcam"});
    EXPECT_EQ(aja.names(), (std::vector<std::string>{"Box A", "Box B", "Box C", "UT-4K"}));
    for (const auto& d : aja.provider->devices()) {
        EXPECT_EQ(d->info().modelName, "U-TAP (UVC)");
        EXPECT_EQ(d->info().id.manufacturer, CaptureManufacturer::aja);
    }
    EXPECT_EQ(aja.provider->availability(), ProviderAvailability::available());
}

TEST(UVCCaptureProvider, AnEmptyAJAFamilyExplainsItselfByTheDriver) {
    Family withDriver(CaptureManufacturer::aja, true), without(CaptureManufacturer::aja, false);
    withDriver.provider->devices();
    without.provider->devices();
    EXPECT_EQ(withDriver.provider->availability(),
              ProviderAvailability::unavailable("No AJA U-TAP connected. KONA, Io and Corvid inputs appear here once AJA "
                                                "Desktop Software finds the card."));
    EXPECT_EQ(without.provider->availability(),
              ProviderAvailability::unavailable("No AJA U-TAP connected. U-TAP works over USB without a driver; KONA, Io "
                                                "and Corvid cards need AJA Desktop Software (https://www.aja.com/support)."));
    Family usb;
    EXPECT_EQ(usb.provider->availability(), ProviderAvailability::available());
}

TEST(UVCCaptureProvider, ReadingTwiceWithoutAChangeGivesTheSameObjectsAndLogsNothing) {
    Family family;
    family.enumerator->cameras = {camera("0x02000000aaaa0001", "Zed"), camera("0x01000000aaaa0001", "Alpha", ""),
                                  camera("0x03000000aaaa0001", "Alpha")};
    test::LogCapture log;
    auto first = family.provider->devices();
    EXPECT_TRUE(log.contains("USB capture device: Alpha (unknown vendor, UVC Camera VendorID_1 ProductID_2)"));
    EXPECT_TRUE(log.contains("USB capture device: Zed (Acme, UVC Camera VendorID_1 ProductID_2)"));
    const size_t lines = log.messages().size();
    auto second = family.provider->devices();
    EXPECT_EQ(first, second);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0]->info().id.persistentID, "0x01000000aaaa0001");  // equal names keep their order
    EXPECT_EQ(second[1]->info().id.persistentID, "0x03000000aaaa0001");
    EXPECT_EQ(second[2]->info().name, "Zed");
    EXPECT_EQ(log.messages().size(), lines);
    EXPECT_EQ(family.changed, 0);  // a read never tells
}

TEST(UVCCaptureProvider, AnUnpluggedCameraIsRetiredAndComesBackAsANewObject) {
    Family family;
    family.enumerator->cameras = {camera("0x01000000aaaa0001", "Desk Cam")};
    family.provider->startMonitoring();
    auto devices = family.provider->devices();
    ASSERT_EQ(devices.size(), 1u);
    auto device = devices[0];
    auto delegate = std::make_shared<RemovalDelegate>();
    device->setDelegate(delegate);
    CaptureConfiguration configuration = CaptureConfiguration::standard();
    device->start(configuration);
    ASSERT_TRUE(device->isCapturing());

    test::LogCapture log;
    family.enumerator->set({});  // the system's notice, on its thread
    EXPECT_EQ(family.changed, 0);  // nothing before the main thread runs it
    family.main.drain();
    EXPECT_EQ(delegate->removals, std::vector<std::string>{"Desk Cam stopped"});
    EXPECT_TRUE(log.contains("USB capture device removed: Desk Cam"));
    EXPECT_EQ(family.changed, 1);
    EXPECT_FALSE(device->isCapturing());
    EXPECT_FALSE(family.enumerator->backends[0]->streaming());
    try {
        device->start(configuration);
        ADD_FAILURE() << "a removed device started";
    } catch (const CaptureError& e) {
        EXPECT_EQ(e, CaptureError::deviceNotFound());
    }

    family.enumerator->set({camera("0x01000000aaaa0001", "Desk Cam")});
    family.main.drain();
    EXPECT_EQ(family.changed, 2);
    auto back = family.provider->devices();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_NE(back[0], device);
    EXPECT_EQ(back[0]->info().id, device->info().id);
}

TEST(UVCCaptureProvider, ACameraReportingItselfGoneMakesTheFamilyLookAgain) {
    Family family;
    family.enumerator->cameras = {camera("0x01000000aaaa0001", "Desk Cam")};
    auto device = family.provider->devices()[0];
    device->start(CaptureConfiguration::standard());
    {
        std::lock_guard g(family.enumerator->mutex);
        family.enumerator->cameras.clear();
    }
    family.enumerator->backends[0]->unplug();
    ASSERT_TRUE(test::waitFor([&] { return family.main.pending() > 0; }));
    family.main.drain();
    EXPECT_EQ(family.changed, 1);
    EXPECT_TRUE(family.provider->devices().empty());
    EXPECT_TRUE(std::static_pointer_cast<UVCCaptureDevice>(device)->isRemoved());
}

}  // namespace
}  // namespace velmorant
