// The AJA bridge on a simulated card: modes, starts and stops, pixel formats and sound, the
// format poll, drops and failed transfers, and bad answers from the driver.
#include <gtest/gtest.h>

#include "AJATestSupport.h"
#include "devices/aja/AJAVideoMode.h"

using namespace velmorant;
using namespace velmorant::aja;
using velmorant::test::BridgeEvents;
using velmorant::test::waitFor;

namespace {
// Two numberings of the same input: the calls on the ring (`pushFrames`, `pending`, `ringRunning`,
// `addDroppedFrames`) take the channel, while `setInputFormat` takes the source.
constexpr uint32_t sdi1Channel = 0;
constexpr uint32_t sdi1Source = 5;
constexpr uint32_t v210 = uint32_t(PixelFormat::v210);
constexpr uint32_t uyvy = uint32_t(PixelFormat::uyvy422);

// One simulated card with a device capturing from it, a clock the test moves by hand, and a
// recorder of the delegate's calls. `deliver()` and `poll()` keep the test in step with the
// capture loop by watching the card's read counters instead of sleeping for a fixed time.
struct Rig {
    std::shared_ptr<SimulatedAjaBackend> backend = std::make_shared<SimulatedAjaBackend>();
    std::shared_ptr<SimulatedAjaCardState> card;
    TestHostClock clock;
    std::shared_ptr<AJACaptureDevice> device;
    std::shared_ptr<BridgeEvents> events = std::make_shared<BridgeEvents>();

    explicit Rig(SimulatedCardSpec spec = {}) {
        card = backend->addCard(spec);
        // The input carries format 24 before any start, which matches the default of `start()`.
        // Tests that need another signal change it first.
        card->setInputFormat(sdi1Source, 24);
        device = AJACaptureDevice::create(test::sdiInput(spec.serial), backend, clock);
        device->setDelegate(events);
    }
    // Capture is stopped while the clock, card and recorder still exist, also when an assertion
    // has ended the test early.
    ~Rig() { device->stop(); }
    // The error is dropped here; tests that check its text call `device->start` themselves.
    bool start(uint32_t format = 24, uint32_t pixel = uyvy, bool detect = true, int channels = 2) {
        AJAError error;
        return device->start(format, pixel, detect, channels, &error);
    }
    /// Pushes frames one by one and waits until each is delivered.
    void deliver(int count) {
        // An ASSERT in a helper leaves only the helper, so after a timeout the calling test still
        // goes on to its own checks.
        for (int i = 0; i < count; ++i) {
            const size_t before = events->frameCount();
            card->pushFrames(sdi1Channel, 1);
            ASSERT_TRUE(waitFor([&] { return events->frameCount() > before; }));
            // The next status read starts the next iteration: this frame's sound has been sent.
            const int64_t status = card->statusReads();
            ASSERT_TRUE(waitFor([&] { return card->statusReads() > status; }));
        }
    }
    /// Moves the card's time past the next format poll and waits for the loop to see it.
    void poll() {
        // The loop takes its first poll time before it reads the ring: be past that.
        const int64_t before = card->statusReads();
        ASSERT_TRUE(waitFor([&] { return card->statusReads() > before; }));
        const int64_t reads = card->formatReads();
        // The clock counts nanoseconds, so this is a jump of 0.6 seconds.
        clock.advance(600'000'000);
        ASSERT_TRUE(waitFor([&] { return card->formatReads() > reads; }));
        // The status read after the poll ends that iteration.
        const int64_t status = card->statusReads();
        // Two further reads are awaited, because the first may still belong to the iteration that
        // polled.
        ASSERT_TRUE(waitFor([&] { return card->statusReads() > status + 1; }));
    }
};
}  // namespace

