#pragma once
// What Program shows after an emergency cut. Stored (as a setting) in the one-key form:
// {"freezeLastFrame": {}}, {"black": {}}, {"media": {"assetID": "<UUID>"}}.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/Uuid.h"

namespace velmorant {

class EmergencyFallback {
public:
    enum class Kind { freezeLastFrame, black, media };

    /// `freezeLastFrame`, the setting's default.
    EmergencyFallback() = default;
    static EmergencyFallback freezeLastFrame() { return EmergencyFallback(Kind::freezeLastFrame, {}); }
    static EmergencyFallback black() { return EmergencyFallback(Kind::black, {}); }
    /// `assetID` is the id of a media library item.
    static EmergencyFallback media(Uuid assetID) { return EmergencyFallback(Kind::media, assetID); }

    Kind kind() const { return kind_; }
    /// The media item of `media`; the nil UUID otherwise.
    const Uuid& assetID() const { return assetID_; }
    /// "freeze", "black", "media-<UPPER-CASE UUID>".
    std::string id() const;

    bool operator==(const EmergencyFallback&) const = default;

private:
    EmergencyFallback(Kind kind, Uuid assetID) : kind_(kind), assetID_(assetID) {}

    Kind kind_ = Kind::freezeLastFrame;
    Uuid assetID_;  // nil unless `media`
};

nlohmann::json toJson(const EmergencyFallback& fallback);
/// Throws JsonDecodeError; "Invalid number of keys found, expected one." when the object does
/// not name exactly one case.
EmergencyFallback emergencyFallbackFromJson(const nlohmann::json& json);

}  // namespace velmorant

template <>
struct std::hash<velmorant::EmergencyFallback> {
    size_t operator()(const velmorant::EmergencyFallback& f) const noexcept {
        return std::hash<velmorant::Uuid>()(f.assetID()) * 31 + size_t(f.kind());
    }
};
