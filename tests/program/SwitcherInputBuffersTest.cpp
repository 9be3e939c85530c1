// What the clocked tick takes from an input: the lip-synced picture and one tick of sound with
// its jitter buffer, drift correction and fades.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "capture/CaptureFakes.h"
#include "program/SwitcherInput.h"

namespace velmorant {
namespace {

using test::fakeInfo;
using test::FakeDevice;

constexpr int64_t tickFrames = 1600;  // one tick at 30 frames per second

/// `frames` stereo 32-bit frames all at `level`.
CaptureAudioPacket level(int64_t frames, float value, std::optional<double> mediaTime = std::nullopt) {
    CaptureAudioPacket p;
    p.format = AudioFormat{48000, 2, 32};
    p.frameCount = frames;
    std::vector<uint8_t> bytes(size_t(frames) * 8);
    const int32_t sample = int32_t(double(value) * 2147483648.0);
    for (int64_t i = 0; i < frames * 2; ++i) std::memcpy(bytes.data() + i * 4, &sample, 4);
    p.data = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    p.mediaTime = mediaTime;
    return p;
}

class BuffersFixture : public ::testing::Test {
protected:
    void send(int64_t frames, float value = 0.5f, std::optional<double> mediaTime = std::nullopt) {
        input->didReceiveAudio(*device, level(frames, value, mediaTime));
    }
    /// Picture number `seq` (its stream frame), due at `at`, optionally with a media time.
    void picture(int64_t seq, std::optional<double> at, std::optional<double> mediaTime = std::nullopt) {
        CaptureFrame f = test::makeFrame(format, seq, clock.now());
        f.presentedAt = at;
        f.mediaTime = mediaTime;
        input->didReceiveFrame(*device, f);
    }
    static int64_t seqOf(const SwitcherInput::Picture& p) {
        return p.frame ? p.frame->streamTime.value / p.frame->format.frameRate.duration : -1;
    }
    int64_t buffered() const { return input->buffers().audioFrames; }

    TestHostClock clock;
    CaptureFormat format = test::hd1080(FrameRate(1, 25));
    std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>(fakeInfo("Cam"));
    std::shared_ptr<SwitcherInput> input =
        std::make_shared<SwitcherInput>(Uuid::random(), device, test::testConfiguration(), "Cam", clock);
};

TEST(SwitcherInputTake, TakesOneFrameMoreOrLessAroundTheTarget) {
    // Packets of 480 against ticks of 1600: pf 1600, target 4000, upper bound 5600.
    struct Case {
        int64_t buffered, expected;
    };
    for (auto c : {Case{0, 1599}, Case{3999, 1599}, Case{4000, 1600}, Case{5600, 1600}, Case{5601, 1601}})
        EXPECT_EQ(SwitcherInput::takeFor(c.buffered, 480, tickFrames), c.expected) << c.buffered;
    EXPECT_EQ(SwitcherInput::jitterTarget(480, tickFrames), 4000);
    // Packets longer than a tick deepen the buffer.
    EXPECT_EQ(SwitcherInput::jitterTarget(2000, tickFrames), 4800);
}

TEST_F(BuffersFixture, SilenceUntilPrimedThenEveryTakeIsExactlyOneTick) {
    for (int i = 0; i < 8; ++i) send(480);  // 3840 frames: below the target
    auto out = input->takeAudio(tickFrames);
    ASSERT_EQ(out.size(), size_t(2 * tickFrames));
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0; }));
    EXPECT_EQ(buffered(), 3840) << "priming leaves the buffer alone";

    send(480);  // 4320: primed, a plain tick of 1600
    out = input->takeAudio(tickFrames);
    ASSERT_EQ(out.size(), size_t(2 * tickFrames));
    EXPECT_EQ(buffered(), 4320 - 1600);
    // The first primed take fades in over 480 frames, then holds the level.
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_NEAR(out[2 * 240], 0.25f, 1e-6);
    EXPECT_NEAR(out[2 * 480], 0.5f, 1e-6);
    EXPECT_NEAR(out[2 * 1599 + 1], 0.5f, 1e-6);

    // Short of the target now: 1599 frames are taken, stretched to 1600, no fade.
    for (int i = 0; i < 4; ++i) send(480);  // 2720 + 1920 = 4640
    out = input->takeAudio(tickFrames);
    EXPECT_EQ(buffered(), 4640 - 1600);
    for (int64_t i = 0; i < SwitcherInput::settleTakes; ++i) {  // a steady source, settled
        send(1600);
        input->takeAudio(tickFrames);
    }
    ASSERT_EQ(buffered(), 3040);
    send(480);
    send(480);
    send(480);
    send(480);
    send(480);  // 3040 + 2400 = 5440
    send(480);  // 5920 > 5600: one frame more
    out = input->takeAudio(tickFrames);
    ASSERT_EQ(out.size(), size_t(2 * tickFrames));
    EXPECT_EQ(buffered(), 5920 - 1601);
    EXPECT_NEAR(out[0], 0.5f, 1e-6) << "no fade once primed";
    const int64_t before = buffered();
    out = input->takeAudio(tickFrames);
    ASSERT_EQ(out.size(), size_t(2 * tickFrames));
    EXPECT_EQ(buffered(), before - 1600);
}