// Modes are looked up without a driver, so format numbers, rates and names must all resolve with
// the backend that stands for no installation.
TEST(AJAVideoMode, RefusesUndefinedFormatsAndRatesOutsideTheTable) {
    NotInstalledAjaBackend backend;
    for (uint32_t value : {0u, 31u, 122u, 199u, 415u}) EXPECT_FALSE(AJAVideoMode::modeForFormat(backend, value)) << value;
    // A defined value whose rate the driver does not know.
    EXPECT_FALSE(AJAVideoMode::modeForFormat(backend, 80));

    // The rate is a fraction, `timeScale` over `frameDuration`: 60000 / 1001 gives 59.94 frames
    // per second.
    auto mode = AJAVideoMode::modeForFormat(backend, 24);  // rate value 2
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->frameDuration, 1001);
    EXPECT_EQ(mode->timeScale, 60000);
    EXPECT_EQ(mode->width, 1920);
    EXPECT_EQ(mode->height, 1080);
    EXPECT_EQ(AJAVideoMode::modeForFormat(backend, 29)->scanMode, 2);  // PsF
    EXPECT_EQ(AJAVideoMode::modeForFormat(backend, 2)->scanMode, 1);
    // This backend yields a name with the frame rate; on the simulated card the same format 2
    // appears in the texts as 1080i59.94.
    EXPECT_EQ(AJAVideoMode::modeForFormat(backend, 2)->name, "1080i29.97");
    EXPECT_EQ(AJAVideoMode::modeForFormat(backend, 8)->timeScale, 30000);  // 29.97
    // An unknown rate value falls back to 30000 / 1001, which is 29.97.
    EXPECT_EQ(ajaFrameRateOrDefault(99).frameDuration, 1001);
    EXPECT_EQ(ajaFrameRateOrDefault(99).timeScale, 30000);

    // The order is checked as well as the size, so rearranging `kOfferedFormats` breaks this test.
    auto all = AJAVideoMode::allOfferedModes(backend);
    ASSERT_EQ(all.size(), kOfferedFormats.size());
    EXPECT_EQ(all[0].formatID, 24u);
    EXPECT_EQ(all[1].formatID, 25u);
    EXPECT_EQ(all[2].formatID, 23u);
    EXPECT_EQ(all[3].formatID, 8u);
    EXPECT_EQ(all.back().formatID, 33u);
}

// Each refusal must reach the caller through the error argument and leave the card as it was: no
// stream acquired and the task mode still 0.
TEST(AJACaptureBridge, StartFailuresCarryTheTextAndLeaveNothingAcquired) {
    struct Case {
        const char* name;
        std::function<void(SimulatedCardSpec&)> spec;
        bool inUse;
        const char* text;
    };
    const Case cases[] = {
        {"not ready", [](SimulatedCardSpec& s) { s.ready = false; }, false,
         "The card is not ready (is AJA Desktop Software installed and the card powered?)"},
        {"playback-only", [](SimulatedCardSpec& s) { s.canCapture = false; }, false, "This card is playback-only"},
        {"in use", [](SimulatedCardSpec& s) { s.multiFormat = false; }, true, "The card is in use by another application"},
    };
    for (const auto& c : cases) {
        SimulatedCardSpec spec;
        c.spec(spec);
        Rig rig(spec);
        // Set after the rig is built but before the start, as it is state of the card and not part
        // of its spec.
        rig.card->setStreamInUse(c.inUse);
        AJAError error;
        EXPECT_FALSE(rig.device->start(24, uyvy, true, 2, &error)) << c.name;
        EXPECT_EQ(error.domain, "AJA");
        EXPECT_EQ(error.code, -1);
        EXPECT_EQ(error.localizedDescription, c.text);
        EXPECT_FALSE(rig.device->isCapturing());
        EXPECT_FALSE(rig.card->streamAcquired());
        EXPECT_EQ(rig.card->taskMode(), 0);
    }
    // No such card at all.
    Rig rig;
    // Creating a device for an unknown serial succeeds; the failure comes only at the start, with
    // the same text as a card that is not ready.
    auto other = AJACaptureDevice::create(test::sdiInput("missing"), rig.backend, rig.clock);
    AJAError error;
    EXPECT_FALSE(other->start(24, uyvy, true, 2, &error));
    EXPECT_EQ(error.localizedDescription, "The card is not ready (is AJA Desktop Software installed and the card powered?)");
}

