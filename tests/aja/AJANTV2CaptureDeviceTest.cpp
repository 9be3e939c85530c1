// AJA card inputs as capture devices and the AJA family's provider, over a simulated card.
#include <gtest/gtest.h>

#include "AJATestSupport.h"
#include "capture/CaptureFakes.h"
#include "devices/aja/AJANTV2CaptureProvider.h"

using namespace velmorant;
using namespace velmorant::aja;
using velmorant::test::waitFor;

namespace {
constexpr uint32_t deviceSdi1Source = 5;

class Events final : public CaptureDeviceDelegate {
public:
    mutable std::mutex mutex;
    std::vector<std::string> log;
    std::vector<CaptureFormat> frameFormats;
    std::vector<CaptureError> failures;

    void didReceiveFrame(CaptureDevice&, const CaptureFrame& frame) override {
        std::lock_guard lock(mutex);
        frameFormats.push_back(frame.format);
    }
    void didReceiveAudio(CaptureDevice&, const CaptureAudioPacket&) override {}
    void signalDidChange(CaptureDevice&, const SignalStatus& status) override {
        std::lock_guard lock(mutex);
        log.push_back(status.isLocked() ? "locked" : "lost");
    }
    void didDetectFormat(CaptureDevice&, const CaptureFormat& format) override {
        std::lock_guard lock(mutex);
        log.push_back("detected " + format.id());
    }
    void didFail(CaptureDevice&, const CaptureError& error) override {
        std::lock_guard lock(mutex);
        failures.push_back(error);
    }
    void didWarn(CaptureDevice&, const std::string& text) override {
        std::lock_guard lock(mutex);
        log.push_back("warn " + text);
    }
    void captureDeviceWasRemoved(CaptureDevice&) override {
        std::lock_guard lock(mutex);
        log.push_back("removed");
    }
    std::vector<std::string> read() const {
        std::lock_guard lock(mutex);
        return log;
    }
    /// The formats of the frames so far; frames arrive on the capture thread.
    std::vector<CaptureFormat> formats() const {
        std::lock_guard lock(mutex);
        return frameFormats;
    }
};

struct DeviceRig {
    std::shared_ptr<SimulatedAjaBackend> backend = std::make_shared<SimulatedAjaBackend>();
    std::shared_ptr<SimulatedAjaCardState> card;
    TestHostClock clock;
    std::shared_ptr<AJANTV2CaptureDevice> device;
    std::shared_ptr<Events> events = std::make_shared<Events>();

    explicit DeviceRig(SimulatedCardSpec spec = {}, bool tenBit = true) {
        card = backend->addCard(spec);
        card->setInputFormat(deviceSdi1Source, 24);
        AJAInputInfo info = test::sdiInput(spec.serial);
        info.tenBitCapable = tenBit;
        device = AJANTV2CaptureDevice::create(AJACaptureDevice::create(info, backend, clock), clock);
        device->setDelegate(events);
    }
    ~DeviceRig() { device->stop(); }
};

CaptureConfiguration request(int width, int height, FrameRate rate, CapturePixelFormat pixel, bool detect = false) {
    CaptureConfiguration c = CaptureConfiguration::standard();
    c.format.width = width;
    c.format.height = height;
    c.format.frameRate = rate;
    c.format.pixelFormat = pixel;
    c.autoDetectFormat = detect;
    c.audioChannels = 2;
    return c;
}
}  // namespace

