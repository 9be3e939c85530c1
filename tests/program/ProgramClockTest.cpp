/*
 * Drives the program clock on a hand-set host clock and checks the ticks it emits: numbering,
 * sound, pictures, fades, slate and statistics. Sound and pictures enter through a bus, wait in
 * the clock's queues and leave in ticks that a recording output collects. Pictures also reach two
 * stores, one for the aired picture and one for the monitor. Arrival times come from the host
 * clock, so a test must set it before feeding anything and must run its ticks in ascending order.
 * The last test uses the real timer instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ProgramFakes.h"
#include "support/TestSupport.h"

using namespace velmorant;
using namespace velmorant::test;

namespace {

// 32-bit PCM stereo whose samples read back exactly as `value(frame)`.
CaptureAudioPacket soundPacket(int64_t frames, const std::function<float(int64_t)>& value) {
    // Values must stay below 1.0, since 1.0 × 2^31 no longer fits an int32_t. Fractions such as
    // index / 131072 survive the trip exactly, which lets tests read a sample back as its position
    // in the feed.
    std::vector<int32_t> samples(size_t(frames) * 2);
    for (int64_t i = 0; i < frames; ++i)
        samples[size_t(i) * 2] = samples[size_t(i) * 2 + 1] = int32_t(std::lround(double(value(i)) * 2147483648.0));
    auto bytes = std::make_shared<std::vector<uint8_t>>(samples.size() * 4);
    std::memcpy(bytes->data(), samples.data(), bytes->size());
    CaptureAudioPacket p;
    p.data = bytes;
    p.frameCount = frames;
    p.format = AudioFormat{48000, 2, 32};
    return p;
}

// Samples are interleaved stereo, so frame n has its left sample at index 2n. Both channels are
// fed the same value, so checking one is enough.
float left(const ProgramTick& tick, int64_t frame) { return tick.audio[size_t(frame) * 2]; }

// Fixture with a clock at 25 fps, so a tick is 40 ms and 1920 frames of sound. The clock is run by
// calling it directly and its timer is not started, so results depend on the times a test sets and
// not on the machine's speed.
class Clock : public ::testing::Test {
protected:
    void SetUp() override { make(FrameRate(1, 25)); }

    // Replaces the clock, bus and output, so statistics and queues start afresh, but keeps both
    // stores: their sequence numbers carry on over a second call.
    void make(FrameRate rate, std::shared_ptr<ProgramCompositor> withCompositor = nullptr) {
        clock = ProgramClock::create(rate, store, withCompositor, host);
        // The bus gets no compositor even when the clock does, so a call recorded by a fake
        // compositor passed in here comes from the clock's own fade.
        bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>(), nullptr, host);
        clock->setBus(bus);
        out = std::make_shared<RecordingClockOutput>();
        outConnection = clock->connect(out);
        clock->setMonitorStore(monitor);
        clock->setTickOrigin(t0);
    }
    // Reads the clock's rate at each call, so due() gives other times as soon as a rate change has
    // run.
    double period() const { return clock->frameRate().duration / double(clock->frameRate().timescale); }
    double due(int64_t k) const { return t0 + double(k) * period(); }
    void at(double seconds) { host.set(HostTime::fromSeconds(seconds)); }
    /// Runs the clock at `seconds` and returns the ticks it emitted.
    std::vector<ProgramTick> tickAt(double seconds) {
        at(seconds);
        clock->tickAt(seconds);
        return out->take();
    }
    // Expects exactly one due tick, so k must follow the tick run before it: leaving one out makes
    // two due. The empty tick returned on failure lets the test go on without reading the back of
    // an empty vector.
    ProgramTick tick(int64_t k) {
        auto ticks = tickAt(due(k));
        EXPECT_EQ(ticks.size(), 1u) << "tick " << k;
        return ticks.empty() ? ProgramTick{} : ticks.back();
    }
    void feed(int64_t frames, float value = 0.5f, ProgramSource from = ProgramSource::live) {
        bus->submitAudio(soundPacket(frames, [&](int64_t) { return value; }), from);
    }
    /// One cushion (4800 frames at 25 fps) in packets of 960.
    void prime(float value = 0.5f) {
        // Five packets rather than one, because the latency figures and the drop of stale sound
        // depend on packet sizes and arrival times. 5 × 960 = 2 × 1920 + 960 = 4800, just enough
        // for sound to start at the next tick.
        for (int i = 0; i < 5; ++i) feed(960, value);
    }
    void picture(int64_t index, ProgramSource from = ProgramSource::live) { bus->submitFrame(displayFrame(index), from); }

    LogCapture log;
    // Starts one second before t0, so nothing is due until a test moves the time.
    TestHostClock host{HostTime::fromSeconds(9.0)};
    double t0 = 10.0;
    std::shared_ptr<VideoFrameStore> store = std::make_shared<VideoFrameStore>();
    std::shared_ptr<VideoFrameStore> monitor = std::make_shared<VideoFrameStore>();
    std::shared_ptr<ProgramClock> clock;
    std::shared_ptr<ProgramBus> bus;
    std::shared_ptr<RecordingClockOutput> out;
    // Declared last and so destroyed first: the output is disconnected while the clock and the
    // output still exist.
    Connection outConnection;
};

}  // namespace

TEST(ProgramClockSound, SampleFramesPerTickFollowTheExactRate) {
    // 48000 / 25 is a whole number, so every tick has the same size.
    for (int64_t i = 0; i < 10; ++i) EXPECT_EQ(ProgramClock::sampleFrames(FrameRate(1, 25), i), 1920);
    FrameRate ntsc(1001, 30000), ntsc60(1001, 60000);
    int64_t total = 0;
    // 48000 × 1001 / 30000 = 1601.6 frames a tick, so sizes alternate between 1601 and 1602 and
    // come out whole after five ticks: 5 × 1601.6 = 8008.
    for (int64_t i = 0; i < 5; ++i) {
        int64_t n = ProgramClock::sampleFrames(ntsc, i);
        EXPECT_TRUE(n == 1601 || n == 1602) << n;
        total += n;
    }
    EXPECT_EQ(total, 8008);
    // At 59.94 fps a tick is 800.8 frames, so it must be 800 or 801.
    for (int64_t i = 0; i < 100; ++i) {
        int64_t n = ProgramClock::sampleFrames(ntsc60, i);
        EXPECT_TRUE(n == 800 || n == 801) << n;
    }
    // Far into a show the integer arithmetic still holds.
    int64_t late = int64_t(1) << 40;
    // Multiplying 2^40 × 1001 × 48000 directly gives about 5.3 × 10^19, beyond the int64_t limit
    // of about 9.2 × 10^18. The fraction has to be reduced or split before multiplying, and any
    // five ticks in a row must still sum to 8008.
    EXPECT_EQ(ProgramClock::sampleFrames(ntsc, late) + ProgramClock::sampleFrames(ntsc, late + 1) +
                  ProgramClock::sampleFrames(ntsc, late + 2) + ProgramClock::sampleFrames(ntsc, late + 3) +
                  ProgramClock::sampleFrames(ntsc, late + 4),
              8008);
    // The nominal size is 1601.6 rounded down.
    EXPECT_EQ(ProgramClock::samplesPerFrame(ntsc), 1601);
}

TEST_F(Clock, TicksCarryExactlyTheirSoundAndNumbers) {
    make(FrameRate(1001, 30000));
    int64_t sample = 0;
    for (int64_t k = 0; k < 10; ++k) {
        auto t = tick(k);
        EXPECT_EQ(t.number, k);
        EXPECT_EQ(int64_t(t.audio.size()), 2 * ProgramClock::sampleFrames(FrameRate(1001, 30000), k));
        // A tick's sample position is the sum of the sizes of all ticks before it, so consecutive
        // ticks join without a gap or an overlap.
        EXPECT_EQ(t.audioSample, sample);
        // Media time is the exact fraction 1001k / 30000, while the host time below is the
        // deadline rounded to whole nanoseconds. Neither is added up tick by tick, so no rounding
        // error builds up.
        EXPECT_EQ(t.time, MediaTime::make(1001 * k, 30000));
        EXPECT_EQ(t.hostTime, MediaTime::make(std::llround(due(k) * 1e9), 1'000'000'000));
        EXPECT_EQ(t.frameRate, FrameRate(1001, 30000));
        EXPECT_FALSE(t.frame);
        sample += int64_t(t.audio.size() / 2);
    }
    EXPECT_EQ(sample, 2 * 8008);
    // Nothing is due before the next deadline.
    EXPECT_TRUE(tickAt(due(10) - 0.001).empty());
}

TEST_F(Clock, SilenceUntilOneCushionHasArrivedThenAFadeIn) {
    at(t0 - 0.01);
    feed(960);
    feed(960);
    // Only 1920 of the 4800 frames are there, so the tick is silent and leaves them queued.
    auto first = tick(0);
    EXPECT_EQ(first.audio, std::vector<float>(3840, 0.0f));
    // Cushion 2 × 1920 + 960 = 4800 frames, plus half a packet.
    EXPECT_DOUBLE_EQ(clock->stats().latencySeconds, (4800 + 480) / 48000.0);

    for (int i = 0; i < 3; ++i) feed(960);
    auto second = tick(1);
    // The fade-in lasts 240 frames (5 ms) and frame n gets the gain (n + 1) / 240: 1/240 at frame
    // 0, one half at frame 119 and full level at frame 239.
    EXPECT_FLOAT_EQ(left(second, 0), 0.5f / 240);
    EXPECT_FLOAT_EQ(left(second, 119), 0.25f);
    EXPECT_FLOAT_EQ(left(second, 239), 0.5f);
    EXPECT_FLOAT_EQ(left(second, 1919), 0.5f);
    // Measured from when the middle of the tick's sound arrived, and smoothed from the wait of
    // the depth it primed at (4800 frames, the tick's middle at 960): 5 % of the way. The middle
    // starts the second packet, which counts as having come over its 20 ms around its arrival,
    // so it came 10 ms before that packet.
    const double depthWait = (4800 - 960) / 48000.0;
    // In numbers: the tick is due at t0 + 0.04 and its middle came at t0 − 0.02, a wait of 0.06 s.
    // From 0.08 s, 5 % of the way gives 0.079 s.
    const double smoothed = depthWait + ((due(1) - (t0 - 0.01 - 0.01)) - depthWait) * 0.05;
    EXPECT_NEAR(clock->stats().latencySeconds, smoothed, 1e-9);

    // These packets queue behind the sound that tick 2 airs, so their arrival times do not enter
    // its latency figure. They keep the queue from running low.
    feed(1920);
    at(due(2) - 0.002);
    feed(1920);
    tick(2);
    // Smoothed: 5 % of the way from the last figure towards the new one (the middle of this
    // tick's sound starts the second of the packets fed at t0).
    EXPECT_NEAR(clock->stats().latencySeconds, smoothed + ((due(2) - (t0 - 0.01)) - smoothed) * 0.05, 1e-9);
}

TEST_F(Clock, StaleSoundIsDroppedBeforePriming) {
    at(t0);
    for (int i = 0; i < 5; ++i) feed(960);
    // Moves the first deadline 0.6 s past the packets' arrival. A full cushion is queued, yet it
    // is too old to air, so the tick must be silent instead of starting with it.
    clock->setTickOrigin(t0 + 0.6);
    auto t = tickAt(t0 + 0.6);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].audio, std::vector<float>(3840, 0.0f));
    // The queue emptied, so the latency estimate forgets the old packet size.
    EXPECT_DOUBLE_EQ(clock->stats().latencySeconds, 4800 / 48000.0);
    // A fresh cushion starts the sound again. Frame 1000 is read because it lies well past the
    // 240-frame fade-in, where a zero could only mean silence.
    for (int i = 0; i < 5; ++i) feed(960);
    at(t0 + 0.64);
    EXPECT_NE(tickAt(t0 + 0.64).at(0).audio[2 * 1000], 0.0f);
}

TEST_F(Clock, OverfullQueuesAreTrimmedToTheNewestSound) {
    // Each sample tells its position in what was fed: index / 131072.
    at(t0);
    for (int64_t p = 0; p < 60; ++p)
        bus->submitAudio(soundPacket(1000, [&](int64_t i) { return float(p * 1000 + i) / 131072.0f; }),
                         ProgramSource::live);
    // One second is kept (from 12000 on). With far more than a cushion queued the tick takes
    // one frame extra, fitted into the tick, and the rest is cut down to two cushions.
    auto first = tick(0);
    // 1921 queued frames are stretched over 1920 places, so place n reads position n × 1920 / 1919
    // and the last place reads 12000 + 1920 = 13920. Frame 1000 is also clear of the fade-in.
    EXPECT_NEAR(left(first, 1000), (12000 + 1000.0 * 1920 / 1919) / 131072.0, 1e-6);
    EXPECT_NEAR(left(first, 1919), 13920 / 131072.0, 1e-6);
    auto second = tick(1);
    EXPECT_FLOAT_EQ(left(second, 0), (60000 - 9600) / 131072.0f);
}

TEST_F(Clock, SoundArrivingSlowerThanItAirsTakesOneFrameLess) {
    at(t0 - 0.01);
    // 5859 frames are chosen so that ticks 0 and 1 see 5859 and 3939 frames, both above half a
    // cushion (2400), and take exactly 1920 each. Tick 2 is then the first to find too little:
    // 5859 − 3840 = 2019.
    for (int64_t fed = 0; fed < 5859; fed += 1000) {
        bus->submitAudio(soundPacket(std::min<int64_t>(1000, 5859 - fed),
                                     [&](int64_t i) { return float(fed + i) / 131072.0f; }),
                         ProgramSource::live);
    }
    tick(0);
    tick(1);
    // 2019 frames left, less than half a cushion: 1919 of them are fitted into the tick.
    auto slow = tick(2);
    EXPECT_FLOAT_EQ(left(slow, 0), 3840 / 131072.0f);
    // Place n reads position n × 1918 / 1919, so the 1919 frames span the whole tick and the last
    // one, 3840 + 1918 = 5758, lands on the last place. The sound neither breaks nor counts as an
    // underrun.
    EXPECT_NEAR(left(slow, 1000), (3840 + 1000.0 * 1918 / 1919) / 131072.0, 1e-6);
    EXPECT_FLOAT_EQ(left(slow, 1919), 5758 / 131072.0f);
    EXPECT_EQ(clock->stats().audioUnderruns, 0);
}

TEST_F(Clock, LateTimerEmitsUpToThirtyTicksAndSkipsBeyond) {
    make(FrameRate(1001, 30000));
    tick(0);
    // Ticks 1, 2 and 3 are due at once and each is emitted with its own number and deadline, not
    // with the time of the call. The last is on time, so two count as late.
    auto burst = tickAt(due(3) + 0.001);
    ASSERT_EQ(burst.size(), 3u);
    for (int64_t i = 0; i < 3; ++i) {
        EXPECT_EQ(burst[size_t(i)].number, i + 1);
        EXPECT_EQ(burst[size_t(i)].hostTime, MediaTime::make(std::llround(due(i + 1) * 1e9), 1'000'000'000));
    }
    EXPECT_EQ(clock->stats().lateTicks, 2);
    EXPECT_EQ(clock->stats().stalls, 0);

    auto thirty = tickAt(due(33) + 0.001);  // 30 due: still all emitted
    EXPECT_EQ(thirty.size(), 30u);
    // The burst of 30 adds 29 late ticks to the 2 counted before.
    EXPECT_EQ(clock->stats().lateTicks, 31);

    // 40 periods after the last tick: one tick, 39 skipped.
    auto stalled = tickAt(due(73) + 0.001);
    ASSERT_EQ(stalled.size(), 1u);
    EXPECT_EQ(stalled[0].number, 33 + 40);
    EXPECT_EQ(stalled[0].hostTime, MediaTime::make(std::llround(due(73) * 1e9), 1'000'000'000));
    // The sound timeline counts the skipped ticks: ⌊73 × 1601.6⌋.
    EXPECT_EQ(stalled[0].audioSample, 116916);
    EXPECT_EQ(stalled[0].audio.size(), 2u * ProgramClock::sampleFrames(FrameRate(1001, 30000), 73));
    EXPECT_EQ(stalled[0].time, MediaTime::make(1001 * 73, 30000));
    EXPECT_EQ(clock->stats().stalls, 1);
    // Skipped ticks count as neither late nor emitted. The total of 35 is 1 + 3 + 30 + 1.
    EXPECT_EQ(clock->stats().lateTicks, 31);
    EXPECT_EQ(clock->stats().ticks, 35);
    EXPECT_TRUE(log.contains("Program clock stalled for 39 ticks"));
    auto entries = log.entries();
    EXPECT_EQ(entries.back().level, LogLevel::warning);
    EXPECT_EQ(entries.back().category, LogCategory::app);
    // After a stall the clock stays on its old grid, so tick 74 is due one period after tick 73's
    // deadline.
    EXPECT_EQ(tick(74).number, 74);
}

TEST_F(Clock, PairsOfDuePicturesForEightTicksSkipOne) {
    // No sound: pictures wait the priming estimate (0.1 s), so one submitted at tick k is due at k + 3.
    // Frame numbers ten apart, here and below: pictures that stand for no run of recorded frames
    // (a run that comes at once is spread a frame apart).
    std::vector<int64_t> shown;
    int64_t next = 0;
    for (int64_t k = 0; k <= 12; ++k) {
        at(due(k));
        picture(10 * next++);
        // The extra picture at tick 0 leaves two due at each tick from tick 3 on, and the older
        // one is shown. Tick 10 is the eighth such tick in a row: it drops picture 7 and shows 8,
        // after which one is due at a time.
        if (k == 0) picture(10 * next++);
        auto t = tick(k);
        shown.push_back(t.isNewFrame ? *t.frame->frameIndex / 10 : -1);
    }
    EXPECT_EQ(shown, (std::vector<int64_t>{-1, -1, -1, 0, 1, 2, 3, 4, 5, 6, 8, 9, 10}));
    auto stats = clock->stats();
    EXPECT_EQ(stats.skippedFrames, 1);
    // The three ticks before the first picture count as repeats, though nothing has been shown
    // yet.
    EXPECT_EQ(stats.repeatedFrames, 3);
}

TEST_F(Clock, ABacklogOfThreeOrMoreIsCaughtUpAtOnce) {
    at(t0);
    for (int64_t i = 0; i < 5; ++i) picture(10 * i);
    // All five pictures fall due 0.1 s after t0, between ticks 2 and 3, so tick 3 finds the whole
    // backlog. Catching up goes to the last but one and leaves the newest for the next tick, so
    // that tick still has a new picture.
    auto ticks = tickAt(due(3));
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_EQ(ticks[3].frame->frameIndex, 30);  // 0, 10, 20 dropped; 40 stays queued
    EXPECT_EQ(clock->stats().skippedFrames, 3);
    // The tick after the drops tells its outputs of them.
    EXPECT_EQ(ticks[3].skippedPictures, 3);
    EXPECT_EQ(ticks[2].skippedPictures, 0);
    auto t = tick(4);
    EXPECT_EQ(t.frame->frameIndex, 40);
    EXPECT_TRUE(t.isNewFrame);
    EXPECT_EQ(t.skippedPictures, 0);
    auto repeat = tick(5);
    EXPECT_FALSE(repeat.isNewFrame);
    EXPECT_EQ(repeat.frame->frameIndex, 40);
}

TEST_F(Clock, PictureQueueKeepsTheNewest64) {
    at(t0);
    for (int64_t i = 0; i < 70; ++i) picture(10 * i);
    // The overflow is counted when the pictures are submitted, before any tick: 70 − 64 = 6,
    // leaving pictures 6 to 69.
    EXPECT_EQ(clock->stats().skippedFrames, 6);
    auto ticks = tickAt(due(3));
    EXPECT_EQ(ticks.back().frame->frameIndex, 680);
    // Tick 3 drops pictures 6 to 67 (62 of them) and shows 68, with 69 left for tick 4.
    EXPECT_EQ(clock->stats().skippedFrames, 6 + 62);
    // The first tick carries the overflow's drops, the one that caught up its own.
    EXPECT_EQ(ticks.front().skippedPictures, 6);
    EXPECT_EQ(ticks.back().skippedPictures, 62);
    EXPECT_EQ(tick(4).frame->frameIndex, 690);
}

TEST_F(Clock, NewPicturesReachTheStoresOnce) {
    // 0.2 s is more than the 0.1 s a picture waits without sound, so the picture is already due at
    // tick 0.
    at(t0 - 0.2);
    picture(5);
    auto t = tick(0);
    ASSERT_TRUE(t.isNewFrame);
    EXPECT_EQ(store->sequence(), 1u);
    EXPECT_EQ(monitor->sequence(), 1u);
    auto s = store->frame();
    EXPECT_EQ(s->frameIndex, 5);
    EXPECT_EQ(s->pixelBuffer, t.frame->pixelBuffer);
    EXPECT_TRUE(s->hasValidSignal);
    EXPECT_FALSE(s->presentedAt);
    tick(1);
    // A repeated picture is not published again, so a store's sequence number counts changes and
    // not ticks.
    EXPECT_EQ(store->sequence(), 1u);
    EXPECT_EQ(clock->stats().repeatedFrames, 1);
}

TEST_F(Clock, UnderrunDecaysTheEndOfTheRealSound) {
    // Frames fed, and the tick on which the sound runs dry with what is left then.
    struct Case { int64_t fed; int64_t dryTick; int64_t left; };
    // How the remainders arise: 4800 − 2 × 1920 = 960. 5859 leaves 2019 after two ticks, and tick
    // 2 takes 1919 of them, leaving 100. 5759 leaves 1919, which tick 2 uses up without an
    // underrun, leaving 0.
    for (auto c : {Case{4800, 2, 960}, Case{5859, 3, 100}, Case{5759, 3, 0}}) {
        make(FrameRate(1, 25));
        at(t0 - 0.01);
        for (int64_t fed = 0; fed < c.fed; fed += 1000) feed(std::min<int64_t>(1000, c.fed - fed));
        for (int64_t k = 0; k < c.dryTick; ++k) tick(k);
        EXPECT_EQ(clock->stats().audioUnderruns, 0);
        auto dry = tick(c.dryTick);
        EXPECT_EQ(clock->stats().audioUnderruns, 1) << c.fed;
        for (int64_t k = 0; k < 1920; ++k) {
            float expected;
            // With fewer than 240 frames left the decay cannot fit inside them, so it runs over
            // the first 240 frames of the tick, starting from the level of the last real sound.
            // With 960 left it covers frames 720 to 959 and silence follows.
            if (c.left < 240) expected = k < 240 ? 0.5f * float(239 - k) / 240 : 0.0f;
            else if (k < c.left - 240) expected = 0.5f;
            else if (k < c.left) expected = 0.5f * float(239 - (k - (c.left - 240))) / 240;
            else expected = 0.0f;
            ASSERT_NEAR(left(dry, k), expected, 1e-6) << c.fed << " frame " << k;
        }
        // Dry now: silence without a second underrun.
        EXPECT_EQ(tick(c.dryTick + 1).audio, std::vector<float>(3840, 0.0f));
        EXPECT_EQ(clock->stats().audioUnderruns, 1);
    }
}

TEST_F(Clock, ADrySpellWithPicturesArrivingIsAnAudioGap) {
    // The same dry spell is run twice on a fresh clock. It counts as a gap, once over the four
    // ticks, if pictures still come. If they stop as well, it stays a plain underrun.
    for (bool picturesKeepComing : {true, false}) {
        make(FrameRate(1, 25));
        at(t0 - 0.01);
        prime();
        tick(0);
        tick(1);
        tick(2);  // dry
        ASSERT_EQ(clock->stats().audioUnderruns, 1);
        for (int64_t k = 3; k <= 6; ++k) {
            at(due(k) - 0.001);
            if (picturesKeepComing) picture(k);
            tick(k);
        }
        EXPECT_EQ(clock->stats().audioGaps, picturesKeepComing ? 1 : 0);
    }
}

TEST_F(Clock, ASourceSwitchFadesTheTailAndTheNextPacket) {
    at(t0 - 0.01);
    prime();
    tick(0);
    tick(1);  // 960 frames left
    bus->switchTo(ProgramSource::replay, TransitionStyle::cut());
    // Two packets bring the queue to 960 + 1920 = 2880 frames, above half a cushion (2400). With
    // one packet the tick would take 1919 frames, and the fades would no longer sit at the frames
    // checked below.
    feed(960, 0.5f, ProgramSource::replay);
    feed(960, 0.5f, ProgramSource::replay);
    feed(960, 0.5f, ProgramSource::live);  // no longer on Program
    auto t = tick(2);
    for (int64_t k = 0; k < 1920; ++k) {
        float expected = 0.5f;
        // The old source fades out over its last 240 frames and the new one fades in over its
        // first 240. Both meet at zero at frame 960, so the cut makes no click.
        if (k >= 720 && k < 960) expected = 0.5f * float(239 - (k - 720)) / 240;
        else if (k >= 960 && k < 1200) expected = 0.5f * float(k - 960 + 1) / 240;
        ASSERT_NEAR(left(t, k), expected, 1e-6) << k;
    }
    // Running dry just after a switch starts no dry watch.
    tick(3);
    EXPECT_EQ(clock->stats().audioUnderruns, 1);
    for (int64_t k = 4; k <= 9; ++k) {
        at(due(k) - 0.001);
        picture(k, ProgramSource::replay);
        tick(k);
    }
    EXPECT_EQ(clock->stats().audioGaps, 0);
}

TEST_F(Clock, ADiscontinuityFadesLikeASwitch) {
    at(t0 - 0.01);
    prime();
    tick(0);
    tick(1);
    bus->markAudioDiscontinuity(ProgramSource::live);
    // Same source before and after, so the fade can only come from the marked discontinuity. It
    // lies where the 960 old frames end.
    feed(1920);
    auto t = tick(2);
    EXPECT_NEAR(left(t, 959), 0.0f, 1e-6);
    EXPECT_NEAR(left(t, 960), 0.5f / 240, 1e-6);
}

TEST_F(Clock, MuteAndGainRampOverTenMilliseconds) {
    at(t0 - 0.01);
    prime();
    tick(0);
    // Each step puts back the 1920 frames a tick takes, so the queue holds 4800 before each tick
    // and no frame is fitted that would shift the ramps.
    auto step = [&](int64_t k) {
        feed(1920);
        return tick(k);
    };
    step(1);
    clock->setMuted(true);
    auto muting = step(2);
    // Gain changes ramp over 480 frames (10 ms at 48 kHz). Frame n has covered (n + 1) / 480 of
    // the way, so frame 239 is halfway and frame 479 is at the target.
    EXPECT_FLOAT_EQ(left(muting, 0), 0.5f * (1 - 1.0f / 480));
    EXPECT_FLOAT_EQ(left(muting, 239), 0.25f);
    EXPECT_FLOAT_EQ(left(muting, 479), 0.0f);
    EXPECT_FLOAT_EQ(left(muting, 1919), 0.0f);
    EXPECT_EQ(step(3).audio, std::vector<float>(3840, 0.0f));
    clock->setMuted(false);
    // Unmuting and the new gain make one ramp from 0 to 2: frame 239 has gain 1, which gives 0.5,
    // and frame 479 has gain 2, which gives 1.0.
    clock->setGain(2.0f);
    auto up = step(4);
    EXPECT_FLOAT_EQ(left(up, 239), 0.5f);
    EXPECT_FLOAT_EQ(left(up, 479), 1.0f);
    EXPECT_FLOAT_EQ(left(up, 1000), 1.0f);
    EXPECT_FLOAT_EQ(left(step(5), 0), 1.0f);
    EXPECT_FLOAT_EQ(clock->peak().first, 1.0f);
}

TEST_F(Clock, FadeToBlackRampsBothWays) {
    EXPECT_TRUE(clock->toggleFadeToBlack(2, 100.0));
    EXPECT_DOUBLE_EQ(clock->fadeLevel(101.0), 0.5);
    EXPECT_DOUBLE_EQ(clock->fadeLevel(102.0), 1.0);
    // Turning back starts from the level reached, at the same speed: 0.5 s into a 2 s fade the
    // level is 0.25, and it takes 0.5 s to fall to 0 again. The return value tells whether the
    // fade now heads for black.
    EXPECT_FALSE(clock->toggleFadeToBlack(2, 100.5));
    EXPECT_DOUBLE_EQ(clock->fadeLevel(100.5), 0.25);
    EXPECT_DOUBLE_EQ(clock->fadeLevel(100.75), 0.125);
    EXPECT_DOUBLE_EQ(clock->fadeLevel(101.0), 0.0);
    // A duration of zero must jump straight to black instead of dividing by it.
    EXPECT_TRUE(clock->toggleFadeToBlack(0, 101.0));
    EXPECT_DOUBLE_EQ(clock->fadeLevel(101.0), 1.0);
}

TEST_F(Clock, FadeToBlackDarkensThePictureAndTheSound) {
    auto compositor = std::make_shared<FakeCompositor>();
    make(FrameRate(1, 25), compositor);
    at(t0 - 0.2);
    picture(1);
    prime();
    tick(0);
    ASSERT_TRUE(clock->toggleFadeToBlack(2, due(0)));

    feed(1920);
    auto t1 = tick(1);  // level 0.02
    auto calls = compositor->takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    // The clock mixes the picture in from nothing, so progress is 1 − level: one tick into a 2 s
    // fade the level is 0.04 / 2 = 0.02.
    EXPECT_FALSE(calls[0].from);
    EXPECT_EQ(calls[0].style.kind, TransitionStyle::Kind::fade);
    EXPECT_NEAR(calls[0].progress, 0.98, 1e-9);
    EXPECT_TRUE(t1.isNewFrame);
    EXPECT_TRUE(t1.frame->isComposited);
    EXPECT_EQ(t1.frame->format.pixelFormat, CapturePixelFormat::bgra8);
    EXPECT_EQ(t1.frame->frameIndex, 1);
    EXPECT_NEAR(left(t1, 1919), 0.5f * 0.98f, 1e-6);  // the sound follows 1 − level
    EXPECT_EQ(monitor->sequence(), 1u);                // the clean picture did not change

    for (int64_t k = 2; k < 50; ++k) feed(1920), tick(k);
    feed(1920);
    // 50 ticks of 40 ms make the full 2 s. At full black the tick carries a plain black picture
    // without a frame number. It is new once, then the same buffer is repeated.
    auto black = tick(50);
    ASSERT_TRUE(black.frame);
    EXPECT_TRUE(black.isNewFrame);
    EXPECT_FALSE(black.frame->frameIndex);
    const uint8_t* px = black.frame->pixelBuffer->data();
    EXPECT_EQ((std::vector<uint8_t>(px, px + 8)), (std::vector<uint8_t>{0, 0, 0, 0xFF, 0, 0, 0, 0xFF}));
    EXPECT_FLOAT_EQ(left(black, 1919), 0.0f);
    feed(1920);
    auto stillBlack = tick(51);
    EXPECT_FALSE(stillBlack.isNewFrame);
    EXPECT_EQ(stillBlack.frame->pixelBuffer, black.frame->pixelBuffer);
    const auto sequence = store->sequence();

    EXPECT_FALSE(clock->toggleFadeToBlack(2, due(51)));
    for (int64_t k = 52; k < 101; ++k) feed(1920), tick(k);
    feed(1920);
    auto clean = tick(101);
    EXPECT_TRUE(clean.isNewFrame);  // the first clean picture after the fade
    EXPECT_FALSE(clean.frame->isComposited);
    EXPECT_EQ(clean.frame->frameIndex, 1);
    // The underlying picture stayed number 1 throughout. Leaving the fade makes it count as new
    // for one tick, and after that it is a repeat again.
    EXPECT_FALSE(tick(102).isNewFrame);
    EXPECT_GT(store->sequence(), sequence);
    EXPECT_EQ(monitor->sequence(), 1u);
}

TEST_F(Clock, WithoutACompositorAFadeShowsThePictureUntilFullyBlack) {
    clock->setFtbAudio(false);
    at(t0 - 0.2);
    picture(1);
    prime();
    tick(0);
    clock->toggleFadeToBlack(0.2, due(0));  // five ticks
    for (int64_t k = 1; k < 5; ++k) {
        feed(1920);
        auto t = tick(k);
        // With nothing to mix with, the partly faded ticks repeat the untouched picture. The
        // change comes at once at tick 5, when 5 × 0.04 s completes the 0.2 s fade.
        EXPECT_FALSE(t.isNewFrame);
        EXPECT_FALSE(t.frame->isComposited);
    }
    feed(1920);
    auto black = tick(5);
    EXPECT_TRUE(black.isNewFrame);
    EXPECT_TRUE(black.frame->isComposited);
    EXPECT_FLOAT_EQ(left(black, 1000), 0.5f);  // sound left alone
}

TEST_F(Clock, TheBlackSlateAirsBlackAndSilence) {
    // Pictures come well ahead of their tick, sound just before it.
    auto step = [&](int64_t k, std::optional<int64_t> index) {
        if (index) {
            // Sets the host clock back before the previous tick so that the picture counts as
            // arriving 0.3 s early and is due by tick k. The time then moves forward again for the
            // sound.
            at(due(k) - 0.3);
            picture(*index);
        }
        at(due(k) - 0.001);
        feed(1920);
        return tick(k);
    };
    at(t0 - 0.3);
    picture(1);
    at(t0 - 0.01);
    prime();
    tick(0);
    ASSERT_EQ(monitor->sequence(), 1u);

    clock->setSlate(ProgramSlate::black);
    auto slated = step(1, 2);  // a picture arriving while slated is not shown
    ASSERT_TRUE(slated.frame);
    EXPECT_TRUE(slated.isNewFrame);
    EXPECT_EQ(slated.frame->format.width, 8);
    EXPECT_EQ(slated.frame->format.pixelFormat, CapturePixelFormat::bgra8);
    EXPECT_EQ(slated.frame->source, ProgramSource::live);
    EXPECT_FALSE(slated.frame->frameIndex);
    EXPECT_EQ(slated.frame->pixelBuffer->data()[3], 0xFF);
    EXPECT_EQ(slated.frame->pixelBuffer->data()[0], 0x00);
    EXPECT_FLOAT_EQ(left(slated, 479), 0.0f);  // ramped down within the tick
    EXPECT_EQ(monitor->sequence(), 2u);
    EXPECT_EQ(monitor->frame()->pixelBuffer, slated.frame->pixelBuffer);

    auto again = step(2, 3);
    EXPECT_FALSE(again.isNewFrame);
    EXPECT_EQ(again.frame->pixelBuffer, slated.frame->pixelBuffer);
    EXPECT_EQ(again.audio, std::vector<float>(3840, 0.0f));
    EXPECT_EQ(monitor->sequence(), 2u);  // black reached the monitor once
    EXPECT_EQ(store->sequence(), 2u);

    clock->setSlate(std::nullopt);
    // Pictures 2 and 3 fell due while the slate was up and were used up unseen, so the first
    // picture after it is the current one, number 4, and not an old one from the queue.
    auto back = step(3, 4);
    EXPECT_TRUE(back.isNewFrame);
    EXPECT_EQ(back.frame->frameIndex, 4);
    EXPECT_EQ(monitor->frame()->frameIndex, 4);
    EXPECT_EQ(store->frame()->frameIndex, 4);
}

TEST_F(Clock, SlateWithNothingEverShownCarriesNoPicture) {
    clock->setSlate(ProgramSlate::black);
    auto t = tick(0);
    // The slate replaces a picture that has been shown. Before the first one, the tick has no
    // frame and neither store is written.
    EXPECT_FALSE(t.frame);
    EXPECT_EQ(store->sequence(), 0u);
    EXPECT_EQ(monitor->sequence(), 0u);
}

TEST_F(Clock, FrameRateChangeClosesTheTimeSegment) {
    for (int64_t k = 0; k < 10; ++k) tick(k);
    clock->setFrameRate(FrameRate(1001, 30000));
    // The change runs on the clock's queue, so the queue must be drained before the log is read or
    // more ticks are run.
    clock->queue().drain();
    EXPECT_TRUE(log.contains("Program clock: 29.97 fps"));
    // due() and tick() count from t0, so tick(0) now means the first tick at the new rate, while
    // the clock's own number goes on at 10.
    t0 = due(10);
    clock->setTickOrigin(t0);
    auto first = tick(0);
    EXPECT_EQ(first.number, 10);
    EXPECT_EQ(first.audioSample, 19200);
    // The ten ticks at 25 fps end at 10/25 = 2/5 s, and the new rate counts on from there: 2/5 is
    // 12000/30000, so the next tick is at 13001/30000. Sample positions carry on from 10 × 1920 in
    // the same way.
    EXPECT_EQ(first.time, MediaTime::make(2, 5));
    EXPECT_EQ(first.frameRate, FrameRate(1001, 30000));
    EXPECT_EQ(first.audio.size(), 2u * 1601);
    auto second = tick(1);
    EXPECT_EQ(second.time, MediaTime::make(12000 + 1001, 30000));
    EXPECT_EQ(second.audioSample, 19200 + 1601);

    auto before = log.messages().size();
    clock->setFrameRate(FrameRate(1001, 30000));  // unchanged: nothing happens
    clock->setFrameRate(FrameRate(1, 25));
    clock->queue().drain();
    // One more message for two calls shows that setting the same rate again logs nothing.
    EXPECT_EQ(log.messages().size(), before + 1);
    EXPECT_TRUE(log.contains("Program clock: 25 fps"));
    EXPECT_EQ(ProgramClock::fpsText(FrameRate(1001, 60000)), "59.94");
    EXPECT_EQ(ProgramClock::fpsText(FrameRate(1001, 24000)), "23.98");
    EXPECT_EQ(ProgramClock::fpsText(FrameRate(1000, 50000)), "50");
}

TEST_F(Clock, TheSwitcherAndTheTransitionRunBeforeEachTick) {
    // Notes how many ticks the output holds when the call comes. Zero during the first tick proves
    // that the call runs before the tick is sent out.
    struct Driven : ProgramClockDriven {
        std::vector<double> dues;
        std::shared_ptr<RecordingClockOutput> out;
        size_t ticksSeenFirst = 0;
        void programClockWillTick(ProgramClock&, double dueAt) override {
            dues.push_back(dueAt);
            ticksSeenFirst = out->ticks.size();
        }
    };
    auto compositor = std::make_shared<FakeCompositor>();
    bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>(), compositor, host);
    clock->setBus(bus);
    EXPECT_TRUE(bus->isClocked());
    auto driven = std::make_shared<Driven>();
    driven->out = out;
    clock->setDriven(driven);

    at(t0 - 0.5);
    picture(1);
    picture(2, ProgramSource::replay);
    // A dissolve in progress gives the bus a mix to make at each tick, which is what lets the
    // compositor's call count show that the clock pumped it.
    bus->switchTo(ProgramSource::replay, TransitionStyle::dissolve(1));
    at(due(0));
    clock->tickAt(due(0));
    EXPECT_EQ(driven->dues, std::vector<double>{due(0)});
    EXPECT_EQ(driven->ticksSeenFirst, 0u);
    EXPECT_EQ(compositor->takeCalls().size(), 1u);  // pumped once
    EXPECT_EQ(out->take().size(), 1u);

    // A released switcher is no longer ticked; a removed output no longer hears the clock.
    driven.reset();
    outConnection.disconnect();
    at(due(1));
    clock->tickAt(due(1));
    EXPECT_TRUE(out->ticks.empty());
    // Ticks are counted even when no output is connected.
    EXPECT_EQ(clock->stats().ticks, 2);
}

TEST_F(Clock, ClearPictureForgetsEverythingQueued) {
    at(t0 - 0.2);
    picture(1);
    prime();
    tick(0);
    // The second picture and a full cushion of sound would both air at tick 1, so their absence
    // there shows that the queues were emptied and not just the stores.
    at(due(1) - 0.2);
    picture(2);
    prime();
    clock->clearPicture();
    clock->queue().drain();
    EXPECT_FALSE(store->frame());
    EXPECT_FALSE(monitor->frame());
    // Clearing counts as a change of its own, so store readers that watch the sequence number
    // notice it.
    EXPECT_EQ(store->sequence(), 2u);
    auto t = tick(1);
    EXPECT_FALSE(t.frame);
    EXPECT_EQ(t.audio, std::vector<float>(3840, 0.0f));
}

TEST_F(Clock, PeakHoldsThenFallsTwentyDecibelsASecond) {
    at(t0 - 0.01);
    prime();
    tick(0);
    // Of the 4800 frames at 0.5, ticks 0 and 1 take 3840. Tick 2 airs the last 960, so the peak's
    // time is that of tick 2.
    for (int64_t k = 1; k <= 2; ++k) feed(1920, 0.1f), tick(k);  // tick 2 still airs some 0.5
    EXPECT_FLOAT_EQ(clock->peak().first, 0.5f);
    EXPECT_DOUBLE_EQ(clock->peakAt(), due(2));
    // Held above the quieter sound while 0.5 × 10^−Δt ≥ 0.1, i.e. for about 0.7 s.
    for (int64_t k = 3; k <= 19; ++k) feed(1920, 0.1f), tick(k);
    EXPECT_DOUBLE_EQ(clock->peakAt(), due(2));
    EXPECT_FLOAT_EQ(clock->peak().first, 0.5f);
    feed(1920, 0.1f);
    tick(20);
    // At tick 19 the peak has fallen for 0.68 s, to 0.5 × 10^−0.68 ≈ 0.104, still above 0.1. At
    // tick 20 it is down to about 0.095, so the quieter sound takes over. The fall decides when
    // that happens, but peak() reports the held 0.5 until then.
    EXPECT_DOUBLE_EQ(clock->peakAt(), due(20));
    EXPECT_FLOAT_EQ(clock->peak().first, 0.1f);
}

// The real timer: ticks keep coming on the queue, numbered in order at exact due times.
TEST(ProgramClockTimer, TicksOnItsOwnQueue) {
    auto clock = ProgramClock::create(FrameRate(1, 100), nullptr);
    struct OnQueue : RecordingClockOutput {
        ProgramClock* clock = nullptr;
        // Written on the clock's queue and read by the test's thread, hence atomic.
        std::atomic<bool> offQueue{false};
        void didTick(ProgramClock& c, const ProgramTick& t) override {
            if (!c.queue().isCurrent()) offQueue = true;
            RecordingClockOutput::didTick(c, t);
        }
    };
    auto out = std::make_shared<OnQueue>();
    auto connection = clock->connect(out);
    clock->start();
    ASSERT_TRUE(waitFor([&] {
        // The timer adds ticks on another thread while this loop looks, so the size must be read
        // under the output's mutex.
        std::lock_guard g(out->mutex);
        return out->ticks.size() >= 5;
    }));
    EXPECT_TRUE(clock->isRunning());
    clock->stop();
    EXPECT_FALSE(clock->isRunning());
    auto ticks = out->take();
    EXPECT_FALSE(out->offQueue);
    for (size_t i = 1; i < ticks.size(); ++i) {
        // A busy machine can make the clock skip numbers, so steps may be more than 1. The
        // deadlines must still lie a whole number of 10 ms periods apart, and the 2 ns allow for
        // rounding each one to a nanosecond.
        int64_t steps = ticks[i].number - ticks[i - 1].number;
        EXPECT_GE(steps, 1);
        EXPECT_NEAR(double(ticks[i].hostTime.value - ticks[i - 1].hostTime.value), double(steps) * 1e7, 2);
    }
}