TEST(AJACaptureBridge, StartOfARunningDeviceTouchesNothingAndStopUndoesTheStart) {
    SimulatedCardSpec spec;
    spec.multiFormat = false;
    Rig rig(spec);
    ASSERT_TRUE(rig.start());
    EXPECT_TRUE(rig.card->streamAcquired());
    EXPECT_EQ(rig.card->taskMode(), taskModeOEM);
    // The open count shows whether the second start reached the card: it must return true without
    // opening it again.
    const int64_t opens = rig.card->opens();
    EXPECT_TRUE(rig.start());
    EXPECT_EQ(rig.card->opens(), opens);
    rig.device->stop();
    EXPECT_FALSE(rig.device->isCapturing());
    EXPECT_EQ(rig.card->taskMode(), 0);
    // The release has to name the application tag and this process's id, and it must happen
    // exactly once even though `stop()` is called again below and once more by the rig's
    // destructor.
    ASSERT_EQ(rig.card->releases().size(), 1u);
    EXPECT_EQ(rig.card->releases()[0].first, kAJAApplicationTag);
    EXPECT_EQ(rig.card->releases()[0].second, int32_t(getpid()));
    EXPECT_FALSE(rig.card->streamAcquired());
    rig.device->stop();  // again: nothing
    EXPECT_EQ(rig.card->releases().size(), 1u);
}

// A pixel format the card lacks is no reason to refuse the start: capture falls back to 8 bits.
// The second rig, with the default spec, shows that the same request does give v210 where the card
// offers it.
TEST(AJACaptureBridge, TenBitRequestOnAnEightBitCardCaptures2vuy) {
    SimulatedCardSpec spec;
    spec.pixelFormats = {fbf8BitYCbCr};
    Rig rig(spec);
    ASSERT_TRUE(rig.start(24, v210));
    rig.deliver(1);
    EXPECT_EQ(rig.events->read([&] { return rig.events->frames[0].buffer->format(); }), PixelFormat::uyvy422);

    Rig tenBit;
    ASSERT_TRUE(tenBit.start(24, v210));
    tenBit.deliver(1);
    EXPECT_EQ(tenBit.events->read([&] { return tenBit.events->frames[0].buffer->format(); }), PixelFormat::v210);
}

TEST(AJACaptureBridge, SoundChannelsFollowTheRequestAndTheCard) {
    struct Case {
        int cardChannels, requested, delivered;
    };
    // Requests of 0 or 1 are raised to 2 channels, and a request above the card's count is cut to
    // it: 16 asked of an 8-channel card gives 8. An even count in between, such as 6, is kept.
    for (const Case c : {Case{16, 0, 2}, Case{16, 1, 2}, Case{16, 2, 2}, Case{8, 16, 8}, Case{16, 16, 16}, Case{16, 6, 6}}) {
        SimulatedCardSpec spec;
        spec.maxAudioChannels = c.cardChannels;
        Rig rig(spec);
        ASSERT_TRUE(rig.start(24, uyvy, true, c.requested));
        rig.deliver(3);
        auto audio = rig.events->read([&] { return rig.events->audio; });
        // Exactly three blocks can be expected because `deliver()` also waits until the sound of
        // each picture has been sent.
        ASSERT_EQ(audio.size(), 3u) << c.requested;
        int64_t expectedTime = 0;
        for (const auto& block : audio) {
            EXPECT_EQ(block.channels, c.delivered);
            // Sound time counts sample frames, not bytes or single samples. With blocks of 1602
            // and 1601 frames, the three blocks start at 0, 1602 and 3203.
            EXPECT_EQ(block.streamTime, expectedTime);
            expectedTime += block.frames;
            // The card's samples are (frame << 8 | channel): the first channels of every frame.
            for (int64_t f = 0; f < block.frames; f += 401)
                for (int ch = 0; ch < c.delivered; ++ch)
                    ASSERT_EQ(block.samples[size_t(f * c.delivered + ch)], int32_t((f << 8) | ch));
        }
        EXPECT_EQ(audio[0].frames, 1602);
        EXPECT_EQ(audio[1].frames, 1601);
    }
}

