// An NDI input over the simulated runtime: what a sender sends arrives as pictures and sound on
// one time line; silence, format changes, tally and restarts.
#include <gtest/gtest.h>

#include <cmath>

#include "devices/ndi/NDICaptureDevice.h"
#include "devices/ndi/NDIReceiveRun.h"
#include "ndi/support/NDITestSupport.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using test::second;
constexpr uint32_t UYVY = ndiFourCC('U', 'Y', 'V', 'Y');

TEST(NDICaptureDevice, NamesOfMachineAndSourceAreShownSourceFirst) {
    const std::pair<const char*, const char*> cases[] = {
        {"STUDIO-PC (Camera 2)", "Camera 2 · STUDIO-PC"},
        {"(Camera 2)", "Camera 2"},
        {"  STUDIO-PC  (Camera 2)", "Camera 2 · STUDIO-PC"},
        {"Camera 2", "Camera 2"},
        {"STUDIO-PC (Camera 2) spare", "STUDIO-PC (Camera 2) spare"},
        {"STUDIO-PC (Camera (2))", "Camera (2) · STUDIO-PC"},
    };
    for (const auto& [name, shown] : cases) EXPECT_EQ(NDICaptureDevice::displayName(name), shown) << name;

    NDICaptureDevice device("STUDIO-PC (Camera 2)");
    const auto info = device.info();
    EXPECT_EQ(info.id, (CaptureDeviceID{CaptureManufacturer::ndi, "STUDIO-PC (Camera 2)"}));
    EXPECT_EQ(info.name, "Camera 2 · STUDIO-PC");
    EXPECT_EQ(info.modelName, "STUDIO-PC (Camera 2)");
    EXPECT_EQ(info.busName, "Network");
    EXPECT_EQ(info.inputs, std::vector<CaptureConnection>{CaptureConnection::virtual_});
    EXPECT_EQ(info.maxAudioChannels, 2);
    EXPECT_TRUE(info.supportsFormatDetection);
    EXPECT_TRUE(device.supportedFormats(CaptureConnection::virtual_).empty());
}

TEST(NDICaptureDevice, ReceiveThreadNamesAreCutTo15BytesOnACharacterBoundary) {
    EXPECT_EQ(NDICaptureDevice::threadName("HOST (Cam)"), "NDI receive: HO");
    EXPECT_EQ(NDICaptureDevice::threadName("A"), "NDI receive: A");
    EXPECT_EQ(NDICaptureDevice::threadName("Aé"), "NDI receive: A");  // "é" would end past byte 15
}

class NDICaptureDeviceRun : public test::NDISimulation {
protected:
    void start(NDICaptureDevice& device) {
        device.setDelegate(delegate);
        device.start(CaptureConfiguration{});
    }
    /// Waits until the device's receive loop has gone round `n` more times.
    bool passes(const std::string& source, uint64_t n) {
        const uint64_t from = sim().captures(source);
        return test::waitFor([&] { return sim().captures(source) >= from + n; });
    }
    std::shared_ptr<test::RecordingDelegate> delegate = std::make_shared<test::RecordingDelegate>();
};

struct RateCase {
    int32_t n, d;
    int32_t samplesPerTick;  // sound samples sent with each picture
};