TEST_F(BuffersFixture, UnderrunFadesOutThenPrimesAgainAndFadesIn) {
    // 5598 frames in packets of at most a tick: takes of 1600, 1599 and 1599 leave 800.
    send(1600);
    send(1600);
    send(1600);
    send(798);
    input->takeAudio(tickFrames);
    input->takeAudio(tickFrames);
    input->takeAudio(tickFrames);
    ASSERT_EQ(buffered(), 800);

    const auto out = input->takeAudio(tickFrames);
    ASSERT_EQ(out.size(), size_t(2 * tickFrames));
    EXPECT_NEAR(out[0], 0.5f, 1e-6);
    EXPECT_NEAR(out[2 * 319], 0.5f, 1e-6) << "untouched before the last 480 frames";
    EXPECT_NEAR(out[2 * 320], 0.5f * 479 / 480, 1e-6);
    EXPECT_NEAR(out[2 * 560 + 1], 0.5f * 239 / 480, 1e-6);
    EXPECT_FLOAT_EQ(out[2 * 799], 0.0f) << "the last real frame is silent";
    EXPECT_TRUE(std::all_of(out.begin() + 1600, out.end(), [](float v) { return v == 0; }));
    EXPECT_EQ(buffered(), 0);

    send(1600);
    send(1600);  // 3200: below the target again
    const auto waiting = input->takeAudio(tickFrames);
    EXPECT_TRUE(std::all_of(waiting.begin(), waiting.end(), [](float v) { return v == 0; }));
    send(1600);  // 4800: primed
    const auto resumed = input->takeAudio(tickFrames);
    EXPECT_FLOAT_EQ(resumed[0], 0.0f);
    EXPECT_NEAR(resumed[2 * 240], 0.25f, 1e-6);
    EXPECT_NEAR(resumed[2 * 1000], 0.5f, 1e-6);
}

TEST_F(BuffersFixture, ASourceRunningAheadIsCutBackToTheTarget) {
    for (int i = 0; i < 30; ++i) send(480);  // 14400 frames, more than three times 4000
    input->takeAudio(tickFrames);
    EXPECT_EQ(buffered(), 4000);
}

// A burst at the start (a card's driver handing on the frames of a late wake-up at once) leaves
// the sound deeper than its target. Pulled back a frame a tick, the pictures matched to the sound
// would slide by one every tick's worth of ticks and one would be left out each time; while the
// sound settles after priming the excess goes at once. Later a deep buffer is a drifting clock,
// pulled back slowly.
TEST(SwitcherInputSettle, SoundBeyondItsBandWhileSettlingGoesAtOnceThenIsPulledBackSlowly) {
    struct Case {
        FrameRate rate;
        int64_t tick;  // sound frames of one tick
    };
    for (const Case c : {Case{FrameRate(1001, 60000), 801}, Case{FrameRate(1001, 30000), 1602}}) {
        SCOPED_TRACE(c.tick);
        TestHostClock clock;
        auto device = std::make_shared<FakeDevice>(fakeInfo("Cam"));
        auto input = std::make_shared<SwitcherInput>(Uuid::random(), device, test::testConfiguration(), "Cam", clock);
        const auto send = [&](int64_t packets) {
            for (int64_t i = 0; i < packets; ++i) input->didReceiveAudio(*device, level(c.tick, 0.5f));
        };
        const auto buffered = [&] { return input->buffers().audioFrames; };
        const int64_t target = SwitcherInput::jitterTarget(c.tick, c.tick);
        send(3);  // primed
        input->takeAudio(c.tick);
        send(5);  // a burst: four packets early
        input->takeAudio(c.tick);
        EXPECT_EQ(buffered(), target) << "the excess went at once";
        for (int64_t i = 0; i < SwitcherInput::settleTakes; ++i) {
            send(1);
            input->takeAudio(c.tick);
        }
        ASSERT_EQ(buffered(), target);
        send(3);  // settled: a deep buffer now is a clock running fast
        input->takeAudio(c.tick);
        EXPECT_EQ(buffered(), target + 2 * c.tick - 1) << "one frame more than the tick";
    }
}