// Stream time is the number of frames so far times the frame duration. A format change brings a
// new time scale but does not restart the count.
TEST(AJACaptureBridge, VideoStreamTimeCountsFramesAndSurvivesAFormatChange) {
    Rig rig;
    // The signal is set to the format about to be started, so the only detection reported later is
    // the change to 24.
    rig.card->setInputFormat(sdi1Source, 8);  // 29.97
    ASSERT_TRUE(rig.start(8));
    rig.deliver(3);
    rig.card->setInputFormat(sdi1Source, 24);  // 59.94
    rig.poll();
    rig.deliver(2);
    auto frames = rig.events->read([&] { return rig.events->frames; });
    ASSERT_GE(frames.size(), 5u);
    EXPECT_EQ(frames[0].streamTime, 0);
    // The third frame has two before it: 2 * 1001 = 2002, in units of 1/30000 second.
    EXPECT_EQ(frames[2].streamTime, 2 * 1001);
    EXPECT_EQ(frames[2].timeScale, 30000);
    const auto& after = frames.back();
    EXPECT_EQ(after.timeScale, 60000);
    // With five frames in all, the last one stands at 4 * 1001 = 4004, now in the scale of 60000.
    EXPECT_EQ(after.streamTime, int64_t(frames.size() - 1) * 1001);
    EXPECT_EQ(rig.events->read([&] { return rig.events->detected; }), std::vector<uint32_t>{24});
}

TEST(AJACaptureBridge, FormatPollReportsLockChangesAndRefusedFormatsThenRecovers) {
    Rig rig;
    ASSERT_TRUE(rig.start(24));
    // The first lock report is awaited before the signal goes away; otherwise the leading `true`
    // of the expected list might be missing.
    ASSERT_TRUE(waitFor([&] { return rig.events->read([&] { return rig.events->locks.size(); }) == 1; }));
    // Format 0 means that the input has no signal, which the next poll reports as a lost lock.
    rig.card->setInputFormat(sdi1Source, 0);
    rig.poll();
    rig.card->setInputFormat(sdi1Source, 24);
    rig.poll();
    EXPECT_EQ(rig.events->read([&] { return rig.events->locks; }), (std::vector<bool>{true, false, true}));

    // 1080i59.94 is not among this card's formats: the text at every poll, nothing delivered.
    SimulatedCardSpec spec;
    spec.videoFormats = {24, 8};
    Rig refused(spec);
    ASSERT_TRUE(refused.start(24));
    refused.deliver(1);
    refused.card->setInputFormat(sdi1Source, 2);
    refused.poll();
    refused.poll();
    const std::string text = "The input changed to 1080i59.94, which this card can't capture";
    // Two polls give two equal texts: the refusal is repeated at each poll and not only when the
    // format changes.
    EXPECT_EQ(refused.events->read([&] { return refused.events->failures; }), (std::vector<std::string>{text, text}));
    EXPECT_FALSE(refused.card->ringRunning(sdi1Channel));
    // Back to the format that was captured: the stopped ring starts again and frames flow.
    refused.card->setInputFormat(sdi1Source, 24);
    refused.poll();
    EXPECT_TRUE(refused.card->ringRunning(sdi1Channel));
    refused.deliver(2);
    EXPECT_GE(refused.events->frameCount(), 3u);
    // The refused format is not announced as detected, and the return to 24 is no change from the
    // last captured format, so the list stays empty.
    EXPECT_TRUE(refused.events->read([&] { return refused.events->detected.empty(); }));
}

