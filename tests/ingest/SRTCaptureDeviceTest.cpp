// The SRT capture device on virtual time with scripted sockets: one picture size per run
// (letterboxed), the active format and its changes, the colour space by height, the stall
// watch, sound before the first picture, retries and their single warning, a listener whose
// port is taken or that has no socket, a secret store that cannot be read, and a device let go
// by its own work.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/EngineOwnership.h"
#include "base/HostTime.h"
#include "base/SerialQueue.h"
#include "capture/CaptureDeviceDelegate.h"
#include "ingest/SRTCaptureDevice.h"
#include "RecordingDelegate.h"
#include "support/ScriptedSRTSockets.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

constexpr int64_t ms = 1'000'000;

PixelBufferRef solid(int width, int height, uint8_t value) {
    auto p = PixelBuffer::create(PixelFormat::bgra, width, height);
    for (int y = 0; y < height; ++y) std::memset(p->data() + size_t(y) * p->stride(), value, size_t(width) * 4);
    return p;
}

const uint8_t* pixel(const PixelBuffer& p, int x, int y) { return p.data() + size_t(y) * p.stride() + size_t(x) * 4; }

/// A test's clock is kept for the rest of the process: the receivers' queues may still wake
/// on it for a moment after the test that gave it to them has ended.
TestHostClock& keptClock() {
    static auto* clocks = new std::vector<std::unique_ptr<TestHostClock>>();
    return *clocks->emplace_back(std::make_unique<TestHostClock>());
}

/// Once armed, holds the only reference to its device and lets go of it from the device's own
/// queue when the signal is lost. Work it queues there just before letting go reports whether
/// the receiver still reads its socket by the time the queue runs anything after the release.
class LettingGoDelegate final : public CaptureDeviceDelegate {
public:
    explicit LettingGoDelegate(std::shared_ptr<test::ScriptedSockets> sockets) : sockets_(std::move(sockets)) {}
    void arm(std::shared_ptr<SRTCaptureDevice> device) {
        std::lock_guard guard(mutex_);
        device_ = std::move(device);
    }
    std::future<bool> readingAfterRelease() { return reading_.get_future(); }
    bool warned() const { return warned_.load(); }

    void signalDidChange(CaptureDevice&, const SignalStatus& status) override {
        std::shared_ptr<SRTCaptureDevice> last;
        {
            std::lock_guard guard(mutex_);
            if (!device_ || status.kind() != SignalStatus::Kind::noSignal) return;
            last = std::move(device_);
        }
        SerialQueue::current()->async([this, socket = sockets_->last()] { reading_.set_value(socket->reading()); });
        last.reset();
    }
    void didWarn(CaptureDevice&, const std::string&) override { warned_ = true; }
    void didReceiveFrame(CaptureDevice&, const CaptureFrame&) override {}
    void didReceiveAudio(CaptureDevice&, const CaptureAudioPacket&) override {}
    void didDetectFormat(CaptureDevice&, const CaptureFormat&) override {}
    void didFail(CaptureDevice&, const CaptureError&) override {}
    void captureDeviceWasRemoved(CaptureDevice&) override {}

private:
    const std::shared_ptr<test::ScriptedSockets> sockets_;
    std::mutex mutex_;
    std::shared_ptr<SRTCaptureDevice> device_;
    std::promise<bool> reading_;
    std::atomic<bool> warned_{false};
};

class SRTCaptureDeviceTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (!device) return;
        device->stop();
        // The device must not outlive the test clock its queue reads: wait until the last task
        // that holds it has let it go.
        std::weak_ptr<SRTCaptureDevice> gone = device;
        device.reset();
        EXPECT_TRUE(test::waitFor([&] { return gone.expired(); })) << "the device is still held after the test";
    }
    void make(SRTReceiverMode mode, SRTCaptureDevice::Secret secret = [] { return std::optional<std::string>(""); }) {
        SRTInputSetting setting{Uuid::random(), "Camera 4", std::move(mode), 120, ""};
        device = SRTCaptureDevice::make(setting, std::move(secret), {&clock, sockets, 1});
        device->setDelegate(delegate);
    }
    void advance(int64_t nanos) {
        // In steps, so the receivers' and the device's timers tick along.
        for (int64_t done = 0; done < nanos; done += 50 * ms) {
            clock.advance(std::min<int64_t>(50 * ms, nanos - done));
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        device->drainForTesting();
    }
    std::vector<std::string> warnings() {
        return delegate->read([&] { return delegate->warnings; });
    }

    TestHostClock& clock = keptClock();
    std::shared_ptr<test::ScriptedSockets> sockets = std::make_shared<test::ScriptedSockets>();
    std::shared_ptr<test::RecordingDelegate> delegate = std::make_shared<test::RecordingDelegate>();
    std::shared_ptr<SRTCaptureDevice> device;
};

