// The DeckLink capture bridge over the simulated card: starting and its errors, sound channel
// fallbacks, format detection, lock state, copies into the pool, drops and bad frames.
#include <gtest/gtest.h>

#include "DeckLinkTestSupport.h"

namespace velmorant {
namespace {

using namespace decklink;
using test::BridgeRecorder;

// One capture device over one simulated card, with a clock the test moves and a recorder it reads.
// The device is not made in the constructor, so that a test can change the card first, for example
// take its input away.
struct Bridge {
    explicit Bridge(std::vector<SimulatedMode> modes = {SimulatedMode::hd1080p5994(), SimulatedMode::hd1080p2997(),
                                                        SimulatedMode::hd1080p50()})
        : card(SimulatedDeckLink::make("Card", 0x1234, std::move(modes))) {}
    void make() {
        bridge = DLCaptureDevice::create(card, DLDeviceInfo(*card, [] { return false; }), clock);
        bridge->setDelegate(recorder);
    }
    // Needs a card that still has its input; the test that clears it stays away from this method
    // and from deliver().
    SimulatedInput& input() { return *card->simulatedInput; }
    // Makes the device on the first call and keeps it afterwards, so a second start runs on the
    // same device. The connection is fixed at 1 and format detection is on; a test that needs
    // others calls the device directly.
    void start(const SimulatedMode& mode, uint32_t pixel = pixelFormat8BitYUV, int channels = 8, int depth = 32) {
        if (!bridge) make();
        bridge->start(mode.code, pixel, 1, true, channels, depth);
    }
    // Drains after handing over, so the callbacks have run by the time the test looks at the
    // recorder. The frame or the sound may be null, which lets a test deliver one without the
    // other.
    void deliver(std::shared_ptr<SimulatedFrame> frame, std::shared_ptr<SimulatedAudioPacket> audio = nullptr) {
        input().deliver(std::move(frame), std::move(audio));
        input().drain();
    }

