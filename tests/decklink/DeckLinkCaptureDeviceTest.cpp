// DeckLink inputs as capture devices and the DeckLink family, over the simulated driver: format
// choice, errors, frames and sound at the broadcast rates, signal, detected formats, unplugging.
#include <gtest/gtest.h>

#include "DeckLinkTestSupport.h"
#include "devices/decklink/DeckLinkCaptureProvider.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using namespace decklink;
using test::DeviceRecorder;

// A card named "Studio A", its bridge and its capture device, all on one clock the test moves by
// hand. The device is made in the constructor body because it needs both the card and the clock.
// The order of the modes matters: a request that matches none of them falls back to the first, and
// the format test counts its indices from this list.
struct Device {
    explicit Device(std::vector<SimulatedMode> modes = {SimulatedMode::hd720p5994(), SimulatedMode::hd1080i5994(),
                                                        SimulatedMode::hd1080p5994(), SimulatedMode::hd1080p2997(),
                                                        SimulatedMode::hd1080p50(), SimulatedMode::pal576i50(),
                                                        SimulatedMode::uhd2160p50Rec2020()})
        : card(SimulatedDeckLink::make("Studio A", 0xab12, std::move(modes))) {
        device = DeckLinkCaptureDevice::create(
            DLCaptureDevice::create(card, DLDeviceInfo(*card, [] { return false; }), clock), clock);
        device->setDelegate(recorder);
    }
    SimulatedInput& input() { return *card->simulatedInput; }
    // The drain comes before returning because the tests read the recorder straight after this
    // call. Without it a frame could still be on its way when they look.
    void deliver(std::shared_ptr<SimulatedFrame> frame, std::shared_ptr<SimulatedAudioPacket> audio = nullptr) {
        input().deliver(std::move(frame), std::move(audio));
        input().drain();
    }

    TestHostClock clock;
    std::shared_ptr<SimulatedDeckLink> card;
    std::shared_ptr<DeckLinkCaptureDevice> device;
    std::shared_ptr<DeviceRecorder> recorder = std::make_shared<DeviceRecorder>();
};

CaptureConfiguration request(int64_t width, int64_t height, FrameRate rate, ScanMode scan = ScanMode::progressive,
                             CapturePixelFormat pixel = CapturePixelFormat::yuv422_8bit) {
    auto c = CaptureConfiguration::standard();
    c.format.width = width;
    c.format.height = height;
    c.format.frameRate = rate;
    c.format.scanMode = scan;
    c.format.pixelFormat = pixel;
    c.audioChannels = 2;
    return c;
}

TEST(DeckLinkCaptureDevice, ConnectionBitsBothWays) {
    // Each physical connection has its own bit. USB and virtual have none and map to 0, so they
    // can never come back out of a mask.
    const std::pair<CaptureConnection, uint32_t> table[] = {
        {CaptureConnection::sdi, 1},       {CaptureConnection::hdmi, 2},       {CaptureConnection::opticalSDI, 4},
        {CaptureConnection::component, 8}, {CaptureConnection::composite, 16}, {CaptureConnection::sVideo, 32},
        {CaptureConnection::usb, 0},       {CaptureConnection::virtual_, 0}};
    for (auto [connection, bit] : table) EXPECT_EQ(DeckLinkCaptureDevice::connectionBit(connection), bit);
    // 0x3F is 1 + 2 + 4 + 8 + 16 + 32, so all six connections with a bit are listed. The mask
    // below, 2 | 16, must give just HDMI and composite, lowest bit first.
    EXPECT_EQ(DeckLinkCaptureDevice::connections(0x3F).size(), 6u);
    EXPECT_EQ(DeckLinkCaptureDevice::connections(2 | 16),
              (std::vector<CaptureConnection>{CaptureConnection::hdmi, CaptureConnection::composite}));
    Device d;
    EXPECT_EQ(d.device->info().inputs, (std::vector<CaptureConnection>{CaptureConnection::sdi, CaptureConnection::hdmi}));
    // The persistent ID is the card's number in lowercase hex without a prefix: 0xab12 becomes
    // "ab12".
    EXPECT_EQ(d.device->info().id, (CaptureDeviceID{CaptureManufacturer::blackmagic, "ab12"}));
}

