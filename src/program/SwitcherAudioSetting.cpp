/*
 * Writes a mixer strip setting to JSON and reads it back so that one damaged entry costs only its
 * own value. The reader starts from a default-constructed setting and replaces it key by key, with
 * separate helpers for enums, numbers and nested records. Key names are spelled out in both
 * directions and have to stay in step.
 */
#include "program/SwitcherAudioSetting.h"

#include "base/Json.h"

namespace velmorant {

std::string_view toString(SwitcherAudioMode mode) {
    switch (mode) {
        case SwitcherAudioMode::follow: return "follow";
        case SwitcherAudioMode::on: return "on";
        case SwitcherAudioMode::off: return "off";
    }
    return "follow";
}

// Searches through `toString`, so each spelling exists once; the match is exact, including case. A
// new mode must also join this list to be readable.
std::optional<SwitcherAudioMode> switcherAudioModeFromString(std::string_view text) {
    for (auto mode : {SwitcherAudioMode::follow, SwitcherAudioMode::on, SwitcherAudioMode::off})
        if (toString(mode) == text) return mode;
    return std::nullopt;
}

nlohmann::json toJson(const SwitcherAudioSetting& s) {
    return {{"mode", toString(s.mode)},     {"gainDB", s.gainDB},   {"muted", s.muted},
            {"balance", s.balance},         {"trimDB", s.trimDB},   {"delayMs", s.delayMs},
            {"channel", toString(s.channel)}, {"buses", toJson(s.buses)}, {"eq", toJson(s.eq)},
            {"compressor", toJson(s.compressor)}, {"gate", toJson(s.gate)}};
}

namespace {

// Falls back as a whole when `read` throws JsonDecodeError; other exceptions pass through to the
// caller.
template <class T, class Read>
T leniently(const nlohmann::json& json, std::string_view key, T fallback, Read read) {
    auto it = json.find(key);
    if (it == json.end()) return fallback;
    try {
        return read(*it);
    } catch (const JsonDecodeError&) {
        return fallback;
    }
}

template <class Enum>
Enum enumAt(const nlohmann::json& json, std::string_view key, Enum fallback,
            std::optional<Enum> (*fromString)(std::string_view)) {
    auto it = json.find(key);
    // The type is checked first because `get` throws on a non-string, and that is not a
    // JsonDecodeError.
    if (it == json.end() || !it->is_string()) return fallback;
    return fromString(it->get<std::string>()).value_or(fallback);
}

}  // namespace

SwitcherAudioSetting switcherAudioSettingFromJson(const nlohmann::json& json) {
    Json::requireObject(json, "audio");
    SwitcherAudioSetting s;
    s.mode = enumAt(json, "mode", SwitcherAudioMode::follow, switcherAudioModeFromString);
    // The last three arguments are default, minimum and maximum: a stored 25 becomes 10.
    s.gainDB = LenientJson::number(json, "gainDB", 0, -60, 10);
    s.muted = LenientJson::flag(json, "muted", false);
    s.balance = LenientJson::number(json, "balance", 0, -1, 1);
    s.trimDB = LenientJson::number(json, "trimDB", 0, 0, 24);
    s.delayMs = LenientJson::number(json, "delayMs", 0, 0, 1000);
    s.channel = enumAt(json, "channel", AudioChannelMode::stereo, audioChannelModeFromString);
    // The fallback is the member's own initial value, so the defaults of these nested records stay
    // defined in the struct alone.
    s.buses = leniently(json, "buses", s.buses, audioBusesFromJson);
    s.eq = leniently(json, "eq", s.eq, audioEQFromJson);
    s.compressor = leniently(json, "compressor", s.compressor, audioCompressorFromJson);
    s.gate = leniently(json, "gate", s.gate, audioNoiseGateFromJson);
    return s;
}

}  // namespace velmorant
