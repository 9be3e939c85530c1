// The clocked tick: how many frames a tick emits and their stream times and sound lengths, what
// Live, Preview and the recording show, the inputs' own pictures, and the end of a transition.
#include <gtest/gtest.h>

#include <cstring>

#include "program/Pictures.h"
#include "program/ProgramFakes.h"
#include "program/SwitcherTestSupport.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using namespace test;

// The size and layout match the solid test pictures, so these can pass through unconverted and
// tests can compare buffers by identity. The size also keeps the 16:9 shape.
CaptureFormat small(FrameRate rate) {
    CaptureFormat f = hd1080(rate);
    f.width = 64;
    f.height = 36;
    f.pixelFormat = CapturePixelFormat::bgra8;
    return f;
}

// Fixture for the tick tests, run once for each frame rate. The tests move the clock and run the
// ticks themselves, then read what the switcher handed to the output recorder and the preview
// store.
class Tick : public ::testing::TestWithParam<FrameRate> {
protected:
    void SetUp() override {
        switcher->setDelegate(output);
        switcher->setDrivenByProgramClock(true);
        // Fixes the output at 64 by 36, so that an input of another size is converted instead of
        // changing the output format.
        switcher->setFixedOutputFormat(format);
        switcher->setPreviewOutput(preview);
    }
    void TearDown() override { switcher->stop(); }

    // Returns the device rather than the input, because tests send pictures and sound through it.
    // A fixed id lets them name the input later.
    std::shared_ptr<FakeDevice> add(const std::string& name, Uuid id = Uuid::random()) {
        auto device = std::make_shared<FakeDevice>(fakeInfo(name));
        switcher->addInput(device, testConfiguration(), name, id);
        return device;
    }
    // The frame carries the clock's present time, from which its age is later judged. The flush
    // makes sure a tick run next finds the picture.
    void deliver(FakeDevice& device, const PixelBufferRef& picture, int64_t n = 1) {
        device.deliver(makeFrame(format, n, clock.now(), true, picture));
        device.flush();
    }
    /// Starts with a camera on Live and one on Preview, the first picture entering clocked mode.
    void startClocked() {
        // Puts Cam 1 on Live and Cam 2 on Preview, the order the tests below rely on.
        switcher->setStartsInPreview(false);
        cam1 = add("Cam 1", id1);
        cam2 = add("Cam 2", id2);
        switcher->start(testConfiguration());
        // These cameras are not live-aware, so clocked mode waits for a first picture. Cam 2 is
        // left without one on purpose.
        deliver(*cam1, picture1);
        switcher->settle();
        ASSERT_TRUE(switcher->clocked());
    }
    /// The input is set up to send no sound: its recording takes its pictures as they come.
    void withoutSound(const Uuid& id) {
        for (const auto& input : switcher->inputs())
            if (input->id == id) {
                // The configuration is changed in a copy and set again as a whole, so the input's
                // other settings stay as they were.
                CaptureConfiguration c = input->configuration();
                c.audioChannels = 0;
                input->setConfiguration(c);
            }
    }
    /// `packets` stereo 32-bit packets of 480 frames at `level`.
    void deliverSound(FakeDevice& device, int packets, float level) {
        // 480 frames of 2 channels make 960 samples, all with the same value. A level of 0.25
        // becomes about 536870911 of the full 2147483647.
        std::vector<int32_t> samples(960, int32_t(double(level) * 2147483647.0));
        auto bytes = std::make_shared<std::vector<uint8_t>>(samples.size() * 4);
        std::memcpy(bytes->data(), samples.data(), bytes->size());
        for (int i = 0; i < packets; ++i) {
            CaptureAudioPacket p;
            p.data = bytes;
            p.frameCount = 480;
            p.format = AudioFormat{48000, 2, 32};
            // Each packet lasts 480 / 48000 s = 10 ms, so 20 packets hold 200 ms of sound. Stream
            // times start again at 0 with each call.
            p.streamTime = MediaTime::make(480 * i, 48000);
            p.hostTime = HostTime::toMediaTime(clock.now());
            device.deliverAudio(p);
        }
        device.flush();
    }
    // Reads the first channel of the packet's last frame as a little-endian 24-bit sample, scaled
    // so that full level is 1.
    static float lastSample(const CaptureAudioPacket& p, int64_t channels, int64_t bytes) {
        // With 8 channels of 3 bytes a frame takes 24 bytes, so in a packet of 800 frames the last
        // one starts at byte 799 × 24 = 19176.
        const uint8_t* at = p.data->data() + size_t(p.frameCount - 1) * size_t(channels * bytes);
        // The three bytes go into the top of a 32-bit value, and the shift back down by 8 brings
        // the sign along: FF FF FF becomes -1, not 16777215.
        int32_t v = int32_t(uint32_t(at[0]) << 8 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 24) >> 8;
        return float(v) / 8388607.0f;
    }
    // The length of one frame in seconds, for example 1001 / 60000 ≈ 0.01668.
    double period() const { return double(format.frameRate.duration) / format.frameRate.timescale; }
    void advancePeriods(double k) { clock.advance(HostTime::fromSeconds(k * period())); }