TEST(AJANTV2CaptureDevice, InfoAndFormatsFollowTheBridge) {
    DeviceRig rig;
    const CaptureDeviceInfo info = rig.device->info();
    EXPECT_EQ(info.id, (CaptureDeviceID{CaptureManufacturer::aja, "00T12345-sdi1"}));
    EXPECT_EQ(info.name, "Kona 5 · SDI 1");
    EXPECT_EQ(info.inputs, std::vector<CaptureConnection>{CaptureConnection::sdi});
    EXPECT_TRUE(info.supportsFormatDetection);
    EXPECT_FALSE(rig.device->activeFormat());
    EXPECT_EQ(rig.device->signalStatus(), SignalStatus::unknown());

    auto formats = rig.device->supportedFormats(CaptureConnection::sdi);
    const size_t modes = rig.device->bridge()->supportedModes().size();
    ASSERT_EQ(formats.size(), 2 * modes);
    EXPECT_EQ(formats[0].standardName(), "1080p59.94");
    EXPECT_EQ(formats[0].pixelFormat, CapturePixelFormat::yuv422_8bit);
    EXPECT_EQ(formats[1].pixelFormat, CapturePixelFormat::yuv422_10bit);
    EXPECT_EQ(formats[0].width, formats[1].width);
    EXPECT_EQ(formats[0].frameRate, formats[1].frameRate);

    DeviceRig eightBit({}, false);
    EXPECT_EQ(eightBit.device->supportedFormats(CaptureConnection::sdi).size(), modes);
    // 1080i59.94 maps to upper field first, rec709; 525i to rec601.
    auto interlaced = AJANTV2CaptureDevice::format(*AJAVideoMode::modeForFormat(*rig.backend, 2),
                                                   CapturePixelFormat::yuv422_8bit);
    EXPECT_EQ(interlaced.scanMode, ScanMode::interlacedUpperFieldFirst);
    EXPECT_EQ(interlaced.standardName(), "1080i59.94");
    EXPECT_EQ(AJANTV2CaptureDevice::format(*AJAVideoMode::modeForFormat(*rig.backend, 32),
                                           CapturePixelFormat::yuv422_8bit).colorspace,
              VideoColorspace::rec601);
}

TEST(AJANTV2CaptureDevice, StartPicksTheModeAndPixelFormat) {
    SimulatedCardSpec spec;
    spec.videoFormats = {24, 23};  // no 1080p29.97
    DeviceRig rig(spec);
    rig.device->start(request(1920, 1080, FrameRate(1001, 30000), CapturePixelFormat::yuv422_8bit));
    ASSERT_TRUE(rig.device->activeFormat());
    EXPECT_EQ(rig.device->activeFormat()->standardName(), "1080p59.94");
    rig.device->stop();
    rig.device->start(request(1920, 1080, FrameRate(1, 50), CapturePixelFormat::yuv422_10bit));
    EXPECT_EQ(rig.device->activeFormat()->standardName(), "1080p50");
    EXPECT_EQ(rig.device->activeFormat()->pixelFormat, CapturePixelFormat::yuv422_10bit);
    rig.device->stop();

    DeviceRig eightBit({}, false);
    eightBit.device->start(request(1920, 1080, FrameRate(1001, 60000), CapturePixelFormat::yuv422_10bit));
    EXPECT_EQ(eightBit.device->activeFormat()->pixelFormat, CapturePixelFormat::yuv422_8bit);
    eightBit.card->pushFrames(0, 1);
    ASSERT_TRUE(waitFor([&] { return !eightBit.events->formats().empty(); }));
    EXPECT_EQ(eightBit.events->formats()[0].pixelFormat, CapturePixelFormat::yuv422_8bit);
}

TEST(AJANTV2CaptureDevice, StartErrorsMapToCaptureErrors) {
    struct Case {
        const char* name;
        std::function<void(SimulatedCardSpec&)> spec;
        bool inUse;
        CaptureError expected;
    };
    const Case cases[] = {
        {"in use", [](SimulatedCardSpec& s) { s.multiFormat = false; }, true, CaptureError::deviceBusy()},
        {"playback-only", [](SimulatedCardSpec& s) { s.canCapture = false; }, false,
         CaptureError::startFailed("This card is playback-only")},
        {"not ready", [](SimulatedCardSpec& s) { s.ready = false; }, false,
         CaptureError::startFailed("The card is not ready (is AJA Desktop Software installed and the card powered?)")},
    };
    for (const auto& c : cases) {
        SimulatedCardSpec spec;
        c.spec(spec);
        DeviceRig rig(spec);
        rig.card->setStreamInUse(c.inUse);
        try {
            rig.device->start(request(1920, 1080, FrameRate(1001, 60000), CapturePixelFormat::yuv422_8bit));
            ADD_FAILURE() << c.name;
        } catch (const CaptureError& error) {
            EXPECT_EQ(error, c.expected) << c.name;
        }
        EXPECT_FALSE(rig.device->activeFormat());
    }
    SimulatedCardSpec none;
    none.videoFormats = {};
    DeviceRig rig(none);
    const auto wanted = request(1920, 1080, FrameRate(1001, 30000), CapturePixelFormat::yuv422_8bit);
    try {
        rig.device->start(wanted);
        ADD_FAILURE();
    } catch (const CaptureError& error) {
        EXPECT_EQ(error, CaptureError::unsupportedFormat(wanted.format.description()));
    }
    rig.device->markRemoved();
    EXPECT_THROW(
        try { rig.device->start(wanted); } catch (const CaptureError& e) {
            EXPECT_EQ(e.kind(), CaptureError::Kind::deviceNotFound);
            throw;
        },
        CaptureError);
}

