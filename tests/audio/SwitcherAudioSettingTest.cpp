/*
 * Pins down how a SwitcherAudioSetting judges itself plain, computes its gain, goes to and from
 * JSON and labels its values. Most tests are tables, and a failing row names itself through
 * SCOPED_TRACE or the streamed value. The decoding table describes each expected result as changes
 * to a default setting, so every row also checks that the remaining fields kept their defaults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include <nlohmann/json.hpp>

#include "audio/SwitcherAudioSetting.h"
#include "base/Json.h"

using namespace velmorant;
using nlohmann::json;

TEST(SwitcherAudioSetting, IsPlainOnlyWithNothingBeyondLevelAndMute) {
    // Mode, level and mute are deliberately not at their defaults: none of them stops a setting
    // from being plain.
    SwitcherAudioSetting plain(SwitcherAudioMode::on, -12, true);
    EXPECT_TRUE(plain.isPlain());
    EXPECT_EQ(plain.buses, std::set<AudioBus>{AudioBus::master});

    // Works on a fresh copy each time, so one change never carries over into the next check.
    auto with = [&](auto change) {
        SwitcherAudioSetting s = plain;
        change(s);
        return s.isPlain();
    };
    EXPECT_TRUE(with([](auto& s) { s.eq.isOn = true; }));                  // on but flat
    EXPECT_TRUE(with([](auto& s) { s.eq.bandsDB[3] = 6; }));               // shaped but off
    // The ratio is compared with a small tolerance: 1.001 still counts as no compression, 1.002
    // does not.
    EXPECT_TRUE(with([](auto& s) { s.compressor.ratio = 1.001; }));
    EXPECT_FALSE(with([](auto& s) { s.gate.isOn = true; }));               // even at its default threshold
    EXPECT_FALSE(with([](auto& s) { s.compressor.ratio = 1.002; }));
    // The equalizer counts only when it is on and a band is away from zero; the gate above counts
    // as soon as it is on.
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
    // Gain is 10^(dB/20): -20 gives 0.1 and 10 gives 3.1622777. 25 is held at 10. At -60 the
    // formula would give 0.001, but the floor makes it exactly zero, as do mute and a value that
    // is not a number.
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

TEST(SwitcherAudioSetting, WritesAllElevenKeysDefaultsIncluded) {
    // Whole objects are compared, so a missing or an extra key fails too. The JSON library treats
    // 0 and 0.0 as equal, which is why the expected text can use whole numbers.
    EXPECT_EQ(json(SwitcherAudioSetting(SwitcherAudioMode::follow, 0, false)), json::parse(R"({
        "mode": "follow", "gainDB": 0, "muted": false, "balance": 0, "trimDB": 0, "delayMs": 0,
        "channel": "stereo", "buses": ["M"],
        "eq": {"isOn": false, "bandsDB": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0]},
        "compressor": {"ratio": 1, "thresholdDB": -20}, "gate": {"isOn": false, "thresholdDB": -50}})"));

    SwitcherAudioSetting full(SwitcherAudioMode::off, -12.5, true);
    full.balance = 0.25;
    full.trimDB = 6;
    full.delayMs = 40;
    full.channel = AudioChannelMode::left;
    // Given as B, A but written as A, B below: the buses are a set, so the order of insertion is
    // lost.
    full.buses = {AudioBus::b, AudioBus::a};
    full.eq.isOn = true;
    full.eq.bandsDB[2] = -4.5;
    full.compressor = {4, -30};
    full.gate = {true, -45};
    const json written = full;
    EXPECT_EQ(written["mode"], "off");
    EXPECT_EQ(written["channel"], "left");
    EXPECT_EQ(written["buses"], json::parse(R"(["A", "B"])"));
    // The round trip is exact because every value set above lies inside the range that decoding
    // clamps to.
    EXPECT_EQ(written.get<SwitcherAudioSetting>(), full);
    for (SwitcherAudioMode mode : allSwitcherAudioModes) {
        EXPECT_EQ(switcherAudioModeFromString(toString(mode)), mode);
        EXPECT_EQ(json(mode).get<SwitcherAudioMode>(), mode);
    }
    // Names are matched with their case; "Follow" is not "follow".
    EXPECT_EQ(switcherAudioModeFromString("Follow"), std::nullopt);
}

TEST(SwitcherAudioSetting, DecodesEachKeyOnItsOwnWithItsDefaultAndRange) {
    struct Case {
        const char* json;
        std::function<void(SwitcherAudioSetting&)> expected;
    };
    const auto none = [](SwitcherAudioSetting&) {};
    // The two rows with four numbers push them past opposite ends, which gives the ranges: gain
    // -60 to 10, trim 0 to 24, delay 0 to 1000, balance -1 to 1. A value of the wrong type, or
    // null, counts as a missing key.
    const Case cases[] = {
        {R"({})", none},
        {R"({"gainDB": 25, "trimDB": -3, "delayMs": 5000, "balance": -4})",
         [](auto& s) { s.gainDB = 10, s.trimDB = 0, s.delayMs = 1000, s.balance = -1; }},
        {R"({"gainDB": -90, "trimDB": 30, "delayMs": -5, "balance": 2})",
         [](auto& s) { s.gainDB = -60, s.trimDB = 24, s.delayMs = 0, s.balance = 1; }},
        // A mode that is no raw value leaves every other field at its default too.
        {R"({"mode": "loud"})", none},
        {R"({"mode": "Off", "muted": "yes", "gainDB": "-6", "channel": "mono"})", none},
        {R"({"mode": "on", "muted": true, "channel": "right", "gainDB": null})",
         [](auto& s) { s.mode = SwitcherAudioMode::on, s.muted = true, s.channel = AudioChannelMode::right; }},
        // One unknown bus makes the whole list unreadable: the master bus alone.
        {R"({"buses": ["A", "X"]})", none},
        {R"({"buses": "A"})", none},
        {R"({"buses": ["B", "A", "B"]})", [](auto& s) { s.buses = {AudioBus::a, AudioBus::b}; }},
        {R"({"buses": []})", [](auto& s) { s.buses.clear(); }},
        // The embedded records apply their own ranges, and fall back whole when not objects.
        {R"({"eq": {"isOn": true, "bandsDB": [20, -30, 3]}, "compressor": {"ratio": 50}, "gate": {"thresholdDB": -100}})",
         [](auto& s) {
             // Bands clamp to 12 either way: 20 becomes 12 and -30 becomes -12. The list has three
             // entries, and the seven bands it does not reach stay at 0.
             s.eq.isOn = true, s.eq.bandsDB[0] = 12, s.eq.bandsDB[1] = -12, s.eq.bandsDB[2] = 3;
             s.compressor.ratio = 20, s.gate.thresholdDB = -80;
         }},
        {R"({"eq": 3, "compressor": [], "gate": null, "delayMs": 250, "extra": {"x": 1}})",
         [](auto& s) { s.delayMs = 250; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // The defaults that decoding must fall back to: follow, 0 dB, not muted.
        SwitcherAudioSetting expected(SwitcherAudioMode::follow, 0, false);
        c.expected(expected);
        EXPECT_EQ(json::parse(c.json).get<SwitcherAudioSetting>(), expected);
    }
    // A bad field inside an object falls back to its default, but a value that is no object at all
    // is an error.
    for (const char* text : {"[]", "3", "\"follow\"", "null"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(json::parse(text).get<SwitcherAudioSetting>(), JsonDecodeError);
    }
    // On its own an unknown mode throws; inside a setting the same word quietly becomes follow.
    EXPECT_THROW(json("loud").get<SwitcherAudioMode>(), JsonDecodeError);
    EXPECT_THROW(json(1).get<SwitcherAudioMode>(), JsonDecodeError);
}

TEST(SwitcherAudioSetting, BalanceLabelRoundsHalfAwayFromZero) {
    // The balance is rounded to whole percent. 0.125 is 12.5 percent and gives 13, where rounding
    // halves to even would give 12; 0.004 is 0.4 percent and shows as centre.
    const std::pair<double, const char*> cases[] = {
        {0, "C"}, {0.004, "C"}, {-0.004, "C"}, {0.005, "R 1"}, {0.006, "R 1"}, {-0.3, "L 30"},
        {1, "R 100"}, {-1, "L 100"}, {0.125, "R 13"}, {std::nan(""), "C"},
    };
    for (const auto& [balance, label] : cases) {
        SwitcherAudioSetting s;
        s.balance = balance;
        EXPECT_EQ(s.balanceLabel(), label) << balance;
    }
}

TEST(SwitcherAudioSetting, DbLabelRoundsToHalfDecibelsWithTrueMinusSigns) {
    // Values at or below the floor, and NaN, show as minus infinity. -59.9 is above the floor, so
    // it is rounded and shown as a number. Halves go away from zero: 0.25 is half a step and
    // becomes +0.5. A value that rounds to zero, such as -0.2, carries no sign.
    const std::pair<double, const char*> cases[] = {
        {-60, "\u2212\u221E"}, {-75, "\u2212\u221E"}, {std::nan(""), "\u2212\u221E"},
        {0.2, "0 dB"},         {-0.2, "0 dB"},        {-1.26, "\u22121.5 dB"},
        {6.1, "+6 dB"},        {10, "+10 dB"},        {-59.9, "\u221260 dB"},
        {0.25, "+0.5 dB"},     {-0.75, "\u22121 dB"}, {3.74, "+3.5 dB"},
    };
    for (const auto& [value, label] : cases) EXPECT_EQ(SwitcherAudioSetting::dbLabel(value, -60), label) << value;
}
