#pragma once
// The mixer strip setting of one switcher input: when it is heard, its fader, and the strip's
// channel, delay, gate, equaliser, compressor, trim and balance. The switcher stores one per
// input and hands it to the input's AudioStripProcessor on every tick; the settings and show
// projects keep it in its JSON form.
#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "audio/AudioBus.h"
#include "audio/AudioCompressor.h"
#include "audio/AudioEQ.h"
#include "audio/AudioNoiseGate.h"

namespace velmorant {

/// When the switcher mixes an input: with its picture on Program, always, or never.
/// Raw values "follow", "on", "off".
enum class SwitcherAudioMode { follow, on, off };

inline constexpr std::array<SwitcherAudioMode, 3> allSwitcherAudioModes{SwitcherAudioMode::follow,
                                                                        SwitcherAudioMode::on, SwitcherAudioMode::off};
std::string_view toString(SwitcherAudioMode mode);
/// The case with exactly this raw value (case-sensitive), or none.
std::optional<SwitcherAudioMode> switcherAudioModeFromString(std::string_view text);

/// Written as the raw text; reading anything else than one of the raw texts throws
/// JsonDecodeError.
void to_json(nlohmann::json& json, SwitcherAudioMode mode);
void from_json(const nlohmann::json& json, SwitcherAudioMode& mode);

struct SwitcherAudioSetting {
    SwitcherAudioMode mode = SwitcherAudioMode::follow;
    /// Fader level, −60 (silence) … +10 dB.
    double gainDB = 0;
    bool muted = false;
    /// −1 full left … 0 centre … +1 full right.
    double balance = 0;
    /// Input trim, a boost of 0 … 24 dB.
    double trimDB = 0;
    /// Strip delay, 0 … 1000 ms.
    double delayMs = 0;
    AudioChannelMode channel = AudioChannelMode::stereo;
    std::set<AudioBus> buses{AudioBus::master};
    AudioEQ eq;
    AudioCompressor compressor;
    AudioNoiseGate gate;

    SwitcherAudioSetting() = default;
    /// The other fields at their neutral defaults: centre, no trim, no delay, stereo, the
    /// master bus alone, the equaliser off and flat, compressor and gate at their defaults.
    SwitcherAudioSetting(SwitcherAudioMode mode, double gainDB, bool muted) : mode(mode), gainDB(gainDB), muted(muted) {}

    /// Nothing beyond level and mute: stereo, no trim, delay or balance, the equaliser off or
    /// flat, the compressor's ratio at most 1.001 and the gate off.
    bool isPlain() const;
    /// The fader as a linear gain: 0 when muted, else faderGain(gainDB).
    float linearGain() const;
    /// 10^(min(gainDB, 10) / 20) above −60 dB; 0 at −60 dB or below (or not a number).
    static float faderGain(double gainDB);
    /// "C" at centre (|balance| × 100 rounds to 0), else "L n" or "R n" with n = |balance| × 100
    /// rounded half away from zero ("L 30", "R 100").
    std::string balanceLabel() const;
    /// A level as the strip shows it: "−∞" (U+2212 U+221E) at or below `floor` (or not a
    /// number); otherwise rounded to the nearest half decibel, "0 dB" for 0, else the sign ("+"
    /// or U+2212) and the magnitude, whole or with one decimal, and " dB" ("+6 dB", "−1.5 dB").
    static std::string dbLabel(double value, double floor);

    bool operator==(const SwitcherAudioSetting&) const = default;
};

/// Writes all eleven keys, defaults included: "mode", "gainDB", "muted", "balance", "trimDB",
/// "delayMs", "channel", "buses" (an array of bus raw texts), "eq", "compressor", "gate".
/// Reading is lenient key by key: a key that is missing, of another type or holding an unknown
/// raw text takes its default (a bus list with one unknown bus is unreadable as a whole and
/// gives the master bus alone); gainDB is clamped to −60…+10, balance to −1…+1, trimDB to
/// 0…24 and delayMs to 0…1000; eq, compressor and gate apply their own ranges. Only a value
/// that is not an object throws JsonDecodeError.
void to_json(nlohmann::json& json, const SwitcherAudioSetting& setting);
void from_json(const nlohmann::json& json, SwitcherAudioSetting& setting);

}  // namespace velmorant