TEST(AJANTV2CaptureDevice, DetectedChangesKeepThePixelFormatAndBuffersCorrectIt) {
    DeviceRig rig;
    rig.device->start(request(1920, 1080, FrameRate(1001, 60000), CapturePixelFormat::yuv422_10bit, true));
    rig.device->ajaDeviceDidDetectFormatChange(*rig.device->bridge(), *AJAVideoMode::modeForFormat(*rig.backend, 8));
    EXPECT_EQ(rig.device->activeFormat()->standardName(), "1080p29.97");
    EXPECT_EQ(rig.device->activeFormat()->pixelFormat, CapturePixelFormat::yuv422_10bit);
    rig.device->stop();

    // A 'v210' picture while the active format says 8-bit: the format follows the picture.
    DeviceRig eight;
    eight.device->start(request(1920, 1080, FrameRate(1001, 60000), CapturePixelFormat::yuv422_8bit));
    auto picture = PixelBuffer::create(PixelFormat::v210, 1920, 1080);
    eight.device->ajaDeviceDidReceiveFrame(*eight.device->bridge(), picture, 0, 1001, 60000, 0, std::nullopt);
    EXPECT_EQ(eight.device->activeFormat()->pixelFormat, CapturePixelFormat::yuv422_10bit);
    ASSERT_EQ(eight.events->formats().size(), 1u);
    EXPECT_EQ(eight.events->formats()[0].pixelFormat, CapturePixelFormat::yuv422_10bit);
}

TEST(AJANTV2CaptureDevice, FramesBeforeAnyStartAreDroppedAndDropsOnlyLog) {
    DeviceRig rig;
    rig.device->ajaDeviceDidReceiveFrame(*rig.device->bridge(), PixelBuffer::create(PixelFormat::uyvy422, 16, 16), 0,
                                         1001, 30000, 0, std::nullopt);
    EXPECT_TRUE(rig.events->formats().empty());
    test::LogCapture logs;
    rig.device->ajaDeviceDidDropFrames(*rig.device->bridge(), 4);
    EXPECT_TRUE(logs.contains("AJA card dropped 4 frame(s) on Kona 5 · SDI 1 (this computer fell behind)"));
    EXPECT_TRUE(rig.events->read().empty());
    rig.device->ajaDeviceDidFailWithMessage(*rig.device->bridge(), "boom");
    ASSERT_EQ(rig.events->failures.size(), 1u);
    EXPECT_EQ(rig.events->failures[0], CaptureError::hardware("boom"));
    EXPECT_TRUE(logs.contains("AJA error on Kona 5 · SDI 1: boom"));
}