TEST(DeckLinkCaptureDevice, FormatsOfModesWithScanAndColourspace) {
    Device d;
    auto formats = d.device->supportedFormats(CaptureConnection::sdi);
    // Six modes with both depths, PAL with 8-bit only.
    ASSERT_EQ(formats.size(), 13u);
    // Formats follow the order of the modes, with the 8-bit one before the 10-bit one. Index 0 and
    // 1 are therefore both 720p59.94, and index 2 is the 8-bit 1080i59.94.
    EXPECT_EQ(formats[0].standardName(), "720p59.94");
    EXPECT_EQ(formats[0].colorspace, VideoColorspace::rec709);
    EXPECT_EQ(formats[1].pixelFormat, CapturePixelFormat::yuv422_10bit);
    EXPECT_EQ(formats[2].scanMode, ScanMode::interlacedUpperFieldFirst);
    EXPECT_EQ(formats[2].standardName(), "1080i59.94");
    // Five modes of two formats each come before PAL, so it sits at 5 × 2 = 10. Having a single
    // format, it leaves index 11 to the UHD mode. A mode added or moved in the fixture shifts
    // these numbers.
    const auto& pal = formats[10];
    EXPECT_EQ(pal.height, 576);
    EXPECT_EQ(pal.scanMode, ScanMode::interlacedLowerFieldFirst);
    EXPECT_EQ(pal.colorspace, VideoColorspace::rec601);
    EXPECT_EQ(formats[11].colorspace, VideoColorspace::rec2020);
    EXPECT_EQ(formats[11].height, 2160);

    DLDisplayMode psf;
    psf.height = 1080;
    psf.frameDuration = 1001;
    psf.timeScale = 24000;
    psf.scanMode = 3;
    EXPECT_EQ(DeckLinkCaptureDevice::format(psf, CapturePixelFormat::yuv422_8bit).scanMode,
              ScanMode::progressiveSegmentedFrame);
    // A mode left at its defaults must still give a usable frame rate, so the conversion falls
    // back to 1/30 instead of passing on a rate that nothing can divide by.
    DLDisplayMode noRate;
    EXPECT_EQ(DeckLinkCaptureDevice::format(noRate, CapturePixelFormat::yuv422_8bit).frameRate, FrameRate(1, 30));
}

