#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "audio/SwitcherAudioSetting.h"

using namespace velmorant;

TEST(SwitcherAudioSetting, IsPlainOnlyWithNothingBeyondLevelAndMute) {
    SwitcherAudioSetting plain(SwitcherAudioMode::on, -12, true);
    EXPECT_TRUE(plain.isPlain());
    EXPECT_EQ(plain.buses, std::set<AudioBus>{AudioBus::master});

    auto with = [&](auto change) {
        SwitcherAudioSetting s = plain;
        change(s);
        return s.isPlain();
    };
    EXPECT_TRUE(with([](auto& s) { s.eq.isOn = true; }));                  // on but flat
    EXPECT_TRUE(with([](auto& s) { s.eq.bandsDB[3] = 6; }));               // shaped but off
    EXPECT_TRUE(with([](auto& s) { s.compressor.ratio = 1.001; }));
    EXPECT_FALSE(with([](auto& s) { s.gate.isOn = true; }));               // even at its default threshold
    EXPECT_FALSE(with([](auto& s) { s.compressor.ratio = 1.002; }));
    EXPECT_FALSE(with([](auto& s) { s.eq.isOn = true; s.eq.bandsDB[9] = -0.5; }));
    EXPECT_FALSE(with([](auto& s) { s.channel = AudioChannelMode::left; }));
    EXPECT_FALSE(with([](auto& s) { s.trimDB = 0.5; }));
    EXPECT_FALSE(with([](auto& s) { s.delayMs = 1; }));
    EXPECT_FALSE(with([](auto& s) { s.balance = -0.01; }));
}

TEST(SwitcherAudioSetting, LinearGainIsTheFaderWithMuteAndFloor) {
    struct Case {
        double gainDB;
        bool muted;
        float gain;
    };
    const Case cases[] = {
        {0, false, 1.0f},          {-60, false, 0.0f},  {-60.5, false, 0.0f}, {0, true, 0.0f},
        {-20, false, 0.1f},        {10, false, 3.1622777f}, {25, false, 3.1622777f},
        {std::numeric_limits<double>::quiet_NaN(), false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gainDB);
        SwitcherAudioSetting s(SwitcherAudioMode::follow, c.gainDB, c.muted);
        EXPECT_FLOAT_EQ(s.linearGain(), c.gain);
    }
    EXPECT_FLOAT_EQ(SwitcherAudioSetting::faderGain(-6), std::pow(10.0f, -6.0f / 20.0f));
}