    CaptureFormat format = small(GetParam());
    TestHostClock clock;
    LogCapture log;
    std::shared_ptr<SwitcherUnderTest> switcher = SwitcherUnderTest::create(clock);
    std::shared_ptr<OutputRecorder> output = std::make_shared<OutputRecorder>();
    std::shared_ptr<VideoFrameStore> preview = std::make_shared<VideoFrameStore>();
    Uuid id1 = Uuid::random(), id2 = Uuid::random();
    std::shared_ptr<FakeDevice> cam1, cam2;
    PixelBufferRef picture1 = solid(64, 36, Bgra{10, 20, 30, 255});
    PixelBufferRef picture2 = solid(64, 36, Bgra{200, 100, 50, 255});
};

TEST_P(Tick, OwnClockCatchesUpToSixFramesThenJumpsADrivenTickEmitsOne) {
    startClocked();
    // The extra half period keeps the time away from a frame boundary, where rounding could decide
    // whether a frame is due.
    advancePeriods(3.5);  // frames 0, 1 and 2 are due
    switcher->tickNow(false);
    auto frames = output->copy(output->frames);
    ASSERT_EQ(frames.size(), 3u);
    const MediaTime d = format.frameRate.frameDurationTime();
    EXPECT_EQ(frames[1].streamTime, frames[0].streamTime + d);
    EXPECT_EQ(frames[2].streamTime, frames[1].streamTime + d);
    // Identity of the buffers, not equal content, proves that nothing was copied.
    EXPECT_EQ(frames[0].pixelBuffer, picture1) << "a matching picture is passed on as it is";
    EXPECT_EQ(frames[2].pixelBuffer, frames[0].pixelBuffer);

    // One second of sound, 48000 frames, far more than the next ticks need, so that the cut made
    // by the jump shows.
    deliverSound(*cam2, 100, 0.1f);
    advancePeriods(10);
    switcher->tickNow(false);
    // Sound frames per tick, rounded down: 800 for 1001/60000 and 1601 for 1001/30000. The limits
    // below are then 2000 and 4002 of the 48000 frames delivered.
    const int64_t f = int64_t(48000 * period());
    EXPECT_LE(switcher->inputs()[1]->buffers().audioFrames, 2 * std::max<int64_t>(f, 480) + f / 2)
        << "a jump cuts each input's sound to what the next frames need";
    frames = output->copy(output->frames);
    // Ten frames are due, more than the six it catches up, so a single frame comes out.
    ASSERT_EQ(frames.size(), 4u);
    // The stream time moves on by all ten periods, so the stream keeps pace with the clock
    // although nine frames were left out.
    EXPECT_EQ(frames[3].streamTime, frames[2].streamTime + MediaTime::make(d.value * 10, d.timescale));
    // Skipped ticks count as well: 3 caught up and 10 jumped over or emitted.
    EXPECT_EQ(switcher->ticksEmitted(), 13);

    advancePeriods(100);
    switcher->tickNow(true);
    EXPECT_EQ(output->copy(output->frames).size(), 5u) << "a driven tick never catches up";
}

