/*
 * Stores, reads back and hashes a noise gate's switch and threshold. Reading replaces both fields,
 * and the hash covers the same two that equality compares.
 */
#include "audio/AudioNoiseGate.h"

#include <nlohmann/json.hpp>

#include "audio/LenientJson.h"
#include "base/Hash.h"

namespace velmorant {

void to_json(nlohmann::json& json, const AudioNoiseGate& gate) {
    json = nlohmann::json{{"isOn", gate.isOn}, {"thresholdDB", gate.thresholdDB}};
}

void from_json(const nlohmann::json& json, AudioNoiseGate& gate) {
    Json::requireObject(json, "AudioNoiseGate");
    // A fresh gate supplies the fallbacks, keeping the struct's initialisers their single source:
    // a missing threshold gives −50, a stored 6 is clamped to 0.
    AudioNoiseGate defaults;
    gate.isOn = LenientJson::boolean(json, "isOn", defaults.isOn);
    gate.thresholdDB = LenientJson::clamped(LenientJson::number(json, "thresholdDB", defaults.thresholdDB), -80, 0);
}

}  // namespace velmorant

size_t std::hash<velmorant::AudioNoiseGate>::operator()(const velmorant::AudioNoiseGate& gate) const noexcept {
    size_t seed = std::hash<bool>{}(gate.isOn);
    velmorant::hashCombine(seed, std::hash<double>{}(gate.thresholdDB));
    return seed;
}
