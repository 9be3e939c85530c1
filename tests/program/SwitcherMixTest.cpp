// The sound of one clocked switcher frame: weights and their ramps, transition gains, limiting,
// solo, the recording's sound and the buses with their outputs and meters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "program/SwitcherMix.h"

namespace velmorant {
namespace {

constexpr int64_t n = 800;

struct Input {
    Uuid id = Uuid::random();
    SwitcherAudioSetting setting{SwitcherAudioMode::follow, 0, false};
    float level = 0.5f;  // every sample of its block
};

class Mix : public ::testing::Test {
protected:
    /// Mixes one frame where each input's block holds its level; a following input's weight is
    /// `weights[i]`, the others' their mode's.
    SwitcherMixFrame frame(std::vector<Input>& inputs, std::vector<float> weights, bool keepRaw = false) {
        sounds.assign(inputs.size(), {});
        std::vector<SwitcherMixChannel> channels;
        for (size_t i = 0; i < inputs.size(); ++i) {
            sounds[i].assign(size_t(n) * 2, inputs[i].level);
            const float w = inputs[i].setting.mode == SwitcherAudioMode::follow
                                ? weights[i]
                                : SwitcherMix::positionWeight(inputs[i].setting.mode, inputs[i].id, {});
            channels.push_back({inputs[i].id, inputs[i].setting, w, nullptr, &sounds[i], keepRaw});
        }
        SwitcherMixFrame out;
        mix.mix(n, channels, routing, MediaTime::make(7, 60), MediaTime::make(1, 1), out);
        return out;
    }