TEST_F(BuffersFixture, ResetDropsTheSoundAndPrimesAgain) {
    for (int i = 0; i < 10; ++i) send(480);
    input->takeAudio(tickFrames);
    input->resetAudio();
    EXPECT_EQ(buffered(), 0);
    EXPECT_TRUE(input->buffers().audioArrivals.empty());
    for (int i = 0; i < 10; ++i) send(480);
    const auto out = input->takeAudio(tickFrames);
    EXPECT_FLOAT_EQ(out[0], 0.0f) << "fades in again after the reset";
}

// Media matching: pictures every 40 ms of media time, sound whose media time puts the middle of
// the next tick where the test wants it.
class MediaMatchFixture : public BuffersFixture {
protected:
    void SetUp() override {
        for (int64_t seq = 1; seq <= 12; ++seq) picture(seq, std::nullopt, double(seq - 1) * 0.04);
    }
    /// Buffers three ticks of sound (media-timed) so that the ideal picture is `ideal`.
    void aimAt(double ideal) {
        input->resetAudio();
        const double s = std::floor(ideal + 0.5), fraction = ideal + 0.5 - s;
        const double tm = (s - 1) * 0.04 + fraction * 0.04;
        // An unprimed buffer of 4800 frames takes 1600: its middle is frame 800 of the first packet.
        const double start = tm - 800.0 / 48000.0;
        for (int i = 0; i < 3; ++i) send(tickFrames, 0.5f, start + i * (1600.0 / 48000.0));
    }
};

TEST_F(MediaMatchFixture, IdealFollowsTheMediaTimeOfTheSoundTaken) {
    aimAt(3.0);
    EXPECT_NEAR(*input->idealFrame(tickFrames), 3.0, 1e-9);
    aimAt(6.3);
    EXPECT_NEAR(*input->idealFrame(tickFrames), 6.3, 1e-9);
}

TEST_F(MediaMatchFixture, SameTickGivesTheSamePicture) {
    aimAt(3.0);
    EXPECT_EQ(seqOf(input->pictureForTickFrames(tickFrames, 1)), 3);
    aimAt(9.0);
    EXPECT_EQ(seqOf(input->pictureForTickFrames(tickFrames, 1)), 3);
    EXPECT_EQ(seqOf(input->pictureForTickFrames(tickFrames, 2)), 9);
}

TEST_F(MediaMatchFixture, AdvancesByOneWithinThreeQuartersOfAPicture) {
    struct Case {
        double ideal;
        int64_t expected;
    };
    // Shown 3; its successor 4. Up to 0.75 away from 4 still gives 4; beyond, the rounded ideal.
    for (auto c : {Case{4.7, 4}, Case{3.3, 4}, Case{4.8, 5}, Case{2.2, 2}, Case{6.1, 6}}) {
        aimAt(3.0);
        ASSERT_EQ(seqOf(input->pictureForTickFrames(tickFrames, 1)), 3);
        aimAt(c.ideal);
        EXPECT_EQ(seqOf(input->pictureForTickFrames(tickFrames, 2)), c.expected) << c.ideal;
        aimAt(0.0);
        input->pictureForTickFrames(tickFrames, 100);  // forget the choice for the next case
    }
}

// The same source with only its first four pictures in yet.
class LatePictureFixture : public MediaMatchFixture {
protected:
    void SetUp() override {
        for (int64_t seq = 1; seq <= 4; ++seq) picture(seq, std::nullopt, double(seq - 1) * 0.04);
    }
};

TEST_F(LatePictureFixture, APictureLateForItsTickIsPassedAndTheNextTickShowsItsOwn) {
    // Each tick's sound lies just inside its picture's time, so the picture after the one on
    // show is within reach of the tick after the one it missed. Picture 5 comes a little after
    // tick 3 wanted it: that tick shows 4 again, and from tick 4 on every tick shows the picture
    // of its own sound rather than the one before it.
    std::vector<int64_t> shown;
    for (int64_t tick = 1; tick <= 6; ++tick) {
        if (tick == 4)
            for (int64_t seq = 5; seq <= 8; ++seq) picture(seq, std::nullopt, double(seq - 1) * 0.04);
        aimAt(double(tick) + 1.55);
        const SwitcherInput::Picture p = input->pictureForTickFrames(tickFrames, tick);
        EXPECT_FALSE(p.lost) << "late, not lost on its way: tick " << tick;
        shown.push_back(seqOf(p));
    }
    EXPECT_EQ(shown, (std::vector<int64_t>{3, 4, 4, 6, 7, 8}));
}