TEST(DeckLinkCaptureDevice, StartPicksTheExactModeOrTheFirstAndTheDepthTheModeCanDo) {
    // What to ask for, and what must come of it: the four-character codes of the mode and pixel
    // format passed to the driver, and the pixel format the device then reports as active.
    struct Case {
        const char* name;
        CaptureConfiguration config;
        const char* mode;
        const char* pixel;
        CapturePixelFormat active;
    };
    // The codes are case-sensitive: "Hp59" is the 1080-line mode and "hp59" the 720-line one. The
    // space in "pal " belongs to the code. 1080p29.97 and 1080i59.94 are asked for with the same
    // 1001/30000, since an interlaced rate counts whole frames and not fields, so only the scan
    // mode tells them apart.
    const Case cases[] = {
        {"1080p59.94", request(1920, 1080, {1001, 60000}), "Hp59", "2vuy", CapturePixelFormat::yuv422_8bit},
        {"1080p29.97 10-bit", request(1920, 1080, {1001, 30000}, ScanMode::progressive, CapturePixelFormat::yuv422_10bit),
         "Hp29", "v210", CapturePixelFormat::yuv422_10bit},
        {"1080i59.94", request(1920, 1080, {1001, 30000}, ScanMode::interlacedUpperFieldFirst), "Hi59", "2vuy",
         CapturePixelFormat::yuv422_8bit},
        {"1080p50", request(1920, 1080, {1, 50}), "Hp50", "2vuy", CapturePixelFormat::yuv422_8bit},
        {"not offered: the first mode", request(1920, 1080, {1, 24}), "hp59", "2vuy", CapturePixelFormat::yuv422_8bit},
        {"10-bit on an 8-bit-only mode",
         request(720, 576, {1, 25}, ScanMode::interlacedLowerFieldFirst, CapturePixelFormat::yuv422_10bit), "pal ",
         "2vuy", CapturePixelFormat::yuv422_8bit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new device for each case keeps the list of driver calls starting from empty, which the
        // index below relies on.
        Device d;
        test::LogCapture log;
        d.device->start(c.config);
        // Enabling video is the second call the input sees. Using at() makes a start that stopped
        // earlier throw and fail the test instead of reading past the end of the list.
        EXPECT_EQ(d.input().calls().at(1), std::string("enableVideoInput ") + c.mode + " " + c.pixel + " 1");
        ASSERT_TRUE(d.device->activeFormat());
        EXPECT_EQ(d.device->activeFormat()->pixelFormat, c.active);
        // Starting says nothing about the signal. The status stays unknown until a frame has shown
        // whether there is one.
        EXPECT_EQ(d.device->signalStatus(), SignalStatus::unknown());
        EXPECT_TRUE(log.contains("DeckLink start: Studio A SDI " + d.device->activeFormat()->description() + " auto=true"))
            << testing::PrintToString(log.messages());
        d.device->stop();
        EXPECT_TRUE(log.contains("DeckLink stop: Studio A"));
    }
}

TEST(DeckLinkCaptureDevice, StartErrorsBecomeCaptureErrors) {
    // Each case breaks one thing before the start, and the start must turn it into the expected
    // error.
    struct Case {
        const char* name;
        std::function<void(Device&)> arrange;
        CaptureError expected;
    };
    // The failures come at different depths. A removed device or an empty mode list leaves nothing
    // to open, a refused mode fails when video is enabled, and the streams case fails after video
    // was enabled. Access denied is told apart from other refusals, as a busy device.
    const Case cases[] = {
        {"busy", [](Device& d) { d.input().enableVideoResults = {Result::accessDenied}; }, CaptureError::deviceBusy()},
        {"refused", [](Device& d) { d.input().enableVideoResults = {Result::fail}; },
         CaptureError::startFailed("The device refused the video mode.")},
        {"streams", [](Device& d) { d.input().startStreamsResult = Result::fail; },
         CaptureError::startFailed("The device could not start streaming.")},
        {"no modes", [](Device& d) { d.input().modes.clear(); },
         CaptureError::unsupportedFormat(request(1920, 1080, {1001, 60000}).format.description())},
        {"removed", [](Device& d) { d.device->markRemoved(); }, CaptureError::deviceNotFound()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Device d;
        c.arrange(d);
        try {
            d.device->start(request(1920, 1080, {1001, 60000}));
            ADD_FAILURE() << "started";
        } catch (const CaptureError& e) {
            EXPECT_EQ(e, c.expected) << e.message();
        }
        // A failed start must leave no active format behind, even when the video mode had already
        // been accepted.
        EXPECT_FALSE(d.device->activeFormat());
    }
}

TEST(DeckLinkCaptureDevice, UsbAndVirtualAskTheCardWithoutAConnection) {
    Device d;
    d.input().modes = {SimulatedMode::hd1080p5994()};
    // One mode with both depths gives two formats, although USB has no connection bit to ask the
    // driver with.
    EXPECT_EQ(d.device->supportedFormats(CaptureConnection::usb).size(), 2u);
    d.device->start([] {
        auto c = request(1920, 1080, {1001, 60000});
        c.connection = CaptureConnection::virtual_;
        return c;
    }());
    // Connection 0 leaves the card's input as it was.
    EXPECT_EQ(d.card->configured(configVideoInputConnection), 1);
}

class DeckLinkCaptureDeviceRates : public ::testing::TestWithParam<SimulatedMode> {};

TEST_P(DeckLinkCaptureDeviceRates, FramesAndSoundCarryTheCardsTimes) {
    const SimulatedMode mode = GetParam();
    Device d;
    auto config = request(mode.width, mode.height, FrameRate(int32_t(mode.frameDuration), int32_t(mode.timeScale)));
    d.device->start(config);
    // Integer division drops the part sample: 48000 × 1001 / 60000 is 800.8 and gives 800, 29.97
    // gives 1601, and 50 gives exactly 960. The loss does not add up over the frames, because each
    // packet's time is worked out from the frame number and not from the samples sent before.
    const int64_t samplesPerFrame = 48000 * mode.frameDuration / mode.timeScale;
    std::vector<int64_t> hostTimes;
    for (int64_t i = 0; i < 4; ++i) {
        // One frame in nanoseconds, 16683333 at 59.94. The clock moves before the delivery, so the
        // noted time is the one the frame must carry as its host time.
        d.clock.advance(mode.frameDuration * 1'000'000'000 / mode.timeScale);
        hostTimes.push_back(d.clock.now());
        // Numbering from 100 makes the stream times start well away from zero. At 59.94 the first
        // is 100 × 1001 / 60000, about 1.668 seconds, so a device that counted frames from its own
        // start would fail here.
        auto frame = SimulatedFrame::make(mode, pixelFormat8BitYUV, 100 + i);
        frame->timecodeKind = SimulatedFrame::TimecodeKind::text;
        frame->timecodeText = "01:00:00:0" + std::to_string(i);
        d.deliver(frame, SimulatedAudioPacket::make(samplesPerFrame, 2, 32, (100 + i) * mode.frameDuration, mode.timeScale));
    }
    std::lock_guard lock(d.recorder->mutex);
    // The sizes are asserted, not just expected, because the loop below indexes both lists up to
    // four.
    ASSERT_EQ(d.recorder->frames.size(), 4u);
    ASSERT_EQ(d.recorder->audio.size(), 4u);
    for (int64_t i = 0; i < 4; ++i) {
        const auto& f = d.recorder->frames[size_t(i)];
        EXPECT_EQ(f.format, *d.device->activeFormat());
        EXPECT_EQ(f.format.frameRate, config.format.frameRate);
        EXPECT_EQ(f.streamTime, MediaTime::make((100 + i) * mode.frameDuration, int32_t(mode.timeScale)));
        EXPECT_EQ(f.duration, MediaTime::make(mode.frameDuration, int32_t(mode.timeScale)));
        EXPECT_TRUE(f.hardwareTime);
        EXPECT_EQ(f.hostTime, HostTime::toMediaTime(hostTimes[size_t(i)]));
        EXPECT_EQ(f.timecode, "01:00:00:0" + std::to_string(i));
        EXPECT_EQ(f.pixelBuffer->format(), PixelFormat::uyvy422);
        EXPECT_TRUE(f.inputFrames.empty());
        EXPECT_FALSE(f.presentedAt);
        // The stream time in seconds, on the clock the sound's is on too.
        ASSERT_TRUE(f.mediaTime);
        EXPECT_DOUBLE_EQ(*f.mediaTime, double((100 + i) * mode.frameDuration) / double(mode.timeScale));

        const auto& a = d.recorder->audio[size_t(i)];
        EXPECT_EQ(a.format, (AudioFormat{48000, 2, 32}));
        EXPECT_EQ(a.frameCount, samplesPerFrame);
        // Two channels of four bytes for each sample, so 800 samples take 6400 bytes.
        EXPECT_EQ(a.data->size(), size_t(samplesPerFrame * 2 * 4));
        // The packet and its picture start at the same moment on the card's clock.
        EXPECT_EQ(a.streamTime, f.streamTime);
        EXPECT_EQ(a.hostTime, f.hostTime);
        ASSERT_TRUE(a.mediaTime);
        EXPECT_NEAR(*a.mediaTime, *f.mediaTime, 1e-9);
    }
}

// Test names may hold only letters, digits and underscores, so the cases are named by index:
// rate0, rate1 and rate2.
INSTANTIATE_TEST_SUITE_P(BroadcastRates, DeckLinkCaptureDeviceRates,
                         ::testing::Values(SimulatedMode::hd1080p5994(), SimulatedMode::hd1080p2997(),
                                           SimulatedMode::hd1080p50()),
                         [](const auto& info) { return "rate" + std::to_string(info.index); });

TEST(DeckLinkCaptureDevice, SignalLossAndReturnAreToldWithTheActiveFormat) {
    Device d;
    d.device->start(request(1920, 1080, {1001, 60000}));
    test::LogCapture log;
    auto mode = SimulatedMode::hd1080p5994();
    auto lost = SimulatedFrame::make(mode, pixelFormat8BitYUV, 1);
    // The flagged frame lies between two good ones, so the status has to change in both
    // directions.
    lost->frameFlags = frameHasNoInputSource;
    d.deliver(SimulatedFrame::make(mode, pixelFormat8BitYUV, 0));
    d.deliver(lost);
    d.deliver(SimulatedFrame::make(mode, pixelFormat8BitYUV, 2));
    std::lock_guard lock(d.recorder->mutex);
    const auto active = *d.device->activeFormat();
    // The first good frame already counts as a change, from unknown to locked, which makes three
    // reports for three frames. The frame without a signal is still handed on, only marked as not
    // valid.
    EXPECT_EQ(d.recorder->signals,
              (std::vector<SignalStatus>{SignalStatus::locked(active), SignalStatus::noSignal(), SignalStatus::locked(active)}));
    EXPECT_FALSE(d.recorder->frames[1].hasValidSignal);
    EXPECT_TRUE(log.contains("Signal lost on Studio A"));
    EXPECT_TRUE(log.contains("Signal locked on Studio A"));
    EXPECT_EQ(d.device->signalStatus(), SignalStatus::locked(active));
}

TEST(DeckLinkCaptureDevice, DetectedFormatsBecomeTheActiveFormat) {
    Device d;
    d.device->start(request(1920, 1080, {1001, 60000}));
    test::LogCapture log;
    // 59.94 → 29.97 in 10-bit, then → 50 in 8-bit.
    d.input().changeFormat(eventDisplayModeChanged, SimulatedMode::hd1080p2997().code, detected10BitDepth | detectedRGB444);
    // The change is handled by the time the drain returns, and only then is the active format
    // worth reading.
    d.input().drain();
    auto tenBit = *d.device->activeFormat();
    EXPECT_EQ(tenBit.pixelFormat, CapturePixelFormat::yuv422_10bit);
    EXPECT_EQ(tenBit.frameRate, FrameRate(1001, 30000));
    d.deliver(SimulatedFrame::make(SimulatedMode::hd1080p2997(), pixelFormat10BitYUV, 7));
    d.input().changeFormat(eventDisplayModeChanged, SimulatedMode::hd1080p50().code, 0);
    d.input().drain();
    std::lock_guard lock(d.recorder->mutex);
    // Only the two detected changes are reported. The format chosen by the start itself is not.
    ASSERT_EQ(d.recorder->formats.size(), 2u);
    EXPECT_EQ(d.recorder->formats[0], tenBit);
    EXPECT_EQ(d.recorder->formats[1].frameRate, FrameRate(1, 50));
    EXPECT_EQ(d.recorder->formats[1].pixelFormat, CapturePixelFormat::yuv422_8bit);
    ASSERT_EQ(d.recorder->frames.size(), 1u);
    // The frame came between the two changes, so it must keep the 10-bit format that was active on
    // its arrival, not the one set later.
    EXPECT_EQ(d.recorder->frames[0].format, tenBit);
    EXPECT_EQ(d.recorder->frames[0].streamTime, MediaTime::make(7 * 1001, 30000));
    EXPECT_TRUE(log.contains("DeckLink detected format: " + tenBit.description()));
}

TEST(DeckLinkCaptureDevice, FailuresAndDropsAreLoggedAndFailuresTold) {
    Device d;
    d.device->start(request(1920, 1080, {1001, 60000}));
    test::LogCapture log;
    // Set after the first start, so that start succeeds and the refusal hits the re-opening that
    // the format change brings about.
    d.input().enableVideoResults = {Result::fail};
    d.input().changeFormat(eventDisplayModeChanged, SimulatedMode::hd1080p50().code, 0);
    auto broken = SimulatedFrame::make(SimulatedMode::hd1080p5994(), pixelFormat8BitYUV, 0);
    // With no pixels the bridge has nothing to copy, so it counts the frame as dropped.
    broken->pixels.clear();
    d.input().drain();
    // The streams are paused now; restart them to see the broken frame.
    d.device->start(request(1920, 1080, {1001, 60000}));
    d.deliver(broken);
    std::lock_guard lock(d.recorder->mutex);
    // One failure only, from the re-opening. The dropped frame goes to the log and is not told to
    // the delegate as an error.
    EXPECT_EQ(d.recorder->failures,
              std::vector<CaptureError>{CaptureError::hardware("Could not re-open the input on the detected format.")});
    EXPECT_TRUE(log.contains("DeckLink error on Studio A: Could not re-open the input on the detected format."));
    EXPECT_TRUE(log.contains("DeckLink bridge dropped 1 frame(s) (buffer pool exhausted)"));
}

TEST(DeckLinkCaptureDevice, FramesBeforeAnyStartAreDropped) {
    Device d;
    DLCaptureDevice& bridge = *d.device->bridge();
    // Calls the device's frame callback directly, because an input that was never started would
    // not deliver. With no active format to give the frame, the device must not pass it on.
    d.device->didReceiveFrame(bridge, PixelBuffer::create(PixelFormat::uyvy422, 16, 16), 0, 1, 50, 0, true, {});
    std::lock_guard lock(d.recorder->mutex);
    EXPECT_TRUE(d.recorder->frames.empty());
}

// MARK: provider

struct Family {
    // The hub is built from the API, so `api` has to stay declared before `hub`.
    Family() : api(std::make_shared<SimulatedDeckLinkApi>()), hub(DLDiscoveryHub::create({api, {}})) {}
    std::shared_ptr<DeckLinkCaptureProvider> make() {
        auto p = DeckLinkCaptureProvider::create(*hub);
        // The connection is kept in the fixture so that the count goes on after this returns. It
        // is declared last, so it is destroyed before the counter its callback writes to.
        changed = p->connectDevicesDidChange([this] { ++changes; });
        return p;
    }
    std::vector<std::string> names(const CaptureDeviceProvider& p) {
        std::vector<std::string> list;
        for (const auto& d : p.devices()) list.push_back(d->info().name);
        return list;
    }
    std::shared_ptr<SimulatedDeckLinkApi> api;
    std::shared_ptr<DLDiscoveryHub> hub;
    std::atomic<int> changes{0};
    Connection changed;
};

TEST(DeckLinkCaptureProvider, ListsArrivalsByNameAndRetiresDepartures) {
    Family f;
    auto b = SimulatedDeckLink::make("Studio B", 0xb, {SimulatedMode::hd1080p5994()});
    auto a = SimulatedDeckLink::make("Studio A", 0xa, {SimulatedMode::hd1080p5994()});
    b->ints[attributeDeviceInterface] = decklink::fourCC("eth ");
    f.api->plug(b);
    auto provider = f.make();
    EXPECT_TRUE(provider->availability().isAvailable());
    test::LogCapture log;
    provider->startMonitoring();
    // The second start must change nothing. If it listed cards again, the count of changes below
    // would be more than 2.
    provider->startMonitoring();
    ASSERT_TRUE(test::waitFor([&] { return provider->devices().size() == 1; }));
    f.api->plug(a);
    f.hub->drain();
    // Studio B was plugged in first, yet Studio A leads the list, which is ordered by name. The
    // two changes are one for each arrival.
    EXPECT_EQ(f.names(*provider), (std::vector<std::string>{"Studio A", "Studio B"}));
    EXPECT_EQ(f.changes.load(), 2);
    EXPECT_TRUE(log.contains("DeckLink: API 16.0 installed, SDK 16.0 compiled"));
    EXPECT_TRUE(log.contains("DeckLink arrived: Studio B [DeckLink Duo 2] id=b bus="));
    EXPECT_TRUE(log.contains("DeckLink arrived: Studio A [DeckLink Duo 2] id=a bus=PCIe") ||
                log.contains("DeckLink arrived: Studio A [DeckLink Duo 2] id=a bus=Thunderbolt"));

    // This reference keeps the device alive after the provider has dropped it, so the test can see
    // what a retired device does.
    auto device = provider->devices()[0];
    auto session = std::make_shared<DeviceRecorder>();
    device->setDelegate(session);
    device->start(request(1920, 1080, {1001, 60000}));
    f.api->unplug(a);
    f.hub->drain();
    EXPECT_EQ(f.names(*provider), std::vector<std::string>{"Studio B"});
    // Unplugging during capture tells the delegate exactly once and ends the capture. From then on
    // the old object refuses to start.
    EXPECT_EQ(session->removals, 1);
    EXPECT_FALSE(device->isCapturing());
    EXPECT_TRUE(log.contains("DeckLink removed: id=a"));
    try {
        device->start(request(1920, 1080, {1001, 60000}));
        ADD_FAILURE();
    } catch (const CaptureError& e) {
        EXPECT_EQ(e, CaptureError::deviceNotFound());
    }
    // The card comes back: a new device object.
    f.api->plug(a);
    f.hub->drain();
    auto back = provider->devices()[0];
    // The retired object is not brought back to life, so whoever held it has to take the new one
    // from the list.
    EXPECT_NE(back, device);
    EXPECT_NO_THROW(back->start(request(1920, 1080, {1001, 60000})));
    back->stop();
}

TEST(DeckLinkCaptureProvider, WithoutTheDriverTheListIsEmptyAndTheReasonSaysWhy) {
    struct Case {
        std::string reason;
        std::string expected;
    };
    const Case cases[] = {
        {"", "Blackmagic Desktop Video is not installed. Install it from https://www.blackmagicdesign.com/support, "
             "then relaunch."},
        {"The DeckLink adapter x is of another version.", "The DeckLink adapter x is of another version."},
    };
    for (const auto& c : cases) {
        auto api = std::make_shared<SimulatedDeckLinkApi>();
        // Monitoring without a driver must neither throw nor list anything. It leaves one line in
        // the log, while the availability carries the text meant for the operator.
        api->installed = false;
        auto hub = DLDiscoveryHub::create({api, c.reason});
        auto provider = DeckLinkCaptureProvider::create(*hub);
        test::LogCapture log;
        provider->startMonitoring();
        hub->drain();
        EXPECT_EQ(provider->availability(), ProviderAvailability::unavailable(c.expected));
        EXPECT_TRUE(provider->devices().empty());
        EXPECT_TRUE(log.contains("DeckLink: Desktop Video not installed; provider disabled"));
    }
}

}  // namespace
}  // namespace velmorant
