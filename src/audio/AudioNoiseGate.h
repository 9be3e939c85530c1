#pragma once
// The noise gate of an input strip.
#include <cstddef>

#include <nlohmann/json_fwd.hpp>

namespace velmorant {

struct AudioNoiseGate {
    bool isOn = false;
    double thresholdDB = -50;

    bool operator==(const AudioNoiseGate&) const = default;
};

/// Writes "isOn" and "thresholdDB" as held; reads them leniently, threshold clamped to
/// −80…0 dB. Only a non-object throws.
void to_json(nlohmann::json& json, const AudioNoiseGate& gate);
void from_json(const nlohmann::json& json, AudioNoiseGate& gate);

}  // namespace velmorant

template <>
struct std::hash<velmorant::AudioNoiseGate> {
    size_t operator()(const velmorant::AudioNoiseGate& gate) const noexcept;
};