TEST_F(BuffersFixture, PicturesWithoutMediaTimeMatchByArrival) {
    const double now = HostTime::toSeconds(clock.now());
    picture(1, now - 0.10);
    picture(2, now - 0.05);
    picture(3, now);
    picture(4, now + 0.01);  // after the sound arrived: not its picture
    // Sound carrying media times, but the pictures carry none: matched by arrival instead.
    for (int i = 0; i < 3; ++i) send(tickFrames, 0.5f, 10.0 + i);
    // The playhead is half-way into the first packet: the picture of its arrival, exactly.
    EXPECT_NEAR(*input->idealFrame(tickFrames), 3.0, 1e-9);
    EXPECT_EQ(seqOf(input->pictureForTickFrames(tickFrames, 1)), 3);
}

TEST_F(BuffersFixture, APictureLostOnItsWayIsToldOnItsTickAndTheNextTickGoesOn) {
    // A steady source: each tick's picture arrives with its sound; the device loses the
    // pictures of ticks 10 and 11 (their sound still comes).
    std::vector<int64_t> shown;
    std::vector<int64_t> lostTicks;
    for (int64_t k = 0; k < 20; ++k) {
        clock.advance(33'333'333);
        if (k == 10) input->didLoseFrames(*device, 2);
        if (k != 10 && k != 11) picture(k, std::nullopt);
        send(tickFrames);
        const SwitcherInput::Picture p = input->pictureForTickFrames(tickFrames, k);
        if (p.lost) lostTicks.push_back(k);
        else if (p.frame) shown.push_back(seqOf(p));
        input->takeAudio(tickFrames);
    }
    ASSERT_EQ(lostTicks.size(), 2u);
    EXPECT_EQ(lostTicks[1], lostTicks[0] + 1);
    // Never back in time; once the sound is matched, every picture that came shows once, in
    // order, on its own tick, and none twice for the lost ones.
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i], shown[i - 1]) << i;
    const auto matched = std::find(shown.begin(), shown.end(), 3);
    ASSERT_NE(matched, shown.end());
    for (auto it = matched + 1; it != shown.end(); ++it) EXPECT_EQ(*it, *(it - 1) + (*(it - 1) == 9 ? 3 : 1));
    // The same tick asked again tells the same.
    EXPECT_FALSE(input->pictureForTickFrames(tickFrames, 19).lost);
}

TEST_F(BuffersFixture, AfterTicksAStallJumpedOverThePictureKeepsToTheTickNumbers) {
    // A steady source whose ticks 10 … 14 the clock jumped over: its pictures and sound still
    // came, and the tick after the stall shows the picture of its own number.
    for (int64_t k = 0; k < 20; ++k) {
        clock.advance(33'333'333);
        picture(k, std::nullopt);
        send(tickFrames);
        if (k >= 10 && k < 15) continue;
        if (k == 15) input->keepAudioAfterJump(tickFrames);
        const SwitcherInput::Picture p = input->pictureForTickFrames(tickFrames, k);
        input->takeAudio(tickFrames);
        if (k == 9) ASSERT_EQ(seqOf(p), 7) << "matched to its sound, two pictures behind";
        if (k >= 15) EXPECT_EQ(seqOf(p), k - 2) << "tick " << k;
    }
}

TEST_F(BuffersFixture, WithoutSoundToMatchTheNewestPictureIsShown) {
    picture(1, std::nullopt);
    picture(2, std::nullopt);
    EXPECT_FALSE(input->idealFrame(tickFrames));
    EXPECT_EQ(seqOf(input->pictureForTickFrames(tickFrames, 1)), 2);
    EXPECT_EQ(seqOf(input->latest()), 2);
}

TEST_F(BuffersFixture, PresentedByTakesTheNewestDuePicture) {
    EXPECT_FALSE(input->picturePresentedBy(5.0));
    picture(1, 1.0);
    picture(2, 2.0);
    picture(3, 3.0);
    auto seq = [](const std::optional<CaptureFrame>& f) { return f->streamTime.value / f->format.frameRate.duration; };
    EXPECT_EQ(seq(input->picturePresentedBy(2.5)), 2);
    EXPECT_EQ(seq(input->picturePresentedBy(3.0)), 3);
    EXPECT_EQ(seq(input->picturePresentedBy(0.5)), 1) << "all later: the oldest";
}

}  // namespace
}  // namespace velmorant
