/*
 * Drives a capture device with a scripted camera, an optional scripted microphone and a clock that
 * the tests set, and checks what it reports. A picture or audio block is pushed into the fake, the
 * device times it and hands it to the delegate, and the delegate records it. Delivery is
 * asynchronous, so tests wait for a count or an event before they look at the result. Start errors
 * show up either as an exception from the start call or, once that has returned, as a failure
 * event.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "capture/CaptureError.h"
#include "devices/uvc/UVCCaptureDevice.h"
#include "support/FakeV4L2Io.h"
#include "support/SimulatedCamera.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using test::SimulatedCamera;
using test::ScriptedMicrophone;

constexpr int64_t second = 1'000'000'000;

// Records everything a device tells, in order.
class RecordingDelegate final : public CaptureDeviceDelegate {
public:
    void didReceiveFrame(CaptureDevice&, const CaptureFrame& frame) override {
        // The lock is needed because the device delivers while the test is polling the counts.
        std::lock_guard g(mutex_);
        // Pictures go back to the device's bounded pool at once, as a session's do.
        pixelFormats.push_back(frame.pixelBuffer ? frame.pixelBuffer->format() : PixelFormat::argb);
        // The stored copy gives up its picture, so the format noted before this is all that
        // remains of it; argb stands in for a frame without a picture.
        frames.push_back(frame);
        frames.back().pixelBuffer = nullptr;
        events.push_back("frame " + std::to_string(frame.format.width) + "x" + std::to_string(frame.format.height));
    }
    void didReceiveAudio(CaptureDevice&, const CaptureAudioPacket& packet) override {
        std::lock_guard g(mutex_);
        packets.push_back(packet);
        events.push_back("audio");
    }
    void signalDidChange(CaptureDevice&, const SignalStatus& status) override {
        std::lock_guard g(mutex_);
        // The states become short texts such as "locked 1080p30", so that tests can compare the
        // order of different kinds of event in one list.
        events.push_back(status.isLocked() ? "locked " + status.format()->standardName()
                         : status.kind() == SignalStatus::Kind::noSignal ? "noSignal" : "unknown");
    }
    void didDetectFormat(CaptureDevice&, const CaptureFormat& format) override {
        std::lock_guard g(mutex_);
        // The width is added because a name such as 1080p30 does not tell it.
        events.push_back("detected " + format.standardName() + " " + std::to_string(format.width));
    }
    void didFail(CaptureDevice&, const CaptureError& error) override {
        std::lock_guard g(mutex_);
        events.push_back(std::string("failed ") + error.what());
    }
    // Left out of the record, so a warning cannot shift the event positions that tests check.
    void didWarn(CaptureDevice&, const std::string& message) override {}
    void captureDeviceWasRemoved(CaptureDevice&) override {
        std::lock_guard g(mutex_);
        events.push_back("removed");
    }
    size_t frameCount() const {
        std::lock_guard g(mutex_);
        return frames.size();
    }
    size_t packetCount() const {
        std::lock_guard g(mutex_);
        return packets.size();
    }
    // Hands out a copy, which the test can search while further events arrive.
    std::vector<std::string> eventList() const {
        std::lock_guard g(mutex_);
        return events;
    }
    bool saw(const std::string& event) const {
        // Goes through eventList, which takes the lock itself. Holding the lock here as well would
        // deadlock, as std::mutex is not recursive.
        auto list = eventList();
        return std::find(list.begin(), list.end(), event) != list.end();
    }

    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::vector<CaptureFrame> frames;
    std::vector<PixelFormat> pixelFormats;
    std::vector<CaptureAudioPacket> packets;
    std::vector<std::string> events;
};

UvcFormat yuyv(int w, int h, std::vector<UvcFrameRateRange> ranges) { return {UvcFourcc::yuyv, w, h, std::move(ranges)}; }

// Two sizes with two rates each. The intervals are seconds per frame: 1/30 is 30 fps and
// 1001/30000 is 29.97. The camera begins in 1280 × 720, so a start at 1920 × 1080 has to change
// its format.
SimulatedCamera::Script webcam() {
    SimulatedCamera::Script s;
    s.formats = {yuyv(1920, 1080, {UvcFrameRateRange::discrete(1, 30), UvcFrameRateRange::discrete(1001, 30000)}),
                 yuyv(1280, 720, {UvcFrameRateRange::discrete(1, 60), UvcFrameRateRange::discrete(1001, 60000)})};
    s.current = s.formats[1];
    return s;
}

// Takes the standard configuration and replaces the format alone. The rate is a frame's length, so
// FrameRate(1, 60) asks for 60 fps.
CaptureConfiguration request(int w, int h, FrameRate rate) {
    CaptureConfiguration c = CaptureConfiguration::standard();
    c.format = UVCFormatChoice::captureFormat(w, h, rate);
    return c;
}

PlatformCaptureDevice cameraRecord() {
    PlatformCaptureDevice c;
    c.uniqueID = "0x14200000046d0825";
    c.manufacturer = "Logitech";
    c.modelID = "UVC Camera VendorID_1133 ProductID_2085";
    c.localizedName = "Desk Cam";
    return c;
}

// Holds a device together with the fakes behind it. The device takes ownership of camera and
// microphone; the plain pointers kept here are for scripting them and are good for as long as the
// device lives. The microphone pointer stays null unless one was asked for.
struct Rig {
    explicit Rig(SimulatedCamera::Script script = webcam(), bool withMicrophone = false, bool microphoneOpens = true) {
        auto cam = std::make_unique<SimulatedCamera>(std::move(script));
        // Taken before the move below, which leaves the unique_ptr empty.
        camera = cam.get();
        std::unique_ptr<ScriptedMicrophone> mic;
        if (withMicrophone) {
            mic = std::make_unique<ScriptedMicrophone>("Desk Cam", microphoneOpens);
            microphone = mic.get();
        }
        device = UVCCaptureDevice::create(cameraRecord(), CaptureManufacturer::usb, std::move(cam), std::move(mic), clock);
        device->setDelegate(delegate);
    }
    // Shuts the device down while clock and delegate still exist.
    ~Rig() { device->shutdown(); }

    // Hands in a picture without waiting for it. The time stamp may be missing or come from a
    // different clock, which is what some tests are about.
    void picture(int w, int h, std::optional<int64_t> pts) {
        camera->push({test::packedPicture(w, h), UvcFourcc::yuyv, w, h, pts});
    }
    // Hands in a picture stamped now and waits until it was delivered.
    void frameNow(int w = 1920, int h = 1080) {
        // Read before the picture goes in. Read afterwards, it might already include the new
        // frame, and the wait would run out.
        const size_t before = delegate->frameCount();
        picture(w, h, clock.now());
        // A timeout fails the test but returns from this helper alone; the calling test carries
        // on.
        ASSERT_TRUE(test::waitFor([&] { return delegate->frameCount() > before; }));
    }

    // Declared ahead of the device, and members are destroyed in reverse order, so the clock
    // outlasts it. It starts at 100 s, which leaves room for stamps that lie well before it.
    TestHostClock clock{100 * second};
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    SimulatedCamera* camera = nullptr;
    ScriptedMicrophone* microphone = nullptr;
    std::shared_ptr<UVCCaptureDevice> device;
};

TEST(UVCCaptureDevice, IdentityFollowsTheCameraRecord) {
    struct Case {
        std::string modelID;
        PlatformCaptureDevice::DeviceType type;
        CaptureManufacturer manufacturer;
        std::string model, bus;
    };
    // A model ID made up of vendor and product numbers gives way to a general name, a readable one
    // is kept, and an empty one becomes "USB video". The last row shows that the manufacturer
    // counts too: the same numeric form gives another name there. The bus follows the device type.
    const Case cases[] = {
        {"UVC Camera VendorID_1133 ProductID_2085", PlatformCaptureDevice::DeviceType::external, CaptureManufacturer::usb, "UVC capture", "USB"},
        {"Cam Link 4K", PlatformCaptureDevice::DeviceType::external, CaptureManufacturer::usb, "Cam Link 4K", "USB"},
        {"", PlatformCaptureDevice::DeviceType::builtIn, CaptureManufacturer::usb, "USB video", "Built-in"},
        {"UVC Camera VendorID_8042 ProductID_1", PlatformCaptureDevice::DeviceType::external, CaptureManufacturer::aja, "U-TAP (UVC)", "USB"},
    };
    for (const auto& c : cases) {
        PlatformCaptureDevice camera = cameraRecord();
        camera.modelID = c.modelID;
        camera.deviceType = c.type;
        EXPECT_EQ(UVCCaptureDevice::modelName(camera, c.manufacturer), c.model);
        EXPECT_EQ(UVCCaptureDevice::busName(camera), c.bus);
    }
    Rig rig(webcam(), true);
    const auto info = rig.device->info();
    EXPECT_EQ(info.id, (CaptureDeviceID{CaptureManufacturer::usb, "0x14200000046d0825"}));
    EXPECT_EQ(info.name, "Desk Cam");
    EXPECT_EQ(info.inputs, std::vector<CaptureConnection>{CaptureConnection::usb});
    EXPECT_EQ(info.maxAudioChannels, 2);
    EXPECT_TRUE(info.supportsFormatDetection);
    // Without a microphone the device offers no audio channels.
    EXPECT_EQ(Rig().device->info().maxAudioChannels, 0);
    // Two sizes times two rates.
    EXPECT_EQ(rig.device->supportedFormats(CaptureConnection::usb).size(), 4u);
}

TEST(UVCCaptureDevice, StartFailuresBecomeTheirCaptureErrors) {
    struct Case {
        const char* what;
        // Changes a fresh webcam script, so each case differs from a working camera in one error.
        std::function<void(SimulatedCamera::Script&)> script;
        CaptureError error;
    };
    // Both permission errors lead to the same text, and EBUSY means a busy device whether opening
    // or applying the format raised it. An error without a meaning of its own keeps the camera's
    // message.
    const Case cases[] = {
        {"access is off", [](auto& s) { s.openError = EACCES; }, CaptureError::startFailed(UVCCaptureDevice::accessOffText)},
        {"not permitted", [](auto& s) { s.openError = EPERM; }, CaptureError::startFailed(UVCCaptureDevice::accessOffText)},
        {"in use", [](auto& s) { s.openError = EBUSY; }, CaptureError::deviceBusy()},
        {"format refused as in use", [](auto& s) { s.applyError = EBUSY; }, CaptureError::deviceBusy()},
        {"node gone", [](auto& s) { s.openError = ENODEV; }, CaptureError::deviceNotFound()},
        {"other", [](auto& s) { s.openError = EIO; }, CaptureError::startFailed("cannot open")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto script = webcam();
        c.script(script);
        Rig rig(script);
        try {
            rig.device->start(request(1920, 1080, FrameRate(1, 30)));
            // Reached when start returns normally; without it a missing exception would pass
            // unnoticed.
            ADD_FAILURE() << "started";
        } catch (const CaptureError& e) {
            EXPECT_EQ(e, c.error);
        }
        // A failed start must not leave the device marked as capturing.
        EXPECT_FALSE(rig.device->isCapturing());
    }
    // Checks the whole sentence, including the opening words that startFailed puts before the text
    // it is given.
    EXPECT_EQ(std::string(CaptureError::startFailed(UVCCaptureDevice::accessOffText).what()),
              "Recording could not start: Camera access is off for Velmorant Vazaro. Allow it under the system "
              "settings → Privacy & Security → Camera.");

    Rig removed;
    removed.device->markRemoved();
    EXPECT_THROW(removed.device->start(request(1920, 1080, FrameRate(1, 30))), CaptureError);
    // The refusal comes before the camera is touched, so not even an attempt to open it is
    // counted.
    EXPECT_EQ(removed.camera->opens(), 0);
}

TEST(UVCCaptureDevice, AStreamThatWillNotStartIsReportedAsAFailure) {
    auto script = webcam();
    script.streamError = EIO;
    Rig rig(script);
    rig.device->start(request(1920, 1080, FrameRate(1, 30)));  // returns before the stream runs
    // The failure arrives through the delegate, as start has already returned by then.
    ASSERT_TRUE(test::waitFor([&] { return !rig.delegate->eventList().empty(); }));
    EXPECT_EQ(rig.delegate->eventList().front(),
              "failed Recording could not start: Video capture would not start Desk Cam");
    EXPECT_FALSE(rig.device->isCapturing());
}

TEST(UVCCaptureDevice, StartAppliesTheBestFormatAndARestartStopsFirst) {
    Rig rig(webcam(), true);
    test::LogCapture log;
    // Stopping an idle device must leave no line in the log, or the list compared below would
    // begin with an extra stop.
    rig.device->stop();  // idle: nothing
    EXPECT_TRUE(log.messages().empty());

    rig.device->start(request(1920, 1080, FrameRate(1001, 30000)));
    auto applied = rig.camera->applied();
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->first.width, 1920);
    // The 29.97 interval has to be chosen over the 1/30 that the camera offers at the same size.
    EXPECT_EQ(applied->second, MediaTime::make(1001, 30000));
    EXPECT_EQ(rig.device->activeFormat()->frameRate, FrameRate(1001, 30000));
    // Starting alone says nothing about the signal; the status stays unknown until a picture
    // arrives.
    EXPECT_EQ(rig.device->signalStatus(), SignalStatus::unknown());
    // Called while still capturing. The stop line between the two start lines below shows that the
    // first run was ended before the second began.
    rig.device->start(request(1280, 720, FrameRate(1001, 60000)));
    EXPECT_EQ(rig.camera->applied()->second, MediaTime::make(1001, 60000));
    rig.device->stop();
    // The second call finds nothing running and must add no line.
    rig.device->stop();

    // Keeps the lines that begin with "UVC st", which takes in start and stop but leaves out the
    // list of formats.
    std::vector<std::string> lines;
    for (const auto& m : log.messages())
        if (m.rfind("UVC st", 0) == 0) lines.push_back(m);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "UVC start: Desk Cam 1920 × 1080 p29.97 YCbCr 4:2:2 8-bit + audio Desk Cam",
                         "UVC stop: Desk Cam",
                         "UVC start: Desk Cam 1280 × 720 p59.94 YCbCr 4:2:2 8-bit + audio Desk Cam",
                         "UVC stop: Desk Cam",
                     }));
    EXPECT_TRUE(log.contains("UVC formats on Desk Cam: 1920x1080@30.00/29.97, 1280x720@60.00/59.94"));
    EXPECT_FALSE(rig.camera->streaming());
    EXPECT_FALSE(rig.microphone->isOpen());
}

TEST(UVCCaptureDevice, AMicrophoneThatWillNotOpenLeavesVideoAlone) {
    Rig rig(webcam(), true, false);
    test::LogCapture log;
    rig.device->start(request(1920, 1080, FrameRate(1, 30)));
    EXPECT_TRUE(log.contains("UVC: audio device Desk Cam could not be added; capturing video only"));
    EXPECT_TRUE(log.contains("UVC start: Desk Cam 1920 × 1080 p30 YCbCr 4:2:2 8-bit"));
    // Shows that pictures still arrive although the microphone failed.
    rig.frameNow();
}

TEST(UVCCaptureDevice, TheRateTheCameraReallyRunsIsReported) {
    auto script = webcam();
    script.runsAt = MediaTime::make(1, 30);  // asked for 29.97, runs 30
    Rig rig(script);
    test::LogCapture log;
    rig.device->start(request(1920, 1080, FrameRate(1001, 30000)));
    // The correction comes as an event after start, so it has to be waited for. From then on the
    // active format names the rate the camera runs at, not the one requested.
    ASSERT_TRUE(test::waitFor([&] { return rig.delegate->saw("detected 1080p30 1920"); }));
    EXPECT_TRUE(log.contains("UVC device runs 1920 × 1080 p30 YCbCr 4:2:2 8-bit (requested 1080p29.97)"));
    EXPECT_EQ(rig.device->activeFormat()->frameRate, FrameRate(1, 30));
}

TEST(UVCCaptureDevice, FramesCarryStreamTimesAtTheFrameRateFromOneAnchor) {
    Rig rig;
    test::LogCapture log;
    rig.device->start(request(1920, 1080, FrameRate(1001, 30000)));
    const int64_t t0 = rig.clock.now();
    // Stamps 1001/30000 s apart; the third is off by 0.4 of a tick and rounds to the nearest.
    const int64_t step = 1001LL * second / 30000;
    const int64_t stamps[] = {t0, t0 + step, t0 + 2 * step + step * 4 / 10};
    // The clock is set 1 ms past each stamp to keep two times apart: the stream time follows the
    // stamp, the host time follows the arrival. Waiting for each frame makes sure it is read
    // before the clock moves on.
    for (int64_t ts : stamps) {
        rig.clock.set(ts + 1'000'000);
        const size_t before = rig.delegate->frameCount();
        rig.picture(1920, 1080, ts);
        ASSERT_TRUE(test::waitFor([&] { return rig.delegate->frameCount() > before; }));
    }
    std::vector<int64_t> values;
    for (const auto& f : rig.delegate->frames) {
        EXPECT_EQ(f.streamTime.timescale, 30000);
        EXPECT_EQ(f.duration, MediaTime::make(1001, 30000));
        values.push_back(f.streamTime.value);
    }
    // In ticks of 1/30000 s a frame is 1001. The third stamp lies 2.4 frames after the first,
    // 2402.4 ticks, and becomes 2402: times round to a tick and are not pulled to a multiple of
    // the frame length.
    EXPECT_EQ(values, (std::vector<int64_t>{0, 1001, 2402}));
    EXPECT_EQ(rig.delegate->pixelFormats, std::vector<PixelFormat>(3, PixelFormat::uyvy422));
    EXPECT_EQ(rig.delegate->frames[1].hostTime, HostTime::toMediaTime(stamps[1] + 1'000'000));
    EXPECT_EQ(rig.delegate->eventList().front(), "locked 1080p29.97");
    EXPECT_TRUE(log.contains("UVC signal: 1080p29.97 on Desk Cam"));

    // A stamp from another clock (10 s away) is replaced by the host clock.
    rig.clock.set(t0 + 3 * step);
    rig.picture(1920, 1080, t0 + 3 * step + 10 * second);
    ASSERT_TRUE(test::waitFor([&] { return rig.delegate->frameCount() == 4; }));
    // Three steps on the host clock are 3003 ticks; the stamp itself would have put the frame
    // another 10 s later.
    EXPECT_EQ(rig.delegate->frames[3].streamTime.value, 3003);
}

TEST(UVCCaptureDevice, AFirstStampFromAnotherClockAnchorsOnTheHostClock) {
    Rig rig;
    rig.device->start(request(1920, 1080, FrameRate(1, 30)));
    // The host clock stands at 100 s, so this stamp is 93 s away from it.
    rig.picture(1920, 1080, 7 * second);  // a driver clock far from the host's
    ASSERT_TRUE(test::waitFor([&] { return rig.delegate->frameCount() == 1; }));
    rig.clock.advance(second / 30);
    rig.picture(1920, 1080, std::nullopt);  // no stamp at all
    ASSERT_TRUE(test::waitFor([&] { return rig.delegate->frameCount() == 2; }));
    EXPECT_EQ(rig.delegate->frames[0].streamTime.value, 0);
    // The clock moved by 33,333,333 ns, just under 1/30 s, which rounds to one whole tick. Both
    // frames were timed by the host clock, so the step between them stays right.
    EXPECT_EQ(rig.delegate->frames[1].streamTime, MediaTime::make(1, 30));
}

TEST(UVCCaptureDevice, APictureOfAnotherSizeCarriesTheDetectedFormat) {
    Rig rig;
    test::LogCapture log;
    rig.device->start(request(1280, 720, FrameRate(1, 60)));
    rig.frameNow(1920, 1080);
    const auto events = rig.delegate->eventList();
    ASSERT_GE(events.size(), 3u);
    // The order matters to a receiver: it learns the new format, then that the signal is locked,
    // and only then gets a picture of that size. The size comes from the picture, the 60 fps from
    // the request.
    EXPECT_EQ(events[0], "detected 1080p60 1920");
    EXPECT_EQ(events[1], "locked 1080p60");
    EXPECT_EQ(events[2], "frame 1920x1080");
    EXPECT_TRUE(log.contains("UVC detected format: 1920 × 1080 p60 YCbCr 4:2:2 8-bit"));
    EXPECT_EQ(rig.device->activeFormat()->height, 1080);
}

TEST(UVCCaptureDevice, AudioSharesTheAnchorAndIsTimedAtTheSampleRate) {
    Rig rig(webcam(), true);
    rig.device->start(request(1920, 1080, FrameRate(1, 30)));
    rig.frameNow();  // the anchor: this picture's time
    const int64_t anchor = rig.clock.now();
    // A block of 1000 frames read 50 ms later began 1000 / 48000 s before that.
    rig.clock.set(anchor + 50'000'000);
    // The first sample is 5, so the copied data can be recognised further down.
    rig.microphone->push(1000, 5);
    ASSERT_TRUE(test::waitFor([&] { return rig.delegate->packetCount() == 1; }));
    const auto packet = rig.delegate->packets[0];
    EXPECT_EQ(packet.frameCount, 1000);
    EXPECT_EQ(packet.format, (AudioFormat{48000, 2, 32}));
    // 1000 frames of 2 channels with 4 bytes each.
    EXPECT_EQ(packet.data->size(), 8000u);
    int32_t first;
    std::memcpy(&first, packet.data->data(), 4);
    EXPECT_EQ(first, 5);
    // 50 ms − 20.833 ms = 29.1667 ms = 1400 samples exactly; not rounded to a frame of 1/30.
    EXPECT_EQ(packet.streamTime.timescale, 48000);
    EXPECT_EQ(packet.streamTime.value, 1400);

    // A source that claims more frames than it had room for is dropped and counted.
    rig.microphone->push(10, 0, 5000);
    // A good block after the bad one. As it arrives as the second packet, the bad block produced
    // none.
    rig.microphone->push(480, 0);
    ASSERT_TRUE(test::waitFor([&] { return rig.delegate->packetCount() == 2; }));
    EXPECT_EQ(rig.delegate->packets[1].frameCount, 480);
    // Counts the dropped block once, not the frames it claimed.
    EXPECT_EQ(rig.device->droppedSamples(), 1u);
}

TEST(UVCCaptureDevice, StallsReportNoSignalOnceAndTheNextFrameLocksAgain) {
    Rig rig;
    test::LogCapture log;
    rig.device->start(request(1920, 1080, FrameRate(1, 30)));
    // The stream starts after start has returned; moving the clock earlier would not measure a
    // stall of a running stream.
    ASSERT_TRUE(test::waitFor([&] { return rig.camera->streaming(); }));
    // 1.4 s without a picture is still tolerated, while the 1.6 s further down is not, so the
    // limit lies between the two.
    rig.clock.advance(1'400'000'000);
    rig.frameNow();
    EXPECT_FALSE(rig.delegate->saw("noSignal"));
    rig.clock.advance(1'600'000'000);  // 1.6 s without a picture
    ASSERT_TRUE(test::waitFor([&] { return rig.delegate->saw("noSignal"); }));
    // One more second of silence must not bring a second report; the count below stays at 1.
    rig.clock.advance(1'000'000'000);
    rig.frameNow();
    rig.device->stop();
    const auto events = rig.delegate->eventList();
    EXPECT_EQ(std::count(events.begin(), events.end(), "noSignal"), 1);
    EXPECT_EQ(events.back(), "frame 1920x1080");  // stop reports nothing
    // One lock for the first picture and one for the picture after the stall.
    EXPECT_EQ(std::count(events.begin(), events.end(), "locked 1080p30"), 2);
    EXPECT_TRUE(log.contains("UVC: no frames from Desk Cam"));
    EXPECT_EQ(rig.device->signalStatus(), SignalStatus::unknown());
}

TEST(UVCCaptureDevice, ACameraDeliveringAnotherRateIsSwitchedOnTheNextPicture) {
    Rig rig;
    test::LogCapture log;
    rig.device->start(request(1920, 1080, FrameRate(1, 30)));
    ASSERT_TRUE(test::waitFor([&] { return rig.camera->streaming(); }));
    // 25 pictures a second for a little over 2 s.
    for (int i = 0; i <= 51; ++i) {
        // Stamps 40 ms apart. Picture 50 comes 50 × 40 ms = 2 s after the first, and the loop goes
        // one further to see the switch take effect.
        rig.clock.set(200 * second + i * second / 25);
        rig.frameNow();
    }
    EXPECT_TRUE(log.contains("UVC delivers 25.00 fps, not 30; switching to 1080p25"));
    EXPECT_TRUE(rig.delegate->saw("detected 1080p25 1920"));
    EXPECT_EQ(rig.delegate->frames[50].format.frameRate, FrameRate(1, 30));  // the picture in hand keeps it
    // The first picture after the switch carries the new rate.
    EXPECT_EQ(rig.delegate->frames[51].format.frameRate, FrameRate(1, 25));
}

TEST(UVCCaptureDevice, AnUnpluggedCameraStopsDeliveringAndSaysSo) {
    Rig rig;
    // Atomic, so the test can poll it while the callback may be running on another thread.
    std::atomic<int> unplugs{0};
    auto connection = rig.device->connectUnplugged([&] { ++unplugs; });
    rig.device->start(request(1920, 1080, FrameRate(1, 30)));
    rig.frameNow();
    rig.camera->unplug();
    ASSERT_TRUE(test::waitFor([&] { return unplugs.load() == 1; }));
    // Checked right after the callback was counted, so the loss of signal has to be reported
    // before the callback runs.
    EXPECT_TRUE(rig.delegate->saw("noSignal"));
    // Stopping must still work once the camera has gone.
    rig.device->stop();
}

}  // namespace
}  // namespace velmorant
