/*
 * Follows sound from the buffers handed to the player to the 32-bit stereo packets that reach the
 * output. The first tests check the pieces alone: the gains for mixing many channels down to two,
 * the conversion of samples to integers, and the choice to resample. The SoundPath tests then feed
 * planar float buffers to a playing player and read the packets back as floats. A change to the
 * player is followed by drain() before the next buffer is fed, and the harness output is cleared
 * between steps so that each check sees only its own packets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "media/MediaPlayer.h"
#include "media/StereoDownmix.h"
#include "support/PlayerHarness.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using test::PlayerHarness;

// Copies a packet's bytes out as interleaved stereo, so there are two samples for each frame and
// frame n starts at index 2 * n.
std::vector<int32_t> samples(const ProgramAudio& audio) {
    std::vector<int32_t> out(size_t(audio.packet.frameCount) * 2);
    std::memcpy(out.data(), audio.packet.data->data(), out.size() * 4);
    return out;
}

std::vector<float> asFloats(const std::vector<ProgramAudio>& packets) {
    std::vector<float> out;
    // Divides by the same full scale that sampleToInt32 gives for 1.0, in double because a float
    // cannot hold every 32-bit integer exactly.
    for (const auto& p : packets)
        for (int32_t s : samples(p)) out.push_back(float(double(s) / 2147483647.0));
    return out;
}

TEST(StereoDownmixTest, GainsFollowTheChannelLabels) {
    struct Case {
        std::vector<uint32_t> labels;
        std::vector<float> left, right;
    };
    // A side whose gains add up to more than 1 is scaled down to a sum of 1.41. For six channels
    // the raw gains 1 + 0.7071 + 0.7071 make 2.414, and 1.41 / 2.414 gives 0.584 for the front and
    // 0.413 for the others. Labels 4 and 12 add nothing to either side.
    const std::vector<Case> cases = {
        {{1, 2, 3, 4, 5, 6}, {0.584f, 0, 0.413f, 0, 0.413f, 0}, {0, 0.584f, 0.413f, 0, 0, 0.413f}},
        {{1, 2, 5, 6}, {0.826f, 0, 0.584f, 0}, {0, 0.826f, 0, 0.584f}},
        {{1, 2, 9}, {0.9402f, 0, 0.4701f}, {0, 0.9402f, 0.4701f}},  // sum 1.49999 → scaled to 1.41
        {{3, 4, 12}, {0.7071f, 0, 0}, {0.7071f, 0, 0}},             // no side above 1: unscaled
    };
    for (const auto& c : cases) {
        auto mix = StereoDownmix::make(c.labels);
        ASSERT_TRUE(mix);
        EXPECT_EQ(mix->channels, int(c.labels.size()));
        for (size_t i = 0; i < c.labels.size(); ++i) {
            EXPECT_NEAR(mix->left[i], c.left[i], 0.001) << "label " << c.labels[i];
            EXPECT_NEAR(mix->right[i], c.right[i], 0.001) << "label " << c.labels[i];
        }
    }
    // Plain stereo needs no mixing, so no mix is made and callers must expect an empty result.
    EXPECT_FALSE(StereoDownmix::make(std::vector<uint32_t>{1, 2}));
}

TEST(StereoDownmixTest, FFmpegLayoutsMapToLabels) {
    AVChannelLayout fivePointOne = AV_CHANNEL_LAYOUT_5POINT1_BACK;
    EXPECT_EQ(StereoDownmix::labels(fivePointOne), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    AVChannelLayout side = AV_CHANNEL_LAYOUT_5POINT1;  // side surrounds carry the same gains
    EXPECT_EQ(StereoDownmix::make(side)->left, StereoDownmix::make(fivePointOne)->left);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    EXPECT_FALSE(StereoDownmix::make(stereo));
}

TEST(MediaSoundPathTest, SamplesBecome32BitIntegersAndNotANumberBecomesSilence) {
    EXPECT_EQ(MediaPlayer::sampleToInt32(1.0f), 2147483647);
    EXPECT_EQ(MediaPlayer::sampleToInt32(-1.0f), -2147483647);
    // The exact product is 1073741823.5, and the integer above it is expected. Full scale is
    // symmetric, so -1 gives -2147483647 and values beyond the range stop at the same limits.
    EXPECT_EQ(MediaPlayer::sampleToInt32(0.5f), 1073741824);
    EXPECT_EQ(MediaPlayer::sampleToInt32(3.0f), 2147483647);
    EXPECT_EQ(MediaPlayer::sampleToInt32(-3.0f), -2147483647);
    // Converting such a value to an integer is undefined in C++, so it has to be caught before the
    // cast, whatever its sign.
    EXPECT_EQ(MediaPlayer::sampleToInt32(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(MediaPlayer::sampleToInt32(-std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(MediaSoundPathTest, ResamplerIsMadeOnlyAwayFrom48kHz) {
    PlayerHarness h;
    test::LogCapture log;
    h.player->tapPrepared(44100);
    ASSERT_TRUE(h.player->resamplerStep());
    // The step is the number of source frames for one output frame: 44100 / 48000 = 0.91875.
    EXPECT_DOUBLE_EQ(*h.player->resamplerStep(), 0.91875);
    EXPECT_TRUE(log.contains("Media: sound at 44100 Hz, converted to 48 kHz"));
    // The rate is rounded before it is compared, so 47999.6 counts as 48000 and the resampler made
    // above is dropped.
    h.player->tapPrepared(47999.6);
    EXPECT_FALSE(h.player->resamplerStep());
    EXPECT_TRUE(log.contains("Media: sound at 48000 Hz"));
}

// Buffers handed straight to the sound path of a playing player (an empty playlist entry is
// not needed: the path reads only the published status).
struct SoundPath : ::testing::Test {
    PlayerHarness h;
    void SetUp() override {
        h.player->play();
        h.player->drain();
    }
    // Takes one plane for each channel. The frame count comes from the first plane, so there must
    // be at least one and all must be equally long.
    void feed(const std::vector<std::vector<float>>& planes) {
        std::vector<const float*> pointers;
        for (const auto& p : planes) pointers.push_back(p.data());
        h.player->handleTapAudio(pointers.data(), int(planes.size()), int(planes[0].size()));
    }
};

TEST_F(SoundPath, MonoIsDuplicatedAndFiveOneIsMixedDown) {
    feed({std::vector<float>(4, 0.5f)});
    auto out = asFloats(h.output->audio());
    // Four mono frames become eight samples, one for each side.
    ASSERT_EQ(out.size(), 8u);
    for (float s : out) EXPECT_NEAR(s, 0.5f, 1e-6);

    h.output->clear();
    AVChannelLayout layout = AV_CHANNEL_LAYOUT_5POINT1_BACK;
    h.player->tapPrepared(48000, &layout);
    // Only the centre channel carries sound: it goes to both sides at 0.413.
    feed({std::vector<float>(4, 0), std::vector<float>(4, 0), std::vector<float>(4, 1.0f), std::vector<float>(4, 1.0f),
          std::vector<float>(4, 0), std::vector<float>(4, 0)});
    // The fourth plane is at full scale too, but its label has a gain of 0, so the result stays at
    // the centre's 0.413.
    out = asFloats(h.output->audio());
    ASSERT_EQ(out.size(), 8u);
    for (float s : out) EXPECT_NEAR(s, 0.413f, 0.001);
}

TEST_F(SoundPath, MutingRampsOver480SourceFramesAndTheFirstBufferHasNoRamp) {
    h.player->setVolume(0.5f);
    h.player->drain();
    feed({std::vector<float>(1000, 1.0f), std::vector<float>(1000, 1.0f)});
    auto first = asFloats(h.output->audio());
    EXPECT_NEAR(first.front(), 0.5f, 1e-6);  // no ramp from the previous entry's gain

    h.output->clear();
    h.player->setMuted(true);
    h.player->drain();
    feed({std::vector<float>(1000, 1.0f), std::vector<float>(1000, 1.0f)});
    auto ramp = asFloats(h.output->audio());
    // The gain moves before the first sample is scaled, so frame n has 0.5 * (1 - (n + 1) / 480).
    // That gives 0.25 at frame 239 and 0 at frame 479; the factor 2 in the indices skips the right
    // side.
    EXPECT_NEAR(ramp[0], 0.5f - 0.5f / 480, 1e-6);
    EXPECT_NEAR(ramp[2 * 239], 0.25f, 1e-6);
    EXPECT_NEAR(ramp[2 * 479], 0.0f, 1e-6);
    EXPECT_EQ(ramp[2 * 999], 0.0f);

    // A buffer shorter than the ramp ramps over its whole length.
    h.output->clear();
    h.player->setMuted(false);
    h.player->drain();
    feed({std::vector<float>(100, 1.0f), std::vector<float>(100, 1.0f)});
    auto shortRamp = asFloats(h.output->audio());
    // From 0 up to 0.5 in 100 frames is 0.005 a frame, and the target is reached exactly on the
    // last one.
    EXPECT_NEAR(shortRamp[0], 0.005f, 1e-6);
    EXPECT_NEAR(shortRamp[2 * 99], 0.5f, 1e-6);
}

TEST_F(SoundPath, APausedPlayerSendsNoSound) {
    h.player->pause();
    h.player->drain();
    feed({std::vector<float>(64, 0.3f), std::vector<float>(64, 0.3f)});
    // No packet goes out at all while paused, not even one of silence.
    EXPECT_TRUE(h.output->audio().empty());
}

TEST_F(SoundPath, BufferSizesDoNotChangeTheResampledSound) {
    h.player->tapPrepared(44100);
    std::vector<float> tone(4410);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = float(std::sin(double(i) * 0.05));
    feed({tone, tone});
    const auto whole = asFloats(h.output->audio());
    // 4410 frames at 44100 Hz last a tenth of a second, which is 4800 frames at 48 kHz; two frames
    // either way are allowed.
    EXPECT_NEAR(double(whole.size()) / 2, 4800, 2);
    for (size_t size : {size_t(1), size_t(7), size_t(1024)}) {
        h.output->clear();
        // Preparing again restarts the resampler, so that every run begins from the same state as
        // the whole buffer did.
        h.player->tapPrepared(44100);
        // The resampler must carry its position and earlier frames from one call to the next, even
        // when a call brings a single frame. With 1024 the last part is shorter: 4410 - 4 * 1024 =
        // 314 frames.
        for (size_t at = 0; at < tone.size(); at += size) {
            std::vector<float> part(tone.begin() + long(at), tone.begin() + long(std::min(at + size, tone.size())));
            feed({part, part});
        }
        const auto pieces = asFloats(h.output->audio());
        ASSERT_EQ(pieces.size(), whole.size()) << "buffers of " << size;
        for (size_t i = 0; i < whole.size(); ++i) ASSERT_NEAR(pieces[i], whole[i], 1e-4) << "buffers of " << size;
    }
}

}  // namespace
}  // namespace velmorant