// With detection on, the card is configured for the format found on the input. That happens after
// `start()` has returned true, so the failure arrives through the delegate and capture ends by
// itself.
TEST(AJACaptureBridge, ConfigureFailureAtStartEndsTheThreadWithTheText) {
    SimulatedCardSpec spec;
    spec.videoFormats = {24};
    Rig rig(spec);
    rig.card->setInputFormat(sdi1Source, 2);
    ASSERT_TRUE(rig.start(24, uyvy, true));
    ASSERT_TRUE(waitFor([&] { return !rig.device->isCapturing(); }));
    // Read straight after capture has ended, so the failure must be reported before
    // `isCapturing()` turns false.
    EXPECT_EQ(rig.events->read([&] { return rig.events->failures; }),
              std::vector<std::string>{"Could not start capture in 1080i59.94"});
    // A later start runs again once the input carries a capturable format.
    rig.card->setInputFormat(sdi1Source, 24);
    // The same device starts again without a `stop()` in between, so a thread that ended by itself
    // must not block the next start.
    ASSERT_TRUE(rig.start(24));
    rig.deliver(1);
}

TEST(AJACaptureBridge, DropsAreReportedOncePerSecondWithTheIncrease) {
    Rig rig;
    ASSERT_TRUE(rig.start());
    rig.card->addDroppedFrames(sdi1Channel, 3);
    rig.deliver(1);
    rig.card->addDroppedFrames(sdi1Channel, 2);
    rig.deliver(1);  // within the second: not yet
    // Only the first 3 are reported so far; the further 2 are held back until a second has passed.
    EXPECT_EQ(rig.events->read([&] { return rig.events->drops; }), std::vector<uint64_t>{3});
    rig.clock.advance(1'100'000'000);
    rig.deliver(1);
    // The second report is the increase since the first, 2, and not the card's running total of 5.
    EXPECT_EQ(rig.events->read([&] { return rig.events->drops; }), (std::vector<uint64_t>{3, 2}));
}

TEST(AJACaptureBridge, FailedTransferDeliversNothingAndKeepsTheCount) {
    Rig rig;
    ASSERT_TRUE(rig.start());
    rig.deliver(1);
    rig.card->failNextTransfers(1);
    rig.card->pushFrames(sdi1Channel, 1);
    // `deliver()` can't be used for this frame, as it waits for a picture that never comes. An
    // empty ring shows that the frame was consumed.
    ASSERT_TRUE(waitFor([&] { return rig.card->pending(sdi1Channel) == 0; }));
    rig.deliver(1);
    auto frames = rig.events->read([&] { return rig.events->frames; });
    ASSERT_EQ(frames.size(), 2u);
    // The failed frame takes no place in the count: the next picture stands at 1001, not 2002.
    // Pictures lost for want of a buffer do move the time on, as the next test shows.
    EXPECT_EQ(frames[1].streamTime, 1001);
    EXPECT_EQ(rig.events->read([&] { return rig.events->audio.size(); }), 2u);
}

TEST(AJACaptureBridge, PicturesWithoutAFreeBufferAreToldLostAndTheirTimePasses) {
    Rig rig;
    ASSERT_TRUE(rig.start());  // 59.94, the events keep every picture they get
    // The recorder holds on to each picture, so after this many the pool has no free buffer left.
    rig.deliver(int(AJAFramePool::maximumBuffers));
    rig.card->pushFrames(sdi1Channel, 2);
    ASSERT_TRUE(waitFor([&] { return rig.events->read([&] { return rig.events->lost; }) == 2; }));
    EXPECT_EQ(rig.events->frameCount(), AJAFramePool::maximumBuffers);
    rig.events->read([&] {
        // Only the buffers are given back; the recorded entries stay, so the frame counts below
        // still include them.
        for (auto& frame : rig.events->frames) frame.buffer.reset();
        return 0;
    });
    rig.deliver(1);
    // Pictures the card has sent before the last one, the two lost ones included. As counting
    // starts at 0, this is also the index of that last picture.
    const int64_t sent = int64_t(AJAFramePool::maximumBuffers) + 2;
    auto frames = rig.events->read([&] { return rig.events->frames; });
    ASSERT_EQ(frames.size(), AJAFramePool::maximumBuffers + 1);
    // The next picture and its sound stand where the card's clock puts them, past the two lost.
    EXPECT_EQ(frames.back().streamTime, sent * 1001);
    int64_t samples = 0;
    // Adds up the sound of all earlier pictures, where the first of every five has 1602 sample
    // frames and the others 1601. Six pictures would give 1602 + 4 * 1601 + 1602 = 9608.
    for (int64_t i = 0; i < sent; ++i) samples += i % 5 == 0 ? 1602 : 1601;
    auto audio = rig.events->read([&] { return rig.events->audio; });
    // The two lost pictures bring no sound blocks either, yet their samples count in the time
    // checked below.
    ASSERT_EQ(audio.size(), AJAFramePool::maximumBuffers + 1);
    EXPECT_EQ(audio.back().streamTime, samples);
}

TEST(AJACaptureBridge, BadDriverAnswersDeliverNothingAndNeverOverrun) {
    // Descriptors whose rows do not hold a picture, or that have no lines: frames are drained.
    for (FormatDescriptor bad : {FormatDescriptor{1920, 1080, 0, 100}, FormatDescriptor{1920, 0, 0, 3840},
                                 FormatDescriptor{1920, 1080, 1080, 3840}, FormatDescriptor{0, 1080, 0, 0}}) {
        Rig rig;
        // A row of 1920 pixels in uyvy takes 1920 * 2 = 3840 bytes, so the first descriptor's 100
        // can't hold one.
        rig.backend->setDescriptorAnswer(bad);
        ASSERT_TRUE(rig.start());
        rig.card->pushFrames(sdi1Channel, 4);
        // The ring must be emptied even though no picture can be delivered.
        ASSERT_TRUE(waitFor([&] { return rig.card->pending(sdi1Channel) == 0; }));
        EXPECT_EQ(rig.events->frameCount(), 0u);
        EXPECT_TRUE(rig.events->read([&] { return rig.events->failures.empty(); }));
    }
    // Sound byte counts that are not whole frames or exceed the buffer: the picture, no sound.
    for (size_t bytes : {size_t(1602 * 64 + 4), size_t(410'624 + 64), size_t(4'000'000), size_t(62)}) {
        Rig rig;
        // A sample frame of 16 channels takes 64 bytes. 1602 * 64 + 4 leaves a remainder and 62 is
        // less than one frame, while 410'688 and 4'000'000 divide evenly and are refused for their
        // size.
        rig.card->setAudioBytesAnswer(bytes);
        ASSERT_TRUE(rig.start());
        rig.deliver(2);
        EXPECT_EQ(rig.events->read([&] { return rig.events->audio.size(); }), 0u) << bytes;
    }
}

TEST(AJACaptureBridge, StopFromInsideADelegateCallReturns) {
    Rig rig;
    std::atomic<bool> stopped{false};
    rig.events->onFrame = [&](AJACaptureDevice& device) {
        // A `stop()` that waited for the capture thread to end would wait for itself when called
        // from the delegate, so it has to return without that wait.
        device.stop();
        stopped = true;
    };
    ASSERT_TRUE(rig.start());
    rig.card->pushFrames(sdi1Channel, 1);
    ASSERT_TRUE(waitFor([&] { return stopped.load(); }));
    // The ring may stop only after the delegate call has returned, so this is awaited instead of
    // checked at once.
    ASSERT_TRUE(waitFor([&] { return !rig.card->ringRunning(sdi1Channel); }));
    EXPECT_FALSE(rig.device->isCapturing());
}

TEST(AJACaptureBridge, StagingCopyCopiesTheShorterRowOfEach) {
    // The source values run from 0 to 39, so a destination byte that was never written, still
    // 0xEE, can't pass for a copied one.
    std::vector<uint8_t> source(4 * 10), destination(4 * 8, 0xEE);
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i);
    // Each side advances by its own row length: row 1 is read from offset 10 and written at offset
    // 8, and the last two bytes of every source row are left out.
    AJAStagingCopy(source.data(), 10, destination.data(), 8, 4);
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(destination[size_t(row * 8 + x)], uint8_t(row * 10 + x));
}