TEST_P(Tick, TicksADrivingClockSkippedAreMissingFramesToldLost) {
    startClocked();
    const double t = 100.0;
    // The due times are passed in while the test clock stands still, so the loss is worked out
    // from the due times alone.
    switcher->tickDriven(t);
    switcher->tickDriven(t + period());
    switcher->tickDriven(t + 2 * period());  // late ticks come one by one: nothing lost
    EXPECT_EQ(output->lost.load(), 0);
    switcher->tickDriven(t + 42 * period());  // a stall: the clock skipped 39 ticks
    auto frames = output->copy(output->frames);
    ASSERT_EQ(frames.size(), 4u);
    const MediaTime d = format.frameRate.frameDurationTime();
    EXPECT_EQ(frames[2].streamTime, frames[1].streamTime + d);
    // From period 2 to period 42 the stream time moves by 40 frames. One of them is emitted, and
    // the other 39 are reported lost.
    EXPECT_EQ(frames[3].streamTime, frames[2].streamTime + MediaTime::make(d.value * 40, d.timescale));
    EXPECT_EQ(output->lost.load(), 39);
}

TEST_P(Tick, SoundLengthsAverageExactly48kHz) {
    startClocked();
    int64_t total = 0;
    const int ticks = 10;
    for (int i = 0; i < ticks; ++i) switcher->tickNow(true);
    const auto packets = output->copy(output->packets);
    ASSERT_EQ(packets.size(), size_t(ticks));
    const double perFrame = 48000.0 * period();
    for (const auto& p : packets) {
        // One frame lasts 800.8 or 1601.6 sound frames. A packet holds whole frames, so lengths
        // vary between the two neighbours, 800 and 801 or 1601 and 1602.
        EXPECT_TRUE(p.frameCount == int64_t(perFrame) || p.frameCount == int64_t(perFrame) + 1) << p.frameCount;
        EXPECT_EQ(p.format, (AudioFormat{48000, 8, 24})) << "the configured channels and depth";
        EXPECT_EQ(p.data->size(), size_t(p.frameCount) * 8 * 3) << "24-bit samples take 3 bytes";
        total += p.frameCount;
    }
    // Ten ticks add up to 8008 or 16016 sound frames, so the rounding of single packets must not
    // build up into drift.
    EXPECT_EQ(total, int64_t(std::llround(perFrame * ticks)));
    // At this rate five frames take exactly 5 × 800.8 = 4004 sound frames, so the packets come out
    // even after every fifth tick.
    if (format.frameRate == FrameRate(1001, 60000)) {
        int64_t five = 0;
        for (int i = 0; i < 5; ++i) five += packets[size_t(i)].frameCount;
        EXPECT_EQ(five, 4004);
    }
}

TEST_P(Tick, BlackWhenLiveHasNoPictureOrIsEmptyNothingWithoutBuffers) {
    startClocked();
    switcher->tickNow(true);
    ASSERT_TRUE(preview->frame());
    EXPECT_FALSE(preview->frame()->hasValidSignal) << "Preview's Cam 2 has no picture yet: black";
    EXPECT_EQ(preview->frame()->pixelBuffer->width(), 64);
    {
        // The recorder writes its lists under this mutex, so clearing one takes it too.
        std::lock_guard g(output->mutex);
        output->frames.clear();
    }
    switcher->cutTo(id2);  // no picture from Cam 2 yet
    switcher->tickNow(true);
    auto frames = output->copy(output->frames);
    ASSERT_EQ(frames.size(), 1u);
    // An input without a picture counts as a missing signal, while an empty Live bus further down
    // is black on purpose and counts as valid.
    EXPECT_FALSE(frames[0].hasValidSignal);
    auto shown = preview->frame();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixelBuffer, picture1) << "Cam 1 went to Preview and shows its own picture";

    switcher->removeInput(id2);  // Live becomes Preview's Cam 1; then empty Live:
    switcher->removeInput(id1);
    switcher->tickNow(true);
    frames = output->copy(output->frames);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[1].hasValidSignal) << "an empty Live is black with a valid signal";
    EXPECT_FALSE(preview->frame()->hasValidSignal) << "no Preview: black without signal";
}

