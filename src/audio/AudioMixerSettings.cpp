/*
 * Converts the mixer record to and from JSON and hashes it. Writing copies levels unchanged;
 * reading assigns every field, from its key or a default, so nothing the target held before
 * survives. The record's reader hands each bus to the bus reader through a helper that screens out
 * non-objects first, so a damaged bus cannot cost the master level or the other bus.
 */
#include "audio/AudioMixerSettings.h"

#include <nlohmann/json.hpp>

#include "audio/LenientJson.h"
#include "base/Hash.h"

namespace velmorant {

namespace {

constexpr double minLevelDB = -60;
constexpr double maxLevelDB = 10;

AudioBusOutput busAt(const nlohmann::json& json, std::string_view key) {
    const nlohmann::json* value = LenientJson::member(json, key);
    // Without this check the bus reader would throw on, say, "busA": 5 and abort the whole record.
    if (!value || !value->is_object()) return {};
    return value->get<AudioBusOutput>();
}

}  // namespace

void to_json(nlohmann::json& json, const AudioBusOutput& output) {
    json = nlohmann::json{{"gainDB", output.gainDB}, {"muted", output.muted}};
    if (output.deviceUID) json["deviceUID"] = *output.deviceUID;
}

void from_json(const nlohmann::json& json, AudioBusOutput& output) {
    Json::requireObject(json, "AudioBusOutput");
    // A stored 25 becomes 10 and −200 becomes −60; a missing key gives 0.
    output.gainDB = LenientJson::clamped(LenientJson::number(json, "gainDB", 0), minLevelDB, maxLevelDB);
    output.muted = LenientJson::boolean(json, "muted", false);
    output.deviceUID = LenientJson::text(json, "deviceUID");
}

void to_json(nlohmann::json& json, const AudioMixerSettings& settings) {
    json = nlohmann::json{{"masterDB", settings.masterDB}, {"busA", settings.busA}, {"busB", settings.busB}};
}

void from_json(const nlohmann::json& json, AudioMixerSettings& settings) {
    Json::requireObject(json, "AudioMixerSettings");
    settings.masterDB = LenientJson::clamped(LenientJson::number(json, "masterDB", 0), minLevelDB, maxLevelDB);
    settings.busA = busAt(json, "busA");
    settings.busB = busAt(json, "busB");
}

}  // namespace velmorant

// Covers the same fields as operator==, so equal outputs hash alike; a field added to the struct
// belongs here too.
size_t std::hash<velmorant::AudioBusOutput>::operator()(const velmorant::AudioBusOutput& o) const noexcept {
    size_t seed = std::hash<double>{}(o.gainDB);
    velmorant::hashCombine(seed, std::hash<bool>{}(o.muted));
    velmorant::hashCombine(seed, std::hash<std::optional<std::string>>{}(o.deviceUID));
    return seed;
}

size_t std::hash<velmorant::AudioMixerSettings>::operator()(const velmorant::AudioMixerSettings& s) const noexcept {
    size_t seed = std::hash<double>{}(s.masterDB);
    velmorant::hashCombine(seed, std::hash<velmorant::AudioBusOutput>{}(s.busA));
    velmorant::hashCombine(seed, std::hash<velmorant::AudioBusOutput>{}(s.busB));
    return seed;
}
