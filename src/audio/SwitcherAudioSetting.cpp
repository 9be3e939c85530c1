/*
 * Converts a strip setting to and from JSON, to a linear fader gain and to the texts shown for it.
 * Reading is strict for a mode on its own but lenient inside a whole setting, where each key is
 * read separately and the numbers are then clamped. The gain and label functions do not rely on
 * that clamping: they handle out-of-range values and NaN themselves.
 */
#include "audio/SwitcherAudioSetting.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "audio/LenientJson.h"
#include "base/RawValue.h"

namespace velmorant {

std::string_view toString(SwitcherAudioMode mode) {
    switch (mode) {
        case SwitcherAudioMode::follow: return "follow";
        case SwitcherAudioMode::on: return "on";
        case SwitcherAudioMode::off: return "off";
    }
    return "follow";
}

std::optional<SwitcherAudioMode> switcherAudioModeFromString(std::string_view text) {
    return fromRawValue(allSwitcherAudioModes, text);
}

void to_json(nlohmann::json& json, SwitcherAudioMode mode) { json = std::string(toString(mode)); }

void from_json(const nlohmann::json& json, SwitcherAudioMode& mode) {
    // Throws on an unknown text; the setting's reader below goes through LenientJson::decoded,
    // which falls back to the default mode instead.
    mode = rawValueFromJson(json, allSwitcherAudioModes, "SwitcherAudioMode");
}

bool SwitcherAudioSetting::isPlain() const {
    // Band gains count only while the equaliser is on, so a shaped curve that is switched off
    // still passes as flat. Mode and buses are not part of the test either.
    const bool flatEQ = !eq.isOn || std::all_of(eq.bandsDB.begin(), eq.bandsDB.end(), [](double g) { return g == 0; });
    return channel == AudioChannelMode::stereo && trimDB == 0 && delayMs == 0 && balance == 0 && flatEQ &&
           compressor.ratio <= 1.001 && !gate.isOn;
}

float SwitcherAudioSetting::faderGain(double gainDB) {
    // Written as a negated comparison so that NaN, for which every ordered comparison is false,
    // also ends in silence.
    if (!(gainDB > -60)) return 0;
    // −6 dB gives about 0.501, and anything from 10 dB up gives about 3.162.
    return std::pow(10.0f, float(std::min(gainDB, 10.0)) / 20.0f);
}

float SwitcherAudioSetting::linearGain() const { return muted ? 0.0f : faderGain(gainDB); }

std::string SwitcherAudioSetting::balanceLabel() const {
    // A balance of −0.304 becomes 30 and reads "L 30"; 0.004 becomes 0 and reads "C".
    const double n = std::round(std::fabs(balance) * 100);
    if (!(n > 0)) return "C";
    return fmt::format("{} {:.0f}", balance < 0 ? "L" : "R", n);
}

std::string SwitcherAudioSetting::dbLabel(double value, double floor) {
    static constexpr const char* minus = "\u2212";
    if (!(value > floor)) return std::string(minus) + "\u221E";
    // Doubling, rounding and halving gives half-decibel steps: −1.3 becomes −2.6, then −3, then
    // −1.5.
    const double rounded = std::round(value * 2) / 2;
    // Catches small values on both sides of zero, such as −0.2, before a sign is chosen for them.
    if (rounded == 0) return "0 dB";
    const double magnitude = std::fabs(rounded);
    const std::string digits =
        magnitude == std::floor(magnitude) ? fmt::format("{:.0f}", magnitude) : fmt::format("{:.1f}", magnitude);
    return (rounded > 0 ? std::string("+") : std::string(minus)) + digits + " dB";
}

void to_json(nlohmann::json& json, const SwitcherAudioSetting& s) {
    json = nlohmann::json{{"mode", s.mode},       {"gainDB", s.gainDB},   {"muted", s.muted},
                          {"balance", s.balance}, {"trimDB", s.trimDB},   {"delayMs", s.delayMs},
                          {"channel", s.channel}, {"buses", s.buses},     {"eq", s.eq},
                          {"compressor", s.compressor}, {"gate", s.gate}};
}

void from_json(const nlohmann::json& json, SwitcherAudioSetting& setting) {
    Json::requireObject(json, "SwitcherAudioSetting");
    using LenientJson::clamped;
    using LenientJson::number;
    const SwitcherAudioSetting defaults;
    // Filled separately and moved into place at the end, so a throw on the way leaves the caller's
    // setting unchanged.
    SwitcherAudioSetting s;
    s.mode = LenientJson::decoded(json, "mode", defaults.mode);
    // The default replaces an unreadable number first and the range is applied after: a stored 25
    // becomes 10, while a text becomes 0.
    s.gainDB = clamped(number(json, "gainDB", defaults.gainDB), -60, 10);
    s.muted = LenientJson::boolean(json, "muted", defaults.muted);
    s.balance = clamped(number(json, "balance", defaults.balance), -1, 1);
    s.trimDB = clamped(number(json, "trimDB", defaults.trimDB), 0, 24);
    s.delayMs = clamped(number(json, "delayMs", defaults.delayMs), 0, 1000);
    s.channel = LenientJson::decoded(json, "channel", defaults.channel);
    s.buses = LenientJson::decoded(json, "buses", defaults.buses);
    s.eq = LenientJson::decoded(json, "eq", defaults.eq);
    s.compressor = LenientJson::decoded(json, "compressor", defaults.compressor);
    s.gate = LenientJson::decoded(json, "gate", defaults.gate);
    setting = std::move(s);
}

}  // namespace velmorant