TEST_F(NDICaptureDeviceRun, PicturesAndSoundFromASenderArriveOnOneTimeLine) {
    for (const auto& rate : {RateCase{60000, 1001, 801}, RateCase{30000, 1001, 1602}}) {
        SCOPED_TRACE(rate.n);
        sim().reset();
        test::LogCapture log;
        void* sender = VVNDISenderCreate("Cam");
        const std::string source = VVNDISenderFullName(sender);
        ASSERT_EQ(source, "MACHINE (Cam)");
        auto d = std::make_shared<test::RecordingDelegate>();
        NDICaptureDevice device(source);
        device.setDelegate(d);
        device.start(CaptureConfiguration{});
        ASSERT_TRUE(test::waitFor([&] { return sim().receivers(source) == 1; }));

        const FrameRate frameRate(rate.d, rate.n);
        const int64_t start = 5'000'000'000;  // the sender's first timecode, 100 ns units
        std::vector<uint8_t> pixels(64 * 2 * 36);
        std::vector<float> planar(size_t(rate.samplesPerTick) * 2, 0.25f);
        for (int k = 0; k < 6; ++k) {
            const int64_t timecode = start + int64_t(std::llround(frameRate.seconds(k) * 1e7));
            for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(k + i);
            VVNDISenderVideo(sender, pixels.data(), 64, 36, 128, UYVY, rate.n, rate.d, timecode);
            VVNDISenderAudio(sender, planar.data(), 48000, 2, rate.samplesPerTick, timecode);
        }
        ASSERT_TRUE(test::waitFor([&] { return d->frames().size() == 6 && d->packets().size() == 6; }));
        const auto frames = d->frames();
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(frames[k].streamTime, frameRate.time(k));
            EXPECT_EQ(frames[k].format.frameRate, frameRate);
            EXPECT_EQ(frames[k].pixelBuffer->data()[0], uint8_t(k));
            EXPECT_EQ(frames[k].pixelBuffer->data()[127], uint8_t(k + 127));
        }
        const auto packets = d->packets();
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(packets[k].frameCount, rate.samplesPerTick);
            EXPECT_EQ(packets[k].streamTime.timescale, 48000);
            EXPECT_EQ(packets[k].streamTime, MediaTime::make(std::llround(frameRate.seconds(k) * 48000), 48000));
        }
        // The first picture of the first run: logged and locked, no format detection.
        EXPECT_EQ(d->count("locked " + frames[0].format.standardName()), 1u);
        EXPECT_EQ(d->events()[0], "locked " + frames[0].format.standardName());
        for (const auto& event : d->events()) EXPECT_EQ(event.rfind("detected", 0), std::string::npos);
        EXPECT_TRUE(log.contains("NDI source MACHINE (Cam): " + frames[0].format.description()));
        EXPECT_TRUE(log.contains("NDI source MACHINE (Cam): receiving"));

        device.stop();
        EXPECT_TRUE(log.contains("NDI source MACHINE (Cam): stopped"));
        EXPECT_TRUE(test::waitFor([&] { return sim().receivers(source) == 0; }));
        VVNDISenderDestroy(sender);
    }
}

TEST_F(NDICaptureDeviceRun, AChangeOfSizeOrRateIsDetectedAndSoundWaitsForTheFirstPicture) {
    NDICaptureDevice device("HOST (Cam)");
    start(device);
    ASSERT_TRUE(test::waitFor([&] { return sim().receivers("HOST (Cam)") == 1; }));
    auto sound = test::audioFixture(48000, 2, 480, 0, [](int, int) { return 0.1f; });
    sim().pushAudio("HOST (Cam)", sound.audio, sound.samples);  // before any picture: dropped
    auto small = test::videoFixture(64, 36, UYVY, 30000, 1001, 0);
    auto large = test::videoFixture(1280, 720, UYVY, 30000, 1001, 1);
    auto faster = test::videoFixture(1280, 720, UYVY, 60000, 1001, 2);
    sim().pushVideo("HOST (Cam)", small.video, small.bytes);
    sim().pushAudio("HOST (Cam)", sound.audio, sound.samples);
    sim().pushVideo("HOST (Cam)", large.video, large.bytes);
    sim().pushVideo("HOST (Cam)", faster.video, faster.bytes);
    ASSERT_TRUE(test::waitFor([&] { return delegate->frames().size() == 3; }));
    ASSERT_TRUE(test::waitFor([&] { return delegate->packets().size() == 1; }));
    EXPECT_EQ(delegate->events(), (std::vector<std::string>{"locked 36p29.97", "frame", "audio", "detected 720p29.97",
                                                            "locked 720p29.97", "frame", "detected 720p59.94",
                                                            "locked 720p59.94", "frame"}));
    EXPECT_EQ(device.activeFormat()->height, 720);
    device.stop();
}