    TestHostClock clock;
    SwitcherMix mix{clock};
    SwitcherMixRouting routing;
    std::vector<std::vector<float>> sounds;
};

TEST_F(Mix, ACutRampsBothInputsOverTheFirst480FramesThenSkipsTheOldOne) {
    std::vector<Input> in(2);
    in[0].level = 0.25f;
    in[1].level = 0.5f;
    frame(in, {1, 0});
    auto cut = frame(in, {0, 1});
    for (int64_t j : {0, 1, 240, 479, 480, 799}) {
        const float g1 = j < 480 ? (float(j) * (0.0f - 1.0f)) / 480.0f + 1.0f : 0.0f;
        const float g2 = j < 480 ? (float(j) * (1.0f - 0.0f)) / 480.0f + 0.0f : 1.0f;
        EXPECT_EQ(cut.program[size_t(2 * j)], 0.25f * g1 + 0.5f * g2) << j;
        EXPECT_EQ(cut.program[size_t(2 * j + 1)], 0.25f * g1 + 0.5f * g2) << j;
    }
    EXPECT_EQ(mix.weight(in[0].id), 0.0f);
    auto after = frame(in, {0, 1});
    for (float x : after.program) ASSERT_EQ(x, 0.5f) << "input 1 at weight 0 both ends adds nothing";
}

TEST_F(Mix, TransitionGainsCrossfadeOrDipThroughSilence) {
    struct Case {
        SwitcherTransitionKind kind;
        float p, from, to;
    };
    for (auto c : {Case{SwitcherTransitionKind::fade, 0.25f, 0.75f, 0.25f},
                   Case{SwitcherTransitionKind::wipe, 0.25f, 0.75f, 0.25f},
                   Case{SwitcherTransitionKind::dip, 0.25f, 0.5f, 0},
                   Case{SwitcherTransitionKind::dip, 0.75f, 0, 0.5f},
                   Case{SwitcherTransitionKind::dip, 0.5f, 0, 0}}) {
        auto [from, to] = SwitcherMix::transitionGains(c.p, c.kind);
        EXPECT_EQ(from, c.from) << toString(c.kind) << " " << c.p;
        EXPECT_EQ(to, c.to) << toString(c.kind) << " " << c.p;
    }
    const Uuid a = Uuid::random(), b = Uuid::random(), c = Uuid::random();
    SwitcherMix::Position fading{a, true, a, b, 0.75f, 0.25f};
    EXPECT_EQ(SwitcherMix::positionWeight(SwitcherAudioMode::follow, a, fading), 0.75f);
    EXPECT_EQ(SwitcherMix::positionWeight(SwitcherAudioMode::follow, b, fading), 0.25f);
    EXPECT_EQ(SwitcherMix::positionWeight(SwitcherAudioMode::follow, c, fading), 0.0f);
    EXPECT_EQ(SwitcherMix::positionWeight(SwitcherAudioMode::on, c, fading), 1.0f);
    EXPECT_EQ(SwitcherMix::positionWeight(SwitcherAudioMode::off, a, SwitcherMix::Position{a}), 0.0f);
    EXPECT_EQ(SwitcherMix::positionWeight(SwitcherAudioMode::follow, a, SwitcherMix::Position{a}), 1.0f);
}

TEST_F(Mix, TwoFullInputsAreLimitedOneIsNotAndGainStopsAtPlus10) {
    std::vector<Input> two(2);
    two[0].level = two[1].level = 0.6f;
    auto limited = frame(two, {1, 1});
    const float expected = 0.9f + 0.1f * std::tanh((1.2f - 0.9f) / 0.1f);
    EXPECT_FLOAT_EQ(limited.program[0], expected);
    EXPECT_LT(limited.program[0], 1.0f);

    mix.reset();
    std::vector<Input> one(1);
    one[0].level = 0.95f;
    EXPECT_EQ(frame(one, {1}).program[5], 0.95f) << "one input at unity is not limited";

    mix.reset();
    one[0].level = 0.01f;
    one[0].setting.gainDB = 20;
    EXPECT_NEAR(frame(one, {1}).program[0], 0.01f * 3.1622777f, 1e-6);
}

TEST_F(Mix, OffInputsCanBeSoloedAndRecordedAndMutedRecordingKeepsItsFader) {
    std::vector<Input> in(3);
    in[0].setting.mode = SwitcherAudioMode::off;
    in[0].level = 0.3f;
    in[1].setting.muted = true;
    in[1].setting.gainDB = -6;
    in[1].level = 0.4f;
    in[2].level = 0.2f;
    routing.soloIDs = {in[0].id};
    routing.recordedInputID = in[1].id;
    std::vector<CaptureAudioPacket> solos;
    auto connection = mix.connectSoloAudio([&](const CaptureAudioPacket& p) { solos.push_back(p); });
    auto out = frame(in, {1, 1, 0});
    EXPECT_EQ(out.program[0], 0.0f) << "off and muted inputs reach no bus; input 3 is not Live";
    ASSERT_TRUE(out.recorded);
    EXPECT_EQ((*out.recorded)[0], 0.4f * SwitcherAudioSetting::faderGain(-6));
    ASSERT_EQ(solos.size(), 1u);
    EXPECT_EQ(solos[0].format, (AudioFormat{48000, 2, 32}));
    EXPECT_EQ(solos[0].frameCount, n);
    EXPECT_EQ(solos[0].streamTime, MediaTime::make(7, 60));
    int32_t first = 0;
    std::memcpy(&first, solos[0].data->data(), 4);
    EXPECT_EQ(first, int32_t(double(0.3f) * 2147483647.0)) << "one soloed input is not limited";

    routing.soloIDs = {in[0].id, in[1].id, in[2].id};
    for (auto& i : in) i.level = 0.3f, i.setting.muted = false, i.setting.gainDB = 0;
    frame(in, {0, 0, 0});
    std::memcpy(&first, solos.back().data->data(), 4);
    const float limited = 0.9f + 0.1f * std::tanh((0.9f - 0.9f) / 0.1f);
    EXPECT_NEAR(double(first) / 2147483647.0, limited, 1e-6) << "three soloed inputs are always limited";
    for (auto& i : in) i.level = 0.5f;
    frame(in, {0, 0, 0});
    std::memcpy(&first, solos.back().data->data(), 4);
    EXPECT_LT(double(first) / 2147483647.0, 1.0);
    EXPECT_GT(double(first) / 2147483647.0, 0.9);

    routing.soloIDs.clear();
    const size_t before = solos.size();
    frame(in, {0, 0, 0});
    EXPECT_EQ(solos.size(), before) << "no solo, no solo packet";
}

TEST_F(Mix, BusOutputsMetersAndPackets) {
    std::vector<Input> in(1);
    in[0].setting.mode = SwitcherAudioMode::on;
    in[0].setting.buses = {AudioBus::master, AudioBus::a, AudioBus::b};
    in[0].level = 0.5f;
    routing.busOutputs[AudioBus::a] = AudioBusOutput{0, true, std::string("dev-a")};
    routing.busOutputs[AudioBus::b] = AudioBusOutput{0, false, std::nullopt};
    std::vector<std::pair<AudioBus, CaptureAudioPacket>> packets;
    auto connection = mix.connectBusAudio([&](AudioBus bus, const CaptureAudioPacket& p) { packets.push_back({bus, p}); });
    frame(in, {0});
    const double now = HostTime::toSeconds(clock.now());
    ASSERT_EQ(packets.size(), 1u) << "bus B has no device";
    EXPECT_EQ(packets[0].first, AudioBus::a);
    const auto* samples = reinterpret_cast<const int32_t*>(packets[0].second.data->data());
    EXPECT_EQ(samples[0], 0) << "a muted bus sends silence";
    EXPECT_EQ(mix.busMeter(AudioBus::a).reading(now).peakLeft, 0.0f);
    EXPECT_EQ(mix.busMeter(AudioBus::b).reading(now).peakLeft, 0.5f);
    EXPECT_EQ(mix.busMeter(AudioBus::master).reading(now).peakRight, 0.5f);
}

TEST_F(Mix, RawSoundIsKeptBeforeTheStripAndShortBlocksArePadded) {
    std::vector<Input> in(1);
    in[0].setting.trimDB = 6;
    AudioStripProcessor strip(clock);
    std::vector<float> sound(10, 0.25f);  // far shorter than the frame
    std::vector<SwitcherMixChannel> channels{{in[0].id, in[0].setting, 1, &strip, &sound, true}};
    SwitcherMixFrame out;
    mix.mix(n, channels, routing, {}, {}, out);
    ASSERT_NE(out.rawOf(in[0].id), nullptr);
    EXPECT_EQ((*out.rawOf(in[0].id))[0], 0.25f);
    EXPECT_EQ(out.rawOf(in[0].id)->size(), size_t(2 * n));
    EXPECT_GT(out.program[0], 0.25f) << "the strip's trim reached the mix";
    EXPECT_EQ(out.program[2 * n - 1], 0.0f);
}

}  // namespace
}  // namespace velmorant