    // Declared first and so destroyed last, after the device that was created with it.
    TestHostClock clock;
    std::shared_ptr<SimulatedDeckLink> card;
    std::shared_ptr<DLCaptureDevice> bridge;
    std::shared_ptr<BridgeRecorder> recorder = std::make_shared<BridgeRecorder>();
};

// Hands back the error so that the caller can compare it. When start does not throw, the test is
// marked as failed and a placeholder with code 0 is returned, because a fatal assertion cannot
// leave a function that returns a value.
DLCaptureError startError(Bridge& b, const SimulatedMode& mode) {
    try {
        b.start(mode);
    } catch (const DLCaptureError& e) {
        return e;
    }
    ADD_FAILURE() << "start succeeded";
    return DLCaptureError(0, "");
}

TEST(DLCaptureBridge, StartFailuresLeaveNothingEnabledOrRegistered) {
    struct Case {
        const char* name;
        Result enable, streams;
        // The card's result as a signed 32-bit number, widened: 0x80000009 is expected as
        // -2147483639, not as 2147483657.
        int64_t code;
        const char* text;
    };
    const Case cases[] = {
        {"in use", Result::accessDenied, Result::ok, int32_t(0x80000009), DLCaptureDevice::inUseText},
        {"refused", Result::fail, Result::ok, int32_t(0x80004005), DLCaptureDevice::refusedModeText},
        {"streams", Result::ok, Result::fail, int32_t(0x80004005), DLCaptureDevice::streamsFailedText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bridge b;
        // Set before the start, since they decide how the simulated input answers the calls that
        // start makes.
        b.input().enableVideoResults = {c.enable};
        b.input().startStreamsResult = c.streams;
        auto error = startError(b, SimulatedMode::hd1080p5994());
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(error.message(), c.text);
        auto state = b.input().state();
        // The row that fails at the streams matters most: video and sound were already enabled by
        // then, so these flags show that the failed start undid its own steps.
        EXPECT_FALSE(state.callbackRegistered);
        EXPECT_FALSE(state.videoEnabled);
        EXPECT_FALSE(state.audioEnabled);
        EXPECT_FALSE(b.bridge->isCapturing());
    }
}

TEST(DLCaptureBridge, DeviceWithoutInputFailsWithCodeOne) {
    Bridge b;
    // Must come before make(), which builds the device and its info from the card as it is at that
    // moment.
    b.card->simulatedInput = nullptr;
    b.make();
    try {
        b.bridge->start(SimulatedMode::hd1080p5994().code, pixelFormat8BitYUV, 1, false, 0, 32);
        FAIL();
    } catch (const DLCaptureError& e) {
        // A code of the bridge's own, as there is no input that could have returned a result.
        EXPECT_EQ(e.code(), 1);
        EXPECT_EQ(e.message(), "Device has no video input.");
    }
    // Asking for the modes of a card without input gives an empty list, not an error.
    EXPECT_TRUE(b.bridge->supportedModesForConnection(1).empty());
}

TEST(DLCaptureBridge, StartSetsConnectionDetectionAndRestartsARunningCapture) {
    Bridge b;
    b.start(SimulatedMode::hd1080p5994());
    EXPECT_EQ(b.card->configured(configVideoInputConnection), 1);
    EXPECT_EQ(b.input().state().enableFlags, enableFormatDetection);
    // Starts again without a stop in between, with every setting changed: mode, pixel format,
    // connection, detection, channels and depth.
    b.bridge->start(SimulatedMode::hd1080p2997().code, pixelFormat10BitYUV, 2, false, 2, 16);
    auto calls = b.input().calls();
    // The running capture is taken down completely before the new one is set up: streams first,
    // then video and sound, the callback last. The number after the pixel format is the detection
    // flag, the ones after the sound call are rate, depth and channels.
    std::vector<std::string> expected{
        "setCallback", "enableVideoInput Hp59 2vuy 1", "enableAudioInput 48000 32 8", "startStreams",
        "stopStreams", "disableVideoInput", "disableAudioInput", "setCallback none",
        "setCallback", "enableVideoInput Hp29 v210 0", "enableAudioInput 48000 16 2", "startStreams"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(b.card->configured(configVideoInputConnection), 2);
    b.bridge->stop();
    EXPECT_FALSE(b.input().state().callbackRegistered);
    EXPECT_FALSE(b.input().state().streaming);
}

// A refused channel count is tried once more with the card's maximum. With 8 refused and a maximum
// of 16, 16 is enabled; with a maximum of 8 or 0, or with 16 refused too, the capture runs without
// sound. The 2 channels that three of the cards would accept are not tried.
TEST(DLCaptureBridge, RefusedChannelCountsFallBackToTheMaximumOrToNoSound) {
    struct Case {
        int64_t maximum;
        std::set<uint32_t> accepted;
        int requested;
        uint32_t enabledChannels;  // 0: no sound
    };
    const Case cases[] = {
        {16, {16}, 8, 16},
        {8, {2}, 8, 0},
        {0, {2}, 8, 0},
        {16, {2}, 8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maximum);
        Bridge b;
        b.card->ints[attributeMaximumAudioChannels] = c.maximum;
        b.input().acceptedAudioChannels = c.accepted;
        // Must not throw in any row: refused sound does not fail the start.
        b.start(SimulatedMode::hd1080p5994(), pixelFormat8BitYUV, c.requested);
        b.deliver(SimulatedFrame::make(SimulatedMode::hd1080p5994(), pixelFormat8BitYUV, 0),
                  SimulatedAudioPacket::make(800, 16, 32, 0, 48000));
        std::lock_guard lock(b.recorder->mutex);
        // Packets still arrive from the simulated card, but with sound off none may reach the
        // delegate.
        if (c.enabledChannels == 0) {
            EXPECT_TRUE(b.recorder->audio.empty());
        } else {
            ASSERT_EQ(b.recorder->audio.size(), 1u);
            EXPECT_EQ(b.recorder->audio[0].channels, int(c.enabledChannels));
        }
    }
}

TEST(DLCaptureBridge, SoundPacketsCarryWholeFramesAtTheEnabledDepth) {
    // A request for 24 bits is served with 32-bit samples; 16 and 32 are taken as asked.
    struct Case {
        int requestedDepth, deliveredDepth;
    };
    for (auto c : {Case{24, 32}, Case{32, 32}, Case{16, 16}}) {
        SCOPED_TRACE(c.requestedDepth);
        Bridge b;
        b.start(SimulatedMode::hd1080p5994(), pixelFormat8BitYUV, 2, c.requestedDepth);
        EXPECT_EQ(b.input().state().audioSampleType, uint32_t(c.deliveredDepth));
        // 801 frames at 48 kHz starting 1 s in, told in the mode's 60000 time scale.
        b.deliver(SimulatedFrame::make(SimulatedMode::hd1080p5994(), pixelFormat8BitYUV, 0),
                  SimulatedAudioPacket::make(801, 2, c.deliveredDepth, 48000, 48000));
        std::lock_guard lock(b.recorder->mutex);
        ASSERT_EQ(b.recorder->audio.size(), 1u);
        const auto& a = b.recorder->audio[0];
        EXPECT_EQ(a.bitDepth, c.deliveredDepth);
        EXPECT_EQ(a.frames, 801);
        // For 32 bits this is 801 * 2 * 4 = 6408 bytes, for 16 bits 3204. The odd frame count
        // shows that nothing is rounded to a tidier size.
        EXPECT_EQ(a.data.size(), size_t(801 * 2 * c.deliveredDepth / 8));
        EXPECT_EQ(a.streamTime, 60000);
        EXPECT_EQ(a.timeScale, 60000);
    }
}

TEST(DLCaptureBridge, SoundPacketsThatClaimMoreThanTheyHoldAreDropped) {
    Bridge b;
    b.start(SimulatedMode::hd1080p5994(), pixelFormat8BitYUV, 2);
    // Each packet holds 800 frames of 8 bytes, 6400 in all. A claim of 801 would read 8 bytes past
    // the end, and INT64_MAX times 8 does not fit in 64 bits, so the size check must hold against
    // overflow as well. Negative and zero claims carry no sound.
    for (int64_t claimed : {int64_t(801), int64_t(1) << 40, INT64_MAX, int64_t(-5), int64_t(0)}) {
        auto packet = SimulatedAudioPacket::make(800, 2, 32, 0, 48000);
        packet->claimedFrames = claimed;
        b.deliver(nullptr, packet);
    }
    // The reverse case: a believable claim of 10 frames over a packet that holds none.
    auto empty = SimulatedAudioPacket::make(0, 2, 32, 0, 48000);
    empty->claimedFrames = 10;
    b.deliver(nullptr, empty);
    std::lock_guard lock(b.recorder->mutex);
    EXPECT_TRUE(b.recorder->audio.empty());
}

// The preferred format counts only for YCbCr deeper than 8 bits. An 8-bit YCbCr signal takes the
// 8-bit format whatever was preferred, and for RGB the detected depth alone decides: 10 bits give
// the 10-bit format, 8 bits the 8-bit one.
TEST(DLCaptureBridge, FormatChangesPickThePixelFormatFromTheDetectedSignal) {
    struct Case {
        const char* name;
        uint32_t preferred, flags, expected;
    };
    const Case cases[] = {
        {"10-bit YCbCr, 8-bit preferred", pixelFormat8BitYUV, detected10BitDepth, pixelFormat8BitYUV},
        {"12-bit YCbCr, 10-bit preferred", pixelFormat10BitYUV, detected12BitDepth, pixelFormat10BitYUV},
        {"8-bit YCbCr", pixelFormat10BitYUV, 0, pixelFormat8BitYUV},
        {"10-bit RGB", pixelFormat8BitYUV, detectedRGB444 | detected10BitDepth, pixelFormat10BitYUV},
        {"8-bit RGB", pixelFormat10BitYUV, detectedRGB444 | detected8BitDepth, pixelFormat8BitYUV},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bridge b;
        b.start(SimulatedMode::hd1080p5994(), c.preferred);
        b.input().changeFormat(eventDisplayModeChanged, SimulatedMode::hd1080p50().code, c.flags);
        b.input().drain();
        std::lock_guard lock(b.recorder->mutex);
        ASSERT_EQ(b.recorder->formatChanges.size(), 1u);
        EXPECT_EQ(b.recorder->formatChanges[0].first.modeID, SimulatedMode::hd1080p50().code);
        EXPECT_EQ(b.recorder->formatChanges[0].second, c.expected);
        // The input is paused while it is re-opened, so besides the new format it must be found
        // running again.
        auto state = b.input().state();
        EXPECT_EQ(state.pixelFormat, c.expected);
        EXPECT_TRUE(state.streaming);
        EXPECT_FALSE(state.paused);
    }
}

TEST(DLCaptureBridge, FormatChangeEventsThatChangeNothingAreNotReported) {
    Bridge b;
    b.start(SimulatedMode::hd1080p5994());
    // The mode and pixel format already enabled; then a change without a mode, field or colour event.
    b.input().changeFormat(eventDisplayModeChanged, SimulatedMode::hd1080p5994().code, 0);
    b.input().changeFormat(8, SimulatedMode::hd1080p50().code, 0);
    b.input().drain();
    std::lock_guard lock(b.recorder->mutex);
    EXPECT_TRUE(b.recorder->formatChanges.empty());
    // Had the second event been acted on, the input would now be in the 50 Hz mode.
    EXPECT_EQ(b.input().state().mode, SimulatedMode::hd1080p5994().code);
}

TEST(DLCaptureBridge, RefusedReenableReportsAndStaysCapturingWithStreamsPaused) {
    Bridge b;
    b.start(SimulatedMode::hd1080p5994());
    // Set after the start, so that the first enable succeeds and the refusal meets the re-open.
    b.input().enableVideoResults = {Result::fail};
    b.input().changeFormat(eventDisplayModeChanged, SimulatedMode::hd1080p2997().code, 0);
    b.input().drain();
    {
        std::lock_guard lock(b.recorder->mutex);
        EXPECT_EQ(b.recorder->failures, std::vector<std::string>{"Could not re-open the input on the detected format."});
        EXPECT_TRUE(b.recorder->formatChanges.empty());
    }
    // The failure is reported but does not end the capture. The streams were paused for the
    // re-open and stay so, as there is no enabled format to resume with.
    EXPECT_TRUE(b.bridge->isCapturing());
    EXPECT_TRUE(b.input().state().paused);
}

// The 50 Hz mode counts one tick per frame, so frame 3 is at 3 of 50. On the old scale of 60000
// the same moment would read 3600.
TEST(DLCaptureBridge, FramesAfterAFormatChangeUseTheNewTimeScale) {
    Bridge b;
    b.start(SimulatedMode::hd1080p5994());
    b.input().changeFormat(eventDisplayModeChanged, SimulatedMode::hd1080p50().code, 0);
    b.deliver(SimulatedFrame::make(SimulatedMode::hd1080p50(), pixelFormat8BitYUV, 3));
    std::lock_guard lock(b.recorder->mutex);
    ASSERT_EQ(b.recorder->frames.size(), 1u);
    EXPECT_EQ(b.recorder->frames[0].timeScale, 50);
    EXPECT_EQ(b.recorder->frames[0].streamTime, 3);
    EXPECT_EQ(b.recorder->frames[0].duration, 1);
}

TEST(DLCaptureBridge, AModeWithoutARateKeepsTheTimeScale) {
    auto broken = SimulatedMode::hd1080p5994();
    // A code of its own, so that the lookup at start finds this entry, the only one on the card.
    broken.code = decklink::fourCC("zero");
    // Without a duration and a scale no frame time can be worked out from the mode, so it must not
    // replace the scale in use.
    broken.frameDuration = 0;
    broken.timeScale = 0;
    Bridge b({broken});
    b.start(broken);
    auto frame = SimulatedFrame::make(SimulatedMode::hd1080p5994(), pixelFormat8BitYUV, 2);
    b.deliver(frame);
    std::lock_guard lock(b.recorder->mutex);
    ASSERT_EQ(b.recorder->frames.size(), 1u);
    EXPECT_EQ(b.recorder->frames[0].timeScale, 60000);
    // Frame 2 at 1001 ticks each on the kept scale of 60000: 2 * 1001 = 2002.
    EXPECT_EQ(b.recorder->frames[0].streamTime, 2002);
}

TEST(DLCaptureBridge, FramesAreTimedAndCopiedAtEachBroadcastRate) {
    for (const auto& mode : {SimulatedMode::hd1080p5994(), SimulatedMode::hd1080p2997(), SimulatedMode::hd1080p50()}) {
        for (uint32_t pixel : {pixelFormat8BitYUV, pixelFormat10BitYUV}) {
            SCOPED_TRACE(mode.name + " " + std::to_string(pixel));
            Bridge b;
            b.start(mode, pixel);
            // Frame 5, not 0, so that a wrong scale or duration shows in the times: at 59.94 Hz it
            // starts at 5 * 1001 = 5005.
            auto frame = SimulatedFrame::make(mode, pixel, 5);
            frame->timecodeKind = SimulatedFrame::TimecodeKind::text;
            frame->timecodeText = "10:00:00:05";
            b.deliver(frame);
            std::lock_guard lock(b.recorder->mutex);
            ASSERT_EQ(b.recorder->frames.size(), 1u);
            const auto& f = b.recorder->frames[0];
            EXPECT_EQ(f.timeScale, mode.timeScale);
            EXPECT_EQ(f.streamTime, 5 * mode.frameDuration);
            EXPECT_EQ(f.duration, mode.frameDuration);
            // The hardware time counts in the same ticks as the stream time, from the simulated
            // card's starting value of 1,000,000.
            EXPECT_EQ(f.hardwareTime, 1'000'000 + 5 * mode.frameDuration);
            EXPECT_EQ(f.timecode, "10:00:00:05");
            EXPECT_TRUE(f.hasSignal);
            // Every row of the picture arrived, none of the padding was read past.
            const size_t row = size_t(frame->frameRowBytes);
            ASSERT_GE(b.recorder->lastBytes.size(), row * size_t(mode.height));
            // The copy may use longer rows than the source, so its row length is worked out from
            // the buffer size and only the source row's bytes are compared.
            auto stride = b.recorder->lastBytes.size() / size_t(mode.height);
            // First, middle and last row: a wrong stride shifts the later rows even where the
            // first one matches.
            for (int64_t y : {int64_t(0), mode.height / 2, mode.height - 1})
                EXPECT_EQ(0, std::memcmp(&b.recorder->lastBytes[size_t(y) * stride], &frame->pixels[size_t(y) * row], row));
        }
    }
}

// Keeps two cases apart: a timecode that is there but has no text gives an empty string, while
// none at all, or one that fails to read, gives no value.
TEST(DLCaptureBridge, TimecodeIsEmptyWithoutTextAndAbsentWhenItCannotBeRead) {
    struct Case {
        SimulatedFrame::TimecodeKind kind;
        std::optional<std::string> expected;
    };
    const Case cases[] = {{SimulatedFrame::TimecodeKind::none, std::nullopt},
                          {SimulatedFrame::TimecodeKind::missingText, std::string()},
                          {SimulatedFrame::TimecodeKind::failing, std::nullopt}};
    Bridge b;
    b.start(SimulatedMode::hd1080p5994());
    for (const auto& c : cases) {
        auto frame = SimulatedFrame::make(SimulatedMode::hd1080p5994(), pixelFormat8BitYUV, 0);
        frame->timecodeKind = c.kind;
        b.deliver(frame);
    }
    std::lock_guard lock(b.recorder->mutex);
    // None of the three cases costs the frame itself. They arrive in the order delivered, so the
    // index pairs each with its case.
    ASSERT_EQ(b.recorder->frames.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(b.recorder->frames[i].timecode, cases[i].expected) << i;
}

TEST(DLCaptureBridge, LockStateIsReportedOnChangesAndOnTheFirstFrameOfEveryStart) {
    Bridge b;
    auto mode = SimulatedMode::hd1080p5994();
    auto noSource = [&] {
        auto f = SimulatedFrame::make(mode, pixelFormat8BitYUV, 0);
        f->frameFlags = frameHasNoInputSource;
        return f;
    };
    b.start(mode);
    // Reports false at once, as the first frame after a start is told whatever its state; the
    // second frame without a source then adds nothing.
    b.deliver(noSource());
    b.deliver(noSource());
    b.deliver(SimulatedFrame::make(mode, pixelFormat8BitYUV, 1));
    b.deliver(noSource());
    b.bridge->stop();
    b.start(mode);
    // The same state as before the stop, yet told again because the start was new. That is the
    // fourth entry of the expected list.
    b.deliver(noSource());
    std::lock_guard lock(b.recorder->mutex);
    EXPECT_EQ(b.recorder->locks, (std::vector<bool>{false, true, false, false}));
    // A frame without a source is still delivered, only marked as having no signal.
    EXPECT_FALSE(b.recorder->frames[0].hasSignal);
    EXPECT_TRUE(b.recorder->frames[2].hasSignal);
}

TEST(DLCaptureBridge, ExhaustedPoolDropsAreToldAtMostOncePerSecondAndTheTailIsFlushed) {
    Bridge b;
    // The recorder holds on to every picture it gets, so no buffer returns to the pool until the
    // test erases one.
    b.recorder->keepBuffers = true;
    auto mode = SimulatedMode::hd1080p5994();
    b.start(mode);
    auto frame = SimulatedFrame::make(mode, pixelFormat8BitYUV, 0);
    constexpr size_t pool = DLCaptureDevice::poolAllocationThreshold;
    // Uses up the whole pool without a drop: exactly as many frames as there are buffers.
    for (size_t i = 0; i < pool; ++i) b.input().deliver(frame);
    b.input().drain();
    // The next frame finds every buffer held: dropped, and told at once.
    b.deliver(frame);
    b.deliver(frame);
    b.deliver(frame);
    {
        // Each look at the recorder sits in a block of its own, so that its mutex is free again
        // before the next delivery. Three frames have been dropped here, but only the first is
        // told; two are pending.
        std::lock_guard lock(b.recorder->mutex);
        EXPECT_EQ(b.recorder->frames.size(), pool);
        EXPECT_EQ(b.recorder->drops, std::vector<uint64_t>{1});
    }
    // Within the second nothing more is told; after it, the next frame tells the burst's tail
    // even when that frame itself gets through (one picture has gone back to the pool).
    b.clock.advance(500'000'000);
    // Half a second after the first report: dropped as well, which brings the pending count to 3.
    b.deliver(frame);
    {
        std::lock_guard lock(b.recorder->mutex);
        EXPECT_EQ(b.recorder->drops, std::vector<uint64_t>{1});
        // Releases one picture, and with it the buffer that lets the next frame through.
        b.recorder->frames.erase(b.recorder->frames.begin());
    }
    // Now 1.1 s after the first report, so the pending 3 are told with the next frame although
    // that frame is not a drop.
    b.clock.advance(600'000'000);
    b.deliver(frame);
    {
        std::lock_guard lock(b.recorder->mutex);
        EXPECT_EQ(b.recorder->frames.size(), pool);
        EXPECT_EQ(b.recorder->drops, (std::vector<uint64_t>{1, 3}));
    }
    // A burst cut short by stop is told at stop.
    b.deliver(frame);
    b.bridge->stop();
    std::lock_guard lock(b.recorder->mutex);
    EXPECT_EQ(b.recorder->drops, (std::vector<uint64_t>{1, 3, 1}));
}

TEST(DLCaptureBridge, FramesThatCannotBeReadSafelyAreDroppedAndCounted) {
    auto mode = SimulatedMode::hd1080p5994();
    // Each entry spoils one property of an otherwise good frame. The row length of 3838 is one
    // 2-byte pixel short of 1920 * 2 = 3840, and the picture cut by a single byte lacks only the
    // end of its last row.
    std::vector<std::pair<const char*, std::function<void(SimulatedFrame&)>>> cases = {
        {"row bytes shorter than a row", [](SimulatedFrame& f) { f.frameRowBytes = 3838; }},
        {"height 0", [](SimulatedFrame& f) { f.frameHeight = 0; }},
        {"negative width", [](SimulatedFrame& f) { f.frameWidth = -1920; }},
        {"no bytes", [](SimulatedFrame& f) { f.pixels.clear(); }},
        {"fewer bytes than rows", [](SimulatedFrame& f) { f.pixels.resize(f.pixels.size() - 1); }},
        {"no byte access", [](SimulatedFrame& f) { f.hasVideoBuffer = false; }},
        {"a layout without a conversion", [](SimulatedFrame& f) { f.frameFormat = decklink::fourCC("BGRA"); }},
    };
    for (auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        // A new device for each case, so the drop is its first and is told at once instead of
        // waiting out the second.
        Bridge b;
        b.start(mode);
        auto frame = SimulatedFrame::make(mode, pixelFormat8BitYUV, 0);
        spoil(*frame);
        b.deliver(frame);
        std::lock_guard lock(b.recorder->mutex);
        EXPECT_TRUE(b.recorder->frames.empty());
        EXPECT_EQ(b.recorder->drops, std::vector<uint64_t>{1});
    }
}

TEST(DLCaptureBridge, CallbacksAfterTheBridgeIsGoneDoNothing) {
    Bridge b;
    auto mode = SimulatedMode::hd1080p5994();
    b.start(mode);
    // Watches the device without keeping it alive.
    std::weak_ptr<DLCaptureDevice> weak = b.bridge;
    // The bridge goes while the driver is delivering.
    for (int i = 0; i < 50; ++i) b.input().deliver(SimulatedFrame::make(mode, pixelFormat8BitYUV, i));
    b.bridge.reset();
    b.input().drain();
    // Once the queue has run dry no callback may still hold the device, and its end must have
    // stopped the streams without a call to stop().
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(b.input().state().streaming);
}

}  // namespace
}  // namespace velmorant