TEST_P(Tick, FrozenCameraShowsItsLastPictureForTwoSeconds) {
    startClocked();
    // No new picture arrives from here on. The ticks see the last one at an age of 1.9 s and then
    // 2.1 s, on either side of the limit.
    clock.advance(HostTime::fromSeconds(1.9));
    switcher->tickNow(true);
    clock.advance(HostTime::fromSeconds(0.2));
    switcher->tickNow(true);
    auto frames = output->copy(output->frames);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0].hasValidSignal);
    EXPECT_FALSE(frames[1].hasValidSignal);
}

TEST_P(Tick, RecordingFollowsTheRecordedInputAndCarriesTheInputsOwnPictures) {
    startClocked();
    auto replay = std::make_shared<KeepsLastDevice>(fakeInfo("Replay"));
    switcher->addInput(replay, testConfiguration(), "Replay", Uuid::random());
    // Replay does have a picture, so its absence from the input frames below comes from the kind
    // of input it is.
    replay->deliver(makeFrame(format, 1, clock.now(), true, picture1));
    replay->flush();
    auto bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>());
    auto onAir = std::make_shared<RecordingOutput>();
    auto busConnection = bus->connect(onAir);
    switcher->setProgramBus(bus);
    // Lets Cam 1's pictures into the recording without waiting for sound, of which it delivers
    // none here.
    withoutSound(id1);
    deliver(*cam2, picture2);
    deliverSound(*cam2, 20, 0.25f);
    switcher->tickNow(true);  // primes input 2's sound
    output->copy(output->frames);
    {
        // Drops what the priming tick handed on, so that the next tick's frame and packet stand
        // alone. The recorder on the Program bus is not cleared and keeps both ticks.
        std::lock_guard g(output->mutex);
        output->frames.clear();
        output->packets.clear();
    }
    // The recording now follows input 2 while Live stays on input 1, so a mix-up of the two paths
    // would show in picture and sound.
    switcher->setRecordedInputID(id2);
    switcher->setRecordsInputs(true);
    switcher->tickNow(true);
    auto frames = output->copy(output->frames);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].pixelBuffer, picture2) << "the recording shows input 2";
    ASSERT_FALSE(onAir->frames.empty());
    EXPECT_EQ(onAir->frames.back().pixelBuffer, picture1) << "Program shows Live";
    // One packet from the priming tick and one from this tick.
    ASSERT_EQ(onAir->audios.size(), 2u);
    EXPECT_EQ(lastSample(onAir->audios.back().packet, 8, 3), 0.0f) << "Program hears Live, which is silent";
    const auto recorded = output->copy(output->packets);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_NEAR(lastSample(recorded[0], 8, 3), 0.25f, 1e-3) << "the recording hears input 2";
    ASSERT_EQ(frames[0].inputFrames.size(), 2u) << "the replay input has no picture of its own";
    EXPECT_EQ(frames[0].inputFrames[0].number, 1);
    EXPECT_EQ(frames[0].inputFrames[1].number, 2);
    EXPECT_EQ(frames[0].inputFrames[1].name, "Cam 2");
    ASSERT_TRUE(frames[0].inputFrames[1].audio);
    // The input's own sound covers the same number of frames as the recording's packet, with two
    // elements to each frame.
    EXPECT_EQ(frames[0].inputFrames[1].audio->size(), size_t(output->copy(output->packets)[0].frameCount) * 2);

    switcher->removeInput(id1);
    switcher->setRecordedInputID(std::nullopt);
    switcher->tickNow(true);
    frames = output->copy(output->frames);
    // Cam 2 alone is left, as Replay still adds no frame of its own.
    EXPECT_EQ(frames.back().inputFrames.size(), 1u);
}

