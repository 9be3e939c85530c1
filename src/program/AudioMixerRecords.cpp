#include "program/AudioMixerRecords.h"

#include <algorithm>

#include "base/Json.h"

namespace velmorant {

namespace LenientJson {

double number(const nlohmann::json& object, std::string_view key, double fallback, double low, double high) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return fallback;
    return std::clamp(it->get<double>(), low, high);
}

bool flag(const nlohmann::json& object, std::string_view key, bool fallback) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_boolean()) return fallback;
    return it->get<bool>();
}

}  // namespace LenientJson

std::string_view toString(AudioChannelMode mode) {
    switch (mode) {
        case AudioChannelMode::stereo: return "stereo";
        case AudioChannelMode::left: return "left";
        case AudioChannelMode::right: return "right";
    }
    return "stereo";
}

std::optional<AudioChannelMode> audioChannelModeFromString(std::string_view text) {
    for (auto mode : {AudioChannelMode::stereo, AudioChannelMode::left, AudioChannelMode::right})
        if (toString(mode) == text) return mode;
    return std::nullopt;
}

std::string_view toString(AudioBus bus) {
    switch (bus) {
        case AudioBus::master: return "M";
        case AudioBus::a: return "A";
        case AudioBus::b: return "B";
    }
    return "M";
}

std::optional<AudioBus> audioBusFromString(std::string_view text) {
    for (auto bus : {AudioBus::master, AudioBus::a, AudioBus::b})
        if (toString(bus) == text) return bus;
    return std::nullopt;
}

nlohmann::json toJson(const AudioEQ& eq) {
    return {{"isOn", eq.isOn}, {"bandsDB", eq.bandsDB}};
}

AudioEQ audioEQFromJson(const nlohmann::json& json) {
    Json::requireObject(json, "eq");
    AudioEQ eq;
    eq.isOn = LenientJson::flag(json, "isOn", false);
    auto bands = json.find("bandsDB");
    if (bands == json.end() || !bands->is_array()) return eq;
    if (!std::all_of(bands->begin(), bands->end(), [](const auto& b) { return b.is_number(); })) return eq;
    for (size_t i = 0; i < AudioEQ::bandCount && i < bands->size(); ++i)
        eq.bandsDB[i] = std::clamp((*bands)[i].get<double>(), -12.0, 12.0);
    return eq;
}

nlohmann::json toJson(const AudioCompressor& compressor) {
    return {{"ratio", compressor.ratio}, {"thresholdDB", compressor.thresholdDB}};
}

AudioCompressor audioCompressorFromJson(const nlohmann::json& json) {
    Json::requireObject(json, "compressor");
    return {LenientJson::number(json, "ratio", 1, 1, 20), LenientJson::number(json, "thresholdDB", -20, -60, 0)};
}

nlohmann::json toJson(const AudioNoiseGate& gate) {
    return {{"isOn", gate.isOn}, {"thresholdDB", gate.thresholdDB}};
}

AudioNoiseGate audioNoiseGateFromJson(const nlohmann::json& json) {
    Json::requireObject(json, "gate");
    return {LenientJson::flag(json, "isOn", false), LenientJson::number(json, "thresholdDB", -50, -80, 0)};
}

nlohmann::json toJson(const AudioBusOutput& output) {
    nlohmann::json json = {{"gainDB", output.gainDB}, {"muted", output.muted}};
    if (output.deviceUID) json["deviceUID"] = *output.deviceUID;
    return json;
}

AudioBusOutput audioBusOutputFromJson(const nlohmann::json& json) {
    Json::requireObject(json, "bus");
    AudioBusOutput output;
    output.gainDB = LenientJson::number(json, "gainDB", 0, -60, 10);
    output.muted = LenientJson::flag(json, "muted", false);
    auto uid = json.find("deviceUID");
    if (uid != json.end() && uid->is_string()) output.deviceUID = uid->get<std::string>();
    return output;
}

nlohmann::json toJson(const AudioMixerSettings& settings) {
    return {{"masterDB", settings.masterDB}, {"busA", toJson(settings.busA)}, {"busB", toJson(settings.busB)}};
}

AudioMixerSettings audioMixerSettingsFromJson(const nlohmann::json& json) {
    Json::requireObject(json, "audioMixer");
    AudioMixerSettings settings;
    settings.masterDB = LenientJson::number(json, "masterDB", 0, -60, 10);
    auto bus = [&](std::string_view key) {
        auto it = json.find(key);
        return it != json.end() && it->is_object() ? audioBusOutputFromJson(*it) : AudioBusOutput{};
    };
    settings.busA = bus("busA");
    settings.busB = bus("busB");
    return settings;
}

nlohmann::json toJson(const std::set<AudioBus>& buses) {
    nlohmann::json json = nlohmann::json::array();
    for (auto bus : buses) json.push_back(toString(bus));
    return json;
}

std::set<AudioBus> audioBusesFromJson(const nlohmann::json& json) {
    if (!json.is_array()) throw JsonDecodeError("\"buses\": expected an array");
    std::set<AudioBus> buses;
    for (const auto& element : json) {
        auto bus = element.is_string() ? audioBusFromString(element.get<std::string>()) : std::nullopt;
        if (!bus) throw JsonDecodeError("\"buses\": unknown bus " + element.dump());
        buses.insert(*bus);
    }
    return buses;
}

}  // namespace velmorant
