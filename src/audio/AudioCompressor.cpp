/*
 * Converts compressor settings to and from JSON, bringing values into range on reading, and hashes
 * them.
 */
#include "audio/AudioCompressor.h"

#include <nlohmann/json.hpp>

#include "audio/LenientJson.h"
#include "base/Hash.h"

namespace velmorant {

void to_json(nlohmann::json& json, const AudioCompressor& compressor) {
    json = nlohmann::json{{"ratio", compressor.ratio}, {"thresholdDB", compressor.thresholdDB}};
}

void from_json(const nlohmann::json& json, AudioCompressor& compressor) {
    Json::requireObject(json, "AudioCompressor");
    // Supplies the fallbacks, ratio 1 and threshold −20, so they stay in step with the struct's
    // initialisers. A stored ratio of 50 becomes 20, a threshold of 5 becomes 0.
    AudioCompressor defaults;
    compressor.ratio = LenientJson::clamped(LenientJson::number(json, "ratio", defaults.ratio), 1, 20);
    compressor.thresholdDB =
        LenientJson::clamped(LenientJson::number(json, "thresholdDB", defaults.thresholdDB), -60, 0);
}

}  // namespace velmorant

// Mixes both fields that operator== compares, so equal settings hash alike.
size_t std::hash<velmorant::AudioCompressor>::operator()(const velmorant::AudioCompressor& c) const noexcept {
    size_t seed = std::hash<double>{}(c.ratio);
    velmorant::hashCombine(seed, std::hash<double>{}(c.thresholdDB));
    return seed;
}
