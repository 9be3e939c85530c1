// The time-stretch stage in front of the Program bus: untouched sound at normal speed, stretched
// sound otherwise, and how a ratio out of range or not a number is taken.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "delaychannel/VarispeedAudioStage.h"

namespace velmorant {
namespace {

/// `frames` of 32-bit stereo at 48 kHz: a 440 Hz tone.
CaptureAudioPacket tone(int64_t frames, int64_t startFrame) {
    auto data = std::make_shared<std::vector<uint8_t>>(size_t(frames) * 8);
    for (int64_t i = 0; i < frames; ++i) {
        const int32_t sample = int32_t(0.5 * 2147483647.0 * std::sin(2 * M_PI * 440 * double(startFrame + i) / 48000));
        std::memcpy(data->data() + i * 8, &sample, 4);
        std::memcpy(data->data() + i * 8 + 4, &sample, 4);
    }
    CaptureAudioPacket packet;
    packet.data = data;
    packet.frameCount = frames;
    packet.format = AudioFormat{48000, 2, 32};
    packet.hostTime = MediaTime::make(startFrame, 48000);
    packet.streamTime = MediaTime::make(startFrame, 48000);
    return packet;
}

struct Stage {
    std::vector<CaptureAudioPacket> out;
    VarispeedAudioStage stage{[this](const CaptureAudioPacket& packet) { out.push_back(packet); }};

    /// Sample frames handed on after `packets` packets of 960 frames.
    int64_t run(int packets) {
        for (int i = 0; i < packets; ++i) stage.process(tone(960, int64_t(i) * 960));
        int64_t frames = 0;
        for (const auto& packet : out) frames += packet.frameCount;
        return frames;
    }
};

TEST(VarispeedAudioStageTest, NormalSpeedPassesPacketsOnUntouched) {
    for (double ratio : {1.0, 1.0004, 0.9996}) {
        Stage s;
        s.stage.setRatio(ratio);
        const CaptureAudioPacket packet = tone(960, 0);
        s.stage.process(packet);
        ASSERT_EQ(s.out.size(), 1u) << ratio;
        // The very same bytes: nothing was copied.
        EXPECT_EQ(s.out[0].data, packet.data) << ratio;
        EXPECT_EQ(s.out[0].format, (AudioFormat{48000, 2, 32})) << ratio;
    }
}

TEST(VarispeedAudioStageTest, OtherRatiosStretchTheSoundToTheirLength) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double ratio;
        double expected;  // output frames per input frame once running
    };
    // Out of range ratios are clamped; a ratio that is not a number plays at normal speed.
    for (Case c : {Case{1.001, 1 / 1.001}, Case{1.25, 0.8}, Case{0.8, 1.25}, Case{3.0, 0.5}, Case{0.1, 2.0},
                   Case{nan, 1.0}}) {
        Stage s;
        s.stage.setRatio(c.ratio);
        const int64_t frames = s.run(200);
        EXPECT_NEAR(double(frames) / (200.0 * 960), c.expected, 0.02) << c.ratio;
        for (const auto& packet : s.out) {
            EXPECT_EQ(packet.format, (AudioFormat{48000, 2, 32})) << c.ratio;
            ASSERT_EQ(int64_t(packet.data->size()), packet.frameCount * 8) << c.ratio;
        }
    }
}

TEST(VarispeedAudioStageTest, BackAtNormalSpeedTheStretcherFinishesBeforePassingThrough) {
    Stage s;
    s.stage.setRatio(1.25);
    s.run(20);
    s.stage.setRatio(1.0);
    const CaptureAudioPacket packet = tone(960, 20 * 960);
    s.out.clear();
    s.stage.process(packet);
    // The first packet back at normal speed is still the stretcher's: no click, no doubling.
    for (const auto& out : s.out) EXPECT_NE(out.data, packet.data);
    s.out.clear();
    for (int i = 0; i < 10; ++i) s.stage.process(tone(960, (21 + i) * 960));
    ASSERT_FALSE(s.out.empty());
    const CaptureAudioPacket last = tone(960, 40 * 960);
    s.out.clear();
    s.stage.process(last);
    ASSERT_EQ(s.out.size(), 1u);
    EXPECT_EQ(s.out[0].data, last.data);
}

}  // namespace
}  // namespace velmorant
