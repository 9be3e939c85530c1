#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "SwitcherFakes.h"
#include "program/SwitcherInput.h"

namespace velmorant {
namespace {

using test::FakeDevice;
using test::RecordingOwner;

const FrameRate input5994(1001, 60000);
const FrameRate input2997(1001, 30000);

struct InputFixture : ::testing::Test {
    TestHostClock clock{5'000'000'000};
    std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>(test::fakeInfo("Camera 1"));
    std::shared_ptr<RecordingOwner> owner = std::make_shared<RecordingOwner>();
    std::shared_ptr<SwitcherInput> input =
        std::make_shared<SwitcherInput>(Uuid::random(), device, test::testConfiguration(), std::nullopt, clock);
    Connection link = input->connectOwner(owner);

    CaptureFrame frame(FrameRate rate = input5994, bool signal = true) {
        return test::makeFrame(test::hd1080(rate), 0, clock.now(), signal);
    }
};

// 16-bit stereo, each sample holding `value`.
CaptureAudioPacket packet16(int64_t frames, int16_t value, int64_t sampleRate = 48000,
                            std::optional<double> mediaTime = std::nullopt) {
    CaptureAudioPacket p;
    p.format = AudioFormat{sampleRate, 2, 16};
    p.frameCount = frames;
    std::vector<uint8_t> bytes(size_t(frames) * 4);
    for (size_t i = 0; i < bytes.size(); i += 2) std::memcpy(&bytes[i], &value, 2);
    p.data = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    p.mediaTime = mediaTime;
    return p;
}

TEST_F(InputFixture, StartsEmptyWithTheDevicesNameAndTheDefaultStrip) {
    EXPECT_EQ(input->name(), "Camera 1");
    EXPECT_EQ(input->audioSetting(), SwitcherAudioSetting(SwitcherAudioMode::follow, 0, false));
    const SwitcherInputState state = input->state(3);
    EXPECT_EQ(state.number, 3);
    EXPECT_EQ(state.deviceID, device->info().id);
    EXPECT_FALSE(state.format);
    EXPECT_FALSE(state.hasSignal);
    EXPECT_FALSE(state.failure);
    EXPECT_FALSE(input->frameStore->frame());
    EXPECT_EQ(SwitcherInput(Uuid::random(), device, {}, "Wide").name(), "Wide");
}

TEST_F(InputFixture, PublishesStateOnlyWhenSignalFormatOrFailureChanges) {
    input->didReceiveFrame(*device, frame());
    EXPECT_EQ(owner->names(), (std::vector<std::string>{"frame", "publish"}));
    input->didReceiveFrame(*device, frame());
    EXPECT_EQ(owner->count("publish"), 1);

    input->didReceiveFrame(*device, frame(input5994, false));  // signal lost
    EXPECT_EQ(owner->count("publish"), 2);
    input->didReceiveFrame(*device, frame(input2997, false));  // format changed
    EXPECT_EQ(owner->count("publish"), 3);
    input->didReceiveFrame(*device, frame(input2997, false));
    EXPECT_EQ(owner->count("publish"), 3);

    // A failure is cleared by the next frame, even one with the same signal and format.
    input->didFail(*device, CaptureError::hardware("link down"));
    input->didReceiveFrame(*device, frame(input2997, false));
    EXPECT_EQ(owner->count("publish"), 4);
    EXPECT_FALSE(input->state(1).failure);
    EXPECT_EQ(owner->count("frame"), 6);

    // The tile's store numbers pictures by the input's own count and has no presentation time.
    const auto shown = input->frameStore->frame();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->frameIndex, 6);
    EXPECT_FALSE(shown->presentedAt);
    EXPECT_FALSE(shown->hasValidSignal);
    EXPECT_EQ(shown->format, test::hd1080(input2997));
}

TEST_F(InputFixture, RingKeepsTwelvePicturesOrSixteenWithMediaTime) {
    struct Case {
        bool mediaTime;
        int64_t first;
    };
    for (const Case c : {Case{false, 9}, Case{true, 5}}) {
        SCOPED_TRACE(c.mediaTime);
        auto fresh = std::make_shared<SwitcherInput>(Uuid::random(), device, test::testConfiguration(), "In", clock);
        for (int i = 1; i <= 20; ++i) {
            CaptureFrame f = frame();
            if (c.mediaTime) f.mediaTime = i * 0.02;
            fresh->didReceiveFrame(*device, f);
        }
        const auto buffers = fresh->buffers();
        std::vector<int64_t> expected;
        for (int64_t seq = c.first; seq <= 20; ++seq) expected.push_back(seq);
        EXPECT_EQ(buffers.recentSeqs, expected);
        EXPECT_EQ(buffers.frameCounter, 20);
    }
}

TEST_F(InputFixture, ArrivalIsThePresentationTimeWhenTheFrameHasOne) {
    CaptureFrame presented = frame();
    presented.presentedAt = 123.25;
    input->didReceiveFrame(*device, presented);
    clock.advance(16'683'333);
    input->didReceiveFrame(*device, frame());
    const auto buffers = input->buffers();
    ASSERT_EQ(buffers.recentAt.size(), 2u);
    EXPECT_EQ(buffers.recentAt[0], 123.25);
    EXPECT_DOUBLE_EQ(buffers.recentAt[1], HostTime::toSeconds(clock.now()));
}

// Two seconds of sound in the packet sizes that 59.94 and 29.97 ticks give (800.8 and 1601.6
// frames on average) while nothing is taken: the newest second stays, the rest is counted in
// the base.
TEST_F(InputFixture, KeepsTheNewestSecondOfSoundAtNtscRates) {
    struct Case {
        const char* name;
        std::vector<int64_t> cycle;
    };
    for (const Case& c : {Case{"59.94", {801, 801, 800, 801, 801}}, Case{"29.97", {1602, 1601, 1602, 1601, 1602}}}) {
        SCOPED_TRACE(c.name);
        auto fresh = std::make_shared<SwitcherInput>(Uuid::random(), device, test::testConfiguration(), "In", clock);
        int64_t delivered = 0;
        int16_t value = 0;
        for (size_t i = 0; delivered < 96000; ++i) {
            const int64_t frames = c.cycle[i % c.cycle.size()];
            value = int16_t(i % 30000);
            fresh->didReceiveAudio(*device, packet16(frames, value, 48000, double(delivered) / 48000));
            delivered += frames;
            clock.advance(1'000'000);
        }
        const auto buffers = fresh->buffers();
        EXPECT_EQ(buffers.audioFrames, 48000);
        EXPECT_EQ(buffers.audioBase, delivered - 48000);
        ASSERT_FALSE(buffers.audioArrivals.empty());
        EXPECT_EQ(buffers.audioArrivals.back().end, delivered);
        // Only packets that still have frames in the buffer keep their bookkeeping.
        EXPECT_GT(buffers.audioArrivals.front().end, buffers.audioBase);
        EXPECT_EQ(buffers.audioMedia.size(), buffers.audioArrivals.size());
        EXPECT_GT(buffers.audioMedia.front().end, buffers.audioBase);
        // The newest frame is the last packet's.
        const auto samples = fresh->bufferedAudio();
        EXPECT_FLOAT_EQ(samples.back(), float(value) / 32768.0f);
    }
}

TEST_F(InputFixture, BooksEachPacketAtItsConvertedLength) {
    input->didReceiveAudio(*device, packet16(441, 1000, 44100, 2.5));
    auto buffers = input->buffers();
    EXPECT_EQ(buffers.audioFrames, 480);
    EXPECT_EQ(buffers.packetFrames, 480);
    ASSERT_EQ(buffers.audioMedia.size(), 1u);
    EXPECT_EQ(buffers.audioMedia[0].end, 480);
    EXPECT_EQ(buffers.audioMedia[0].count, 480);
    EXPECT_EQ(buffers.audioMedia[0].start, 2.5);
    EXPECT_DOUBLE_EQ(buffers.audioMedia[0].seconds, 0.01);
    EXPECT_EQ(buffers.audioArrivals, (std::vector<SwitcherInput::AudioArrival>{{480, HostTime::toSeconds(clock.now())}}));
    EXPECT_EQ(owner->count("audio"), 1);

    // A packet without a media time empties the media bookkeeping.
    input->didReceiveAudio(*device, packet16(480, 1000));
    buffers = input->buffers();
    EXPECT_TRUE(buffers.audioMedia.empty());
    EXPECT_EQ(buffers.audioArrivals.size(), 2u);

    // One packet longer than a second keeps its newest second only.
    input->didReceiveAudio(*device, packet16(60000, 7));
    buffers = input->buffers();
    EXPECT_EQ(buffers.audioFrames, 48000);
    EXPECT_EQ(buffers.audioBase, 960 + 60000 - 48000);
    EXPECT_EQ(buffers.audioArrivals, (std::vector<SwitcherInput::AudioArrival>{{60960, HostTime::toSeconds(clock.now())}}));

    // An empty packet books nothing into the buffer.
    input->didReceiveAudio(*device, packet16(0, 0));
    EXPECT_EQ(input->buffers().audioFrames, 48000);
}

TEST_F(InputFixture, SignalFormatAndFailureReportsShowOnTheTile) {
    const CaptureFormat f5994 = test::hd1080(input5994);
    const CaptureFormat f2997 = test::hd1080(input2997);
    struct Case {
        const char* name;
        std::function<void()> report;
        const char* call;
        bool signal;
        std::optional<CaptureFormat> format;
        std::optional<std::string> failure;
    };
    const Case cases[] = {
        {"locked", [&] { input->signalDidChange(*device, SignalStatus::locked(f5994)); }, "signal", true, f5994, {}},
        {"no signal", [&] { input->signalDidChange(*device, SignalStatus::noSignal()); }, "signal", false, f5994, {}},
        {"detected", [&] { input->didDetectFormat(*device, f2997); }, "detect", false, f2997, {}},
        {"start failed", [&] { input->didFail(*device, CaptureError::startFailed("No cable")); }, "fail", false, f2997,
         "No cable"},
        {"busy", [&] { input->didFail(*device, CaptureError::deviceBusy()); }, "fail", false, f2997,
         "The input device is in use by another application."},
        {"removed", [&] { input->captureDeviceWasRemoved(*device); }, "removed", false, f2997, "Disconnected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner->clear();
        c.report();
        EXPECT_EQ(owner->names(), std::vector<std::string>{c.call});
        const auto state = input->state(1);
        EXPECT_EQ(state.hasSignal, c.signal);
        EXPECT_EQ(state.format, c.format);
        EXPECT_EQ(state.failure, c.failure);
    }
    // A detected format is also the one the device restarts with.
    EXPECT_EQ(input->configuration().format, f2997);
    owner->clear();
    input->didWarn(*device, "Dropped frames");
    EXPECT_EQ(owner->names(), std::vector<std::string>{"warn"});
}

TEST(SwitcherTileMessage, StartFailuresShowTheirOwnText) {
    EXPECT_EQ(tileMessage(CaptureError::startFailed("Card not ready")), "Card not ready");
    EXPECT_EQ(tileMessage(CaptureError::deviceNotFound()), "The input device is no longer connected.");
    EXPECT_EQ(tileMessage(CaptureError::hardware("overheated")), "Hardware error: overheated");
    EXPECT_EQ(tileMessage(std::runtime_error("Permission denied")), "Permission denied");
}

TEST_F(InputFixture, DeliveriesAfterTheOwnerIsGoneOnlyKeepTheInputsOwnState) {
    owner.reset();
    input->didReceiveFrame(*device, frame());
    input->didReceiveAudio(*device, packet16(480, 1));
    input->captureDeviceWasRemoved(*device);
    EXPECT_EQ(input->buffers().frameCounter, 1);
    EXPECT_EQ(input->state(1).failure, "Disconnected");
}

TEST_F(InputFixture, EndingTheOwnerLinkStopsFurtherCalls) {
    input->didReceiveFrame(*device, frame());
    link.disconnect();
    input->didReceiveFrame(*device, frame());
    input->didWarn(*device, "late");
    EXPECT_EQ(owner->count("frame"), 1);
    EXPECT_EQ(owner->count("warn"), 0);
    // A new link replaces the old one.
    Connection again = input->connectOwner(owner);
    input->didReceiveFrame(*device, frame());
    EXPECT_EQ(owner->count("frame"), 2);
}

}  // namespace
}  // namespace velmorant