TEST_P(Tick, WithoutSoundChannelsNoPacketsButTheMetersStillRun) {
    switcher->setStartsInPreview(false);
    cam1 = add("Cam 1", id1);
    add("Cam 2", id2);
    // Zero sound channels in the configuration, which is why this test starts the switcher itself
    // instead of calling startClocked.
    switcher->start(testConfiguration(0));
    deliver(*cam1, picture1);
    switcher->settle();
    deliverSound(*cam1, 20, 0.5f);
    switcher->setSoloIDs({id1});
    int solos = 0;
    auto connection = switcher->connectSoloAudio([&](const CaptureAudioPacket&) { ++solos; });
    for (int i = 0; i < 3; ++i) switcher->tickNow(true);
    EXPECT_EQ(output->copy(output->frames).size(), 3u);
    EXPECT_TRUE(output->copy(output->packets).empty());
    // The solo sound comes once for each of the three ticks, although the output gets no packets.
    EXPECT_EQ(solos, 3);
    // The sound was sent at 0.5, so a left peak above 0.4 shows that it went through the master
    // bus.
    EXPECT_GT(switcher->busMeter(AudioBus::master).reading(HostTime::toSeconds(clock.now())).peakLeft, 0.4f);
}

TEST_P(Tick, AnInputPictureIsConvertedOncePerSourceBuffer) {
    startClocked();
    auto other = solid(32, 18, Bgra{0, 0, 255, 255});  // another size: converted
    CaptureFormat otherFormat = format;
    otherFormat.width = 32;
    otherFormat.height = 18;
    // At half the switcher's rate, so that each of its pictures is meant for two frames.
    otherFormat.frameRate = FrameRate(format.frameRate.duration * 2, format.frameRate.timescale);
    cam2->deliver(makeFrame(otherFormat, 1, clock.now(), true, other));
    cam2->flush();
    // With no sound to be matched to, both inputs' pictures are recorded from the first tick.
    withoutSound(id1);
    withoutSound(id2);
    switcher->setRecordsInputs(true);
    switcher->tickNow(true);
    switcher->tickNow(true);
    auto frames = output->copy(output->frames);
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_EQ(frames[1].inputFrames.size(), 2u);
    EXPECT_EQ(frames[0].inputFrames[0].pixelBuffer, picture1) << "Live's own picture, no copy";
    // The picture was 32 by 18, so the recording must carry a converted buffer, 64 wide as checked
    // next.
    EXPECT_NE(frames[0].inputFrames[1].pixelBuffer, other);
    EXPECT_EQ(frames[0].inputFrames[1].pixelBuffer->width(), 64);
    // The second tick finds the same source buffer, so it must hand on the very buffer converted
    // for the first.
    EXPECT_EQ(frames[1].inputFrames[1].pixelBuffer, frames[0].inputFrames[1].pixelBuffer) << "reused, not converted again";
}

TEST_P(Tick, AnInputsRecordingStartsOnceItsPicturesFollowItsSound) {
    startClocked();
    withoutSound(id1);
    switcher->setRecordsInputs(true);
    // Looks at the newest frame alone, and by input number, since an input that is not recorded
    // has no entry and the positions shift.
    auto hasInput2 = [&] {
        const auto frames = output->copy(output->frames);
        for (const SwitcherInputFrame& input : frames.back().inputFrames)
            if (input.number == 2) return true;
        return false;
    };
    // Its first picture with too little sound to match it yet: taken for Preview, not recorded.
    deliver(*cam2, picture2);
    // One packet holds 480 sound frames, less than the 800 or more that a single tick takes.
    deliverSound(*cam2, 1, 0.25f);
    switcher->tickNow(true);
    EXPECT_FALSE(hasInput2()) << "the newest picture stands in while the sound fills up";
    ASSERT_FALSE(output->copy(output->frames).back().inputFrames.empty()) << "input 1 sends no sound: recorded";
    // Another 9600 sound frames, enough for several ticks at either rate.
    deliverSound(*cam2, 20, 0.25f);
    advancePeriods(1);
    switcher->tickNow(true);
    EXPECT_TRUE(hasInput2()) << "matched to its sound: recorded";
}

