/*
 * Maps the emergency picture setting to its stored one-key JSON, back again, and to a short text
 * id.
 */
#include "delay/EmergencyFallback.h"

#include "base/Json.h"
#include "delay/OneKeyJson.h"

namespace velmorant {

// These ids are not the stored case names: the frozen frame is "freeze" here but "freezeLastFrame"
// in JSON, so an id cannot stand in for the stored key.
std::string EmergencyFallback::id() const {
    switch (kind_) {
        case Kind::freezeLastFrame: return "freeze";
        case Kind::black: return "black";
        case Kind::media: return "media-" + assetID_.toString();
    }
    return "freeze";
}

nlohmann::json toJson(const EmergencyFallback& fallback) {
    switch (fallback.kind()) {
        case EmergencyFallback::Kind::freezeLastFrame: return OneKeyJson::encodeCase("freezeLastFrame");
        case EmergencyFallback::Kind::black: return OneKeyJson::encodeCase("black");
        case EmergencyFallback::Kind::media:
            return OneKeyJson::encodeCase("media", {{"assetID", fallback.assetID().toString()}});
    }
    return OneKeyJson::encodeCase("freezeLastFrame");
}

EmergencyFallback emergencyFallbackFromJson(const nlohmann::json& json) {
    auto [index, payload] = OneKeyJson::decodeCase(json, "emergencyFallback", {"freezeLastFrame", "black", "media"});
    // Positions follow the name list above, so both must be reordered together. Only the media
    // case reads its payload; fields inside the other two are ignored.
    switch (index) {
        case 0: return EmergencyFallback::freezeLastFrame();
        case 1: return EmergencyFallback::black();
        default: return EmergencyFallback::media(Json::uuidAt(payload, "assetID"));
    }
}

}  // namespace velmorant