TEST_F(NDICaptureDeviceRun, SilenceGivesNoSignalAndOneWarningPerOutage) {
    TestHostClock clock;
    NDICaptureDevice device("HOST (Cam)", clock);
    start(device);
    ASSERT_TRUE(passes("HOST (Cam)", 1));
    EXPECT_TRUE(delegate->events().empty());
    clock.advance(second * 3 / 2 + 1);
    const std::string notYet = "warn The NDI source Cam · HOST is not sending yet.";
    ASSERT_TRUE(test::waitFor([&] { return delegate->count(notYet) == 1; }));
    ASSERT_TRUE(passes("HOST (Cam)", 3));
    EXPECT_EQ(delegate->events(), (std::vector<std::string>{"noSignal", notYet}));
    EXPECT_EQ(device.signalStatus(), SignalStatus::noSignal());

    auto picture = test::videoFixture(64, 36, UYVY, 30000, 1001, 0);
    sim().pushVideo("HOST (Cam)", picture.video, picture.bytes);
    ASSERT_TRUE(test::waitFor([&] { return delegate->count("locked 36p29.97") == 1; }));
    clock.advance(second * 3 / 2 + 1);
    const std::string stopped =
        "warn The NDI source Cam · HOST stopped sending. It is picked up again by itself when it comes back.";
    ASSERT_TRUE(test::waitFor([&] { return delegate->count(stopped) == 1; }));
    ASSERT_TRUE(passes("HOST (Cam)", 3));
    EXPECT_EQ(delegate->count(stopped), 1u);
    EXPECT_EQ(delegate->count("noSignal"), 2u);
    device.stop();
}

TEST_F(NDICaptureDeviceRun, TallyReachesTheSourceOnlyWhenItChanges) {
    NDICaptureDevice device("HOST (Cam)");
    start(device);
    ASSERT_TRUE(passes("HOST (Cam)", 2));
    EXPECT_EQ(sim().tallyCalls("HOST (Cam)"), 0);  // (false, false) is not sent

    device.setTally({true, false});
    ASSERT_TRUE(test::waitFor([&] { return sim().tally("HOST (Cam)") == NDISimulatedRuntime::Tally{true, false}; }));
    ASSERT_TRUE(passes("HOST (Cam)", 3));
    EXPECT_EQ(sim().tallyCalls("HOST (Cam)"), 1);

    device.setTally({false, true});
    ASSERT_TRUE(test::waitFor([&] { return sim().tally("HOST (Cam)") == NDISimulatedRuntime::Tally{false, true}; }));
    EXPECT_EQ(sim().tallyCalls("HOST (Cam)"), 2);
    device.stop();
}

TEST_F(NDICaptureDeviceRun, ARestartEndsTheOldRunAndItsDeliveries) {
    test::LogCapture log;
    NDICaptureDevice device("HOST (Cam)");
    start(device);
    ASSERT_TRUE(test::waitFor([&] { return sim().receivers("HOST (Cam)") == 1; }));
    device.start(CaptureConfiguration{});
    EXPECT_TRUE(log.contains("NDI source HOST (Cam): stopped"));
    // The new run opens its own receiver; the old run sees its generation gone at its next check
    // and closes its own, before or after the new one opens.
    ASSERT_TRUE(test::waitFor(
        [&] { return sim().receiversOpened("HOST (Cam)") == 2 && sim().receivers("HOST (Cam)") == 1; }));

    // Every picture is delivered once, by the current run only.
    auto picture = test::videoFixture(64, 36, UYVY, 30000, 1001, 0);
    sim().pushVideo("HOST (Cam)", picture.video, picture.bytes);
    ASSERT_TRUE(test::waitFor([&] { return delegate->frames().size() == 1; }));
    device.stop();
    ASSERT_TRUE(test::waitFor([&] { return sim().receivers("HOST (Cam)") == 0; }));
    sim().pushVideo("HOST (Cam)", picture.video, picture.bytes);
    EXPECT_EQ(delegate->frames().size(), 1u);
    EXPECT_FALSE(device.isCapturing());
}

TEST_F(NDICaptureDeviceRun, ARefusedReceiverFailsTheRun) {
    sim().setRefuseReceivers(true);
    NDICaptureDevice device("HOST (Cam)");
    start(device);
    ASSERT_TRUE(test::waitFor([&] { return !delegate->events().empty(); }));
    EXPECT_EQ(delegate->events(), std::vector<std::string>{"failed NDI could not open HOST (Cam)."});
    EXPECT_TRUE(device.isCapturing());  // until it is stopped
    device.stop();
}

TEST_F(NDICaptureDeviceRun, ShutdownWaitsForTheReceiveThreads) {
    auto device = std::make_unique<NDICaptureDevice>("HOST (Cam)");
    start(*device);
    device->start(CaptureConfiguration{});
    ASSERT_TRUE(test::waitFor([&] { return sim().receivers("HOST (Cam)") >= 1; }));
    device.reset();
    EXPECT_EQ(sim().receivers("HOST (Cam)"), 0);
}

}  // namespace
}  // namespace velmorant