TEST_F(SRTCaptureDeviceTest, OnePictureSizePerRunWithTheFormatFromThePictures) {
    make(SRTReceiverMode::listener(9000));
    EXPECT_EQ(device->info().name, "Camera 4");
    EXPECT_EQ(device->info().modelName, "Listens on port 9000");
    device->start({});
    device->pictureForTesting(solid(1920, 1080, 0x80), MediaTime::make(0, 90'000), FrameRate(1, 30));
    device->pictureForTesting(solid(1280, 720, 0x80), MediaTime::make(3003, 90'000), FrameRate(1001, 30000));
    device->pictureForTesting(solid(1440, 1080, 0xC0), MediaTime::make(6006, 90'000), FrameRate(1001, 30000));

    const auto frames = delegate->read([&] { return delegate->frames; });
    ASSERT_EQ(frames.size(), 3u);
    for (const CaptureFrame& f : frames) {
        EXPECT_EQ(f.pixelBuffer->width(), 1920);
        EXPECT_EQ(f.pixelBuffer->height(), 1080);
        EXPECT_EQ(f.format.width, 1920);
        EXPECT_EQ(f.format.pixelFormat, CapturePixelFormat::bgra8);
        EXPECT_EQ(f.format.colorspace, VideoColorspace::rec709);
    }
    // The 4:3 picture gets bars at the sides.
    EXPECT_EQ(pixel(*frames[2].pixelBuffer, 10, 540)[1], 0);
    EXPECT_NEAR(pixel(*frames[2].pixelBuffer, 960, 540)[1], 0xC0, 2);
    // 30 fps first (without a detection), then 29.97 detected once.
    EXPECT_EQ(frames[0].format.frameRate, FrameRate(1, 30));
    EXPECT_EQ(frames[1].format.frameRate, FrameRate(1001, 30000));
    EXPECT_EQ(frames[1].streamTime, MediaTime::make(1001, 30000));
    EXPECT_EQ(frames[2].streamTime, MediaTime::make(2002, 30000));
    EXPECT_EQ(frames[2].duration, MediaTime::make(1001, 30000));
    const auto detected = delegate->read([&] { return delegate->detected; });
    ASSERT_EQ(detected.size(), 1u);
    EXPECT_EQ(detected[0].frameRate, FrameRate(1001, 30000));
    EXPECT_EQ(device->activeFormat()->height, 1080);
    EXPECT_TRUE(device->signalStatus().isLocked());
}

TEST_F(SRTCaptureDeviceTest, WhatArrivesInABurstGoesOnAtThePaceOfItsStamps) {
    make(SRTReceiverMode::listener(9000));
    device->start({});
    const FrameRate rate(1001, 60000);
    // Three pictures and the sound of all three decoded at once: the first goes at once, the
    // others one frame apart, each with the sound cut where its picture's time falls.
    for (int k = 0; k < 3; ++k) device->pictureArrivedForTesting(solid(640, 360, 0), MediaTime::make(k * 1501, 90'000), rate);
    device->soundArrivedForTesting(std::vector<float>(2 * 2400, 0.25f), MediaTime::make(0, 90'000));
    auto counts = [&] {
        return delegate->read([&] { return std::pair(delegate->frames.size(), delegate->audio.size()); });
    };
    EXPECT_EQ(counts(), std::pair(size_t(1), size_t(1)));
    for (size_t k = 2; k <= 3; ++k) {
        clock.advance(17 * ms);
        EXPECT_TRUE(test::waitFor([&] { return counts() == std::pair(k, k); })) << "after " << k - 1 << " frame(s)";
    }
    const auto audio = delegate->read([&] { return delegate->audio; });
    ASSERT_EQ(audio.size(), 3u);
    EXPECT_EQ(audio[0].frameCount, 801);
    EXPECT_EQ(audio[1].frameCount, 801);
    EXPECT_EQ(audio[2].frameCount, 798);
    EXPECT_EQ(audio[1].streamTime, MediaTime::make(801, 48000));
    const auto frames = delegate->read([&] { return delegate->frames; });
    EXPECT_EQ(frames[2].hostTime - frames[0].hostTime, MediaTime::make(34'000'000, 1'000'000'000))
        << "each handed on when it was due";
    // Each picture and the sound beside it carry the stream's time, by which they pair up.
    for (size_t k = 0; k < 3; ++k) {
        ASSERT_TRUE(frames[k].mediaTime && audio[k].mediaTime) << k;
        EXPECT_NEAR(*frames[k].mediaTime, double(k) * 1501 / 90'000, 1e-9) << k;
        EXPECT_NEAR(*audio[k].mediaTime, *frames[k].mediaTime, 1.0 / 48'000) << k;
    }
}

TEST_F(SRTCaptureDeviceTest, AnUltraHighDefinitionPictureIsRec2020) {
    make(SRTReceiverMode::listener(9000));
    device->start({});
    device->pictureForTesting(solid(3840, 2160, 0), MediaTime::make(0, 90'000), FrameRate(1001, 60000));
    EXPECT_EQ(device->activeFormat()->colorspace, VideoColorspace::rec2020);
}

TEST_F(SRTCaptureDeviceTest, SoundWaitsForTheFirstPictureAndIsThirtyTwoBitStereo) {
    make(SRTReceiverMode::listener(9000));
    device->start({});
    device->soundForTesting(std::vector<float>(2048, 0.5f), MediaTime::make(0, 90'000));
    EXPECT_TRUE(delegate->read([&] { return delegate->audio.empty(); }));
    device->pictureForTesting(solid(640, 360, 0), MediaTime::make(0, 90'000), FrameRate(1, 30));
    device->soundForTesting(std::vector<float>(2048, 0.5f), MediaTime::make(-1800, 90'000));
    const auto audio = delegate->read([&] { return delegate->audio; });
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0].format, (AudioFormat{48000, 2, 32}));
    EXPECT_EQ(audio[0].frameCount, 1024);
    EXPECT_EQ(audio[0].streamTime, MediaTime::make(-960, 48000));
}

TEST_F(SRTCaptureDeviceTest, AStallTurnsTheSignalOffAndTheNextPictureLocksItAgain) {
    make(SRTReceiverMode::listener(9000));
    device->start({});
    // The listener's own "no signal" while it waits comes first, not between the pictures.
    ASSERT_TRUE(test::waitFor([&] { return !warnings().empty(); }));
    device->pictureForTesting(solid(640, 360, 0), MediaTime::make(0, 90'000), FrameRate(1, 30));
    clock.advance(2'100 * ms);
    device->stallCheckForTesting();
    EXPECT_EQ(device->signalStatus().kind(), SignalStatus::Kind::noSignal);
    device->pictureForTesting(solid(640, 360, 0), MediaTime::make(3000, 90'000), FrameRate(1, 30));
    const auto signals = delegate->read([&] { return delegate->signals; });
    ASSERT_GE(signals.size(), 3u);
    EXPECT_TRUE(signals[signals.size() - 3].isLocked());
    EXPECT_EQ(signals[signals.size() - 2].kind(), SignalStatus::Kind::noSignal);
    EXPECT_TRUE(signals.back().isLocked());
}

TEST_F(SRTCaptureDeviceTest, AListenerWaitsWithOneWarningAndATakenPortFailsOnce) {
    make(SRTReceiverMode::listener(9000));
    device->start({});
    ASSERT_TRUE(test::waitFor([&] { return !warnings().empty(); }));
    EXPECT_EQ(warnings(), std::vector<std::string>{"Camera 4 is waiting for its sender to call srt://<this computer>:9000."});
    device->stop();

    delegate->warnings.clear();
    sockets->bindError = SRTListenError::portInUse(9000);
    device->start({});
    ASSERT_TRUE(test::waitFor([&] { return delegate->read([&] { return !delegate->failures.empty(); }); }));
    advance(3'500 * ms);
    EXPECT_EQ(delegate->read([&] { return delegate->failures.size(); }), 1u) << "no retry";
    EXPECT_TRUE(warnings().empty());
}

TEST_F(SRTCaptureDeviceTest, AListenerWithoutASocketTriesAgain) {
    sockets->bindError = SRTListenError::socketFailed(EMFILE);
    make(SRTReceiverMode::listener(9000));
    device->start({});
    ASSERT_TRUE(test::waitFor([&] { return !warnings().empty(); }));
    EXPECT_EQ(warnings(), std::vector<std::string>{"Camera 4: Can't open a network socket (24) Trying again."});
    EXPECT_TRUE(delegate->read([&] { return delegate->failures.empty(); })) << "no port trouble: not a failure";
    device->drainForTesting();
    sockets->bindError.reset();
    advance(3'100 * ms);
    ASSERT_TRUE(test::waitFor([&] { return sockets->last() != nullptr; })) << "a new attempt after 3 s";
}

TEST_F(SRTCaptureDeviceTest, AnAbsentListenerIsCalledAgainEveryThreeSecondsWithOneWarning) {
    make(SRTReceiverMode::caller("127.0.0.1", 9000));
    device->start({});
    ASSERT_TRUE(test::waitFor([&] { return sockets->last() != nullptr; }));
    const auto first = sockets->last();
    advance(5'100 * ms);
    // On a loaded machine the attempt may take its deadline from a clock already moved on, so
    // time keeps moving until the attempt gives up.
    ASSERT_TRUE(test::waitFor([&] {
        if (warnings().empty()) advance(100 * ms);
        return !warnings().empty();
    }, 30000));
    EXPECT_EQ(warnings(), std::vector<std::string>{"Camera 4: No answer from 127.0.0.1:9000. Check the address and "
                                                   "port, and that the sender is listening for a caller. Trying again."});
    advance(3'100 * ms);
    ASSERT_TRUE(test::waitFor([&] { return sockets->last() != first; })) << "a new attempt after 3 s";
    advance(5'100 * ms);
    EXPECT_EQ(warnings().size(), 1u) << "the same trouble is not reported twice";
}

TEST_F(SRTCaptureDeviceTest, ASecretStoreThatCannotBeReadKeepsTheInputClosed) {
    std::atomic<int> asked{0};
    make(SRTReceiverMode::listener(9000), [&]() -> std::optional<std::string> {
        ++asked;
        return std::nullopt;
    });
    device->start({});
    ASSERT_TRUE(test::waitFor([&] { return !warnings().empty(); }));
    EXPECT_EQ(warnings(),
              std::vector<std::string>{"Camera 4: The passphrase could not be read from the secret store. Trying again."});
    EXPECT_EQ(sockets->last(), nullptr) << "no port was opened";
    advance(3'100 * ms);
    ASSERT_TRUE(test::waitFor([&] { return asked.load() >= 2; }));
    EXPECT_EQ(sockets->last(), nullptr);
    EXPECT_EQ(warnings().size(), 1u);
}

TEST_F(SRTCaptureDeviceTest, ARestartIgnoresTheOldRunsOutput) {
    make(SRTReceiverMode::listener(9000));
    device->start({});
    device->stop();
    device->pictureForTesting(solid(640, 360, 0), MediaTime::make(0, 90'000), FrameRate(1, 30));
    EXPECT_TRUE(delegate->read([&] { return delegate->frames.empty(); })) << "stopped: nothing is delivered";
    device->start({});
    // Unknown, or no signal once the new run waits for its sender: never locked by the old picture.
    EXPECT_NE(device->signalStatus().kind(), SignalStatus::Kind::locked);
    EXPECT_TRUE(device->isCapturing());
    EXPECT_TRUE(delegate->read([&] { return delegate->frames.empty(); }));
}

TEST_F(SRTCaptureDeviceTest, ARunningDeviceLetGoByItsOwnWorkEndsItsReceiverBeforeItsQueueGoesOn) {
    const auto holder = std::make_shared<LettingGoDelegate>(sockets);
    make(SRTReceiverMode::listener(9000));
    device->setDelegate(holder);
    device->start({});
    ASSERT_TRUE(test::waitFor([&] { return holder->warned(); }));
    ASSERT_TRUE(sockets->last() && sockets->last()->reading()) << "the receiver listens";
    device->pictureForTesting(solid(640, 360, 0), MediaTime::make(0, 90'000), FrameRate(1001, 60000));
    ASSERT_TRUE(device->signalStatus().isLocked());

    // From here the delegate holds the device alone; the stall watch, on the device's queue,
    // loses the signal and so makes the last release there.
    const std::weak_ptr<SRTCaptureDevice> gone = device;
    auto reading = holder->readingAfterRelease();
    holder->arm(std::move(device));
    ASSERT_TRUE(test::waitFor([&] {
        if (reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return true;
        clock.advance(100 * ms);
        return false;
    }, 30000));
    EXPECT_FALSE(reading.get()) << "the receiver still read its socket after the device was let go";
    EXPECT_TRUE(test::waitFor([&] { return gone.expired(); }));
    EXPECT_TRUE(test::waitFor([] { return enginesBeingDestroyed() == 0; })) << "the device's destruction did not end";
}

}  // namespace
}  // namespace velmorant
