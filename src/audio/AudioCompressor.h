#pragma once
// The compressor of an input strip. It has no switch of its own: a ratio of 1 leaves the sound
// as it is (the strip treats anything up to 1.001 as off).
#include <cstddef>

#include <nlohmann/json_fwd.hpp>

namespace velmorant {

struct AudioCompressor {
    double ratio = 1;
    double thresholdDB = -20;

    bool operator==(const AudioCompressor&) const = default;
};

/// Writes "ratio" and "thresholdDB" as held; reads them leniently, ratio clamped to 1…20 and
/// threshold to −60…0 dB. Only a non-object throws.
void to_json(nlohmann::json& json, const AudioCompressor& compressor);
void from_json(const nlohmann::json& json, AudioCompressor& compressor);

}  // namespace velmorant

template <>
struct std::hash<velmorant::AudioCompressor> {
    size_t operator()(const velmorant::AudioCompressor& compressor) const noexcept;
};
