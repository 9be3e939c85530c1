#pragma once
// The stored mixer strip of one switcher input, as the settings and show projects keep it.
#include <optional>
#include <set>
#include <string_view>

#include <nlohmann/json.hpp>

#include "program/AudioMixerRecords.h"

namespace velmorant {

/// When the switcher mixes an input's sound. Raw values "follow", "on", "off".
enum class SwitcherAudioMode { follow, on, off };
std::string_view toString(SwitcherAudioMode mode);
std::optional<SwitcherAudioMode> switcherAudioModeFromString(std::string_view text);

struct SwitcherAudioSetting {
    SwitcherAudioMode mode = SwitcherAudioMode::follow;
    double gainDB = 0;   // −60 … +10
    bool muted = false;
    double balance = 0;  // −1 full left … +1 full right
    double trimDB = 0;   // 0 … +24
    double delayMs = 0;  // 0 … 1000
    AudioChannelMode channel = AudioChannelMode::stereo;
    std::set<AudioBus> buses{AudioBus::master};
    AudioEQ eq;
    AudioCompressor compressor;
    AudioNoiseGate gate;

    /// The given mode, gain and mute; every other field neutral (centre, no trim, no delay,
    /// stereo, the master bus alone, flat EQ, compressor and gate at their defaults).
    static SwitcherAudioSetting make(SwitcherAudioMode mode, double gainDB, bool muted) {
        SwitcherAudioSetting setting;
        setting.mode = mode;
        setting.gainDB = gainDB;
        setting.muted = muted;
        return setting;
    }

    bool operator==(const SwitcherAudioSetting&) const = default;
};

/// All eleven keys: "mode", "gainDB", "muted", "balance", "trimDB", "delayMs", "channel",
/// "buses", "eq", "compressor", "gate".
nlohmann::json toJson(const SwitcherAudioSetting& setting);
/// Lenient key by key: a missing, mistyped or unknown value takes its default; numbers are
/// clamped to their ranges. Throws JsonDecodeError only when `json` is not an object.
SwitcherAudioSetting switcherAudioSettingFromJson(const nlohmann::json& json);

}  // namespace velmorant