TEST_P(Tick, AnInputAtTheSwitchersRateNeverGivesItsRecordingAPictureTwice) {
    startClocked();
    auto other = solid(32, 18, Bgra{0, 0, 255, 255});
    CaptureFormat otherFormat = format;
    otherFormat.width = 32;
    otherFormat.height = 18;
    // Unlike the half-rate input in the conversion test, this one owes a new picture for every
    // tick, so an old one must not be repeated.
    cam2->deliver(makeFrame(otherFormat, 1, clock.now(), true, other));
    cam2->flush();
    withoutSound(id1);
    withoutSound(id2);
    switcher->setRecordsInputs(true);
    switcher->tickNow(true);
    advancePeriods(1);
    switcher->tickNow(true);  // no new pictures yet: late, lost ones
    // Three periods have now passed since the last pictures, so the inputs count as stopped rather
    // than late.
    advancePeriods(2);
    switcher->tickNow(true);  // still none: the inputs stopped, the frame has none of them
    auto frames = output->copy(output->frames);
    ASSERT_EQ(frames.size(), 3u);
    ASSERT_EQ(frames[0].inputFrames.size(), 2u);
    for (const SwitcherInputFrame& input : frames[0].inputFrames) EXPECT_TRUE(input.pixelBuffer && !input.lost);
    ASSERT_EQ(frames[1].inputFrames.size(), 2u);
    // The entry stays, without a picture and marked lost, so the gap can be seen in the input's
    // recording.
    for (const SwitcherInputFrame& input : frames[1].inputFrames) EXPECT_TRUE(!input.pixelBuffer && input.lost);
    EXPECT_TRUE(frames[2].inputFrames.empty());
    // Live shows the last picture all the while.
    EXPECT_EQ(frames[2].pixelBuffer, frames[0].pixelBuffer);
}

TEST_P(Tick, ATimedTransitionEndsOnTheTickAfterItsDuration) {
    startClocked();
    deliver(*cam2, picture2);
    switcher->transition(SwitcherTransitionKind::fade, 0.1);
    switcher->tickNow(true);
    EXPECT_TRUE(switcher->currentTransition());
    // Moves the clock to the end of the duration. Time alone does not swap the buses; the next
    // tick finds the transition complete and does it.
    clock.advance(HostTime::fromSeconds(0.1));
    switcher->tickNow(true);
    EXPECT_FALSE(switcher->currentTransition());
    EXPECT_EQ(switcher->state().liveID, id2);
    EXPECT_EQ(switcher->state().previewID, id1);
    // The tick that ends the transition already shows the new Live picture, unmixed and uncopied.
    EXPECT_EQ(output->copy(output->frames).back().pixelBuffer, picture2);
}

TEST_P(Tick, AReversedTBarKeepsLiveAndHidesTheAbandonedTarget) {
    auto replay = std::make_shared<KeepsLastDevice>(fakeInfo("Replay"));
    startClocked();
    switcher->addInput(replay, testConfiguration(), "Replay", Uuid::random());
    // Replay is the last input because it is kept at the end. Cutting to it and then back to Cam 1
    // leaves it on Preview as the bar's target.
    switcher->cutTo(switcher->inputs().back()->id);
    switcher->cutTo(id1);  // replay back on Preview
    // Read after the cuts, since taking Replay off Live may already have hidden it.
    const int hidesBefore = replay->hides;
    ASSERT_TRUE(switcher->beginManualTransition(SwitcherTransitionKind::dip));
    switcher->setManualPosition(0.2);
    // Released at 0.2, below the middle, the bar runs back and needs 0.2 × 0.5 = 0.1 s, so the 0.5
    // s that follow are well past its end.
    switcher->releaseManualTransition(0.5);
    clock.advance(HostTime::fromSeconds(0.5));
    switcher->tickNow(true);
    EXPECT_FALSE(switcher->currentTransition());
    EXPECT_EQ(switcher->state().liveID, id1);
    // Replay was announced as shown when the bar began to move, so it must be told it is hidden
    // even though it never reached Live.
    EXPECT_EQ(replay->hides, hidesBefore + 1);
}

// Runs each test at both rates. The timescale tells them apart and gives the suffix of the test
// name, p5994 or p2997.
INSTANTIATE_TEST_SUITE_P(Rates, Tick, ::testing::Values(FrameRate(1001, 60000), FrameRate(1001, 30000)),
                         [](const auto& info) { return info.param.timescale == 60000 ? "p5994" : "p2997"; });

}  // namespace
}  // namespace velmorant