TEST(AJANTV2CaptureProvider, CardsArriveAndGoWithTheirLogsAndRemovalFirst) {
    auto backend = std::make_shared<SimulatedAjaBackend>();
    SimulatedCardSpec spec;
    spec.serial = "00T7";
    spec.inputSources = {5, 6, 1};
    backend->addCard(spec);
    TestHostClock clock;
    AJADiscoveryHub hub(backend, clock);
    test::LogCapture logs;
    auto provider = AJANTV2CaptureProvider::create(hub);
    EXPECT_TRUE(provider->availability().isAvailable());
    auto events = std::make_shared<Events>();
    // What the removed device's receiver had heard when each list change came.
    std::mutex heardMutex;
    std::vector<size_t> heardAtChange;
    auto changes = provider->connectDevicesDidChange([&] {
        std::lock_guard lock(heardMutex);
        heardAtChange.push_back(events->read().size());
    });
    provider->startMonitoring();
    provider->startMonitoring();
    ASSERT_TRUE(waitFor([&] { return provider->devices().size() == 3; }));
    auto devices = provider->devices();
    EXPECT_EQ(devices[0]->info().name, "Kona 5 · HDMI 1");
    EXPECT_EQ(devices[1]->info().name, "Kona 5 · SDI 1");
    EXPECT_TRUE(logs.contains("AJA arrived: Kona 5 · SDI 1 bus=PCIe"));
    EXPECT_TRUE(logs.contains("AJA: NTV2 SDK 18.0.0 compiled; looking for cards"));

    auto hdmi = devices[0];  // the first input the scan finds gone
    hdmi->setDelegate(events);
    // The list holds an input before its arrival is announced: let the three announcements land
    // before counting the removal's.
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(heardMutex);
        return heardAtChange.size() >= 3;
    }));
    {
        std::lock_guard lock(heardMutex);
        heardAtChange.clear();
    }
    backend->removeCard("00T7");
    clock.advance(2'100'000'000);
    ASSERT_TRUE(waitFor([&] { return provider->devices().empty(); }));
    EXPECT_EQ(events->read(), std::vector<std::string>{"removed"});
    {
        std::lock_guard lock(heardMutex);
        ASSERT_EQ(heardAtChange.size(), 3u);  // one per input
        EXPECT_EQ(std::count(heardAtChange.begin(), heardAtChange.end(), 0u), 0) << "a change came before the removal";
    }
    EXPECT_TRUE(logs.contains("AJA removed: 00T7-sdi1"));
    EXPECT_TRUE(logs.contains("AJA removed: 00T7-hdmi1"));
    EXPECT_THROW(hdmi->start(CaptureConfiguration::standard()), CaptureError);
    provider->shutdown();
}

TEST(AJANTV2CaptureProvider, WithoutTheDriverItExplainsAndWatchesNothing) {
    AJADiscoveryHub hub(std::make_shared<NotInstalledAjaBackend>());
    test::LogCapture logs;
    auto provider = AJANTV2CaptureProvider::create(hub);
    EXPECT_EQ(provider->availability(),
              ProviderAvailability::unavailable(
                  "AJA Desktop Software is not installed. Install it from https://www.aja.com/support, then relaunch."));
    provider->startMonitoring();
    EXPECT_TRUE(logs.contains("AJA: driver not installed; KONA/Io cards disabled"));
    EXPECT_EQ(hub.scans(), 0);
    EXPECT_TRUE(provider->devices().empty());
}

TEST(AJACombinedProvider, PartsInOrderAndTheFirstPartsReason) {
    auto usb = std::make_shared<test::FakeProvider>(CaptureManufacturer::aja,
                                                    ProviderAvailability::unavailable("No AJA U-TAP connected."));
    auto cards = std::make_shared<test::FakeProvider>(CaptureManufacturer::aja,
                                                      ProviderAvailability::unavailable("no driver"));
    AJACombinedProvider combined({usb, cards});
    EXPECT_EQ(combined.manufacturer(), CaptureManufacturer::aja);
    EXPECT_EQ(combined.availability(), ProviderAvailability::unavailable("No AJA U-TAP connected."));
    cards->setAvailability(ProviderAvailability::available());
    EXPECT_TRUE(combined.availability().isAvailable());

    DeviceRig a, b;
    usb->setDevices({b.device});
    cards->setDevices({a.device});
    auto devices = combined.devices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0], b.device);
    EXPECT_EQ(devices[1], a.device);

    std::atomic<int> changes{0};
    auto connection = combined.connectDevicesDidChange([&] { ++changes; });
    cards->reportChange();
    usb->reportChange();
    EXPECT_EQ(changes.load(), 2);
    combined.startMonitoring();
    EXPECT_EQ(usb->monitoringStarts.load(), 1);
    EXPECT_EQ(cards->monitoringStarts.load(), 1);
    EXPECT_TRUE(AJACombinedProvider({}).availability().isAvailable());
}
