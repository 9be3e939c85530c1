#pragma once
// What Program shows while a sound-only media item plays, and its stored JSON form.
#include <functional>

#include <nlohmann/json.hpp>

#include "base/Hash.h"
#include "base/Json.h"
#include "base/Uuid.h"

namespace velmorant {

struct SoundBackground {
    enum class Kind { black, lastPicture, picture };

    Kind kind = Kind::black;
    /// The media asset whose picture is shown; nil unless `picture`.
    Uuid assetID;

    static SoundBackground black() { return {Kind::black, {}}; }
    static SoundBackground lastPicture() { return {Kind::lastPicture, {}}; }
    static SoundBackground picture(Uuid assetID) { return {Kind::picture, assetID}; }

    bool operator==(const SoundBackground&) const = default;
};

/// {"black": {}}, {"lastPicture": {}} or {"picture": {"assetID": "<UUID>"}}.
inline nlohmann::json toJson(const SoundBackground& background) {
    switch (background.kind) {
        case SoundBackground::Kind::black: return {{"black", nlohmann::json::object()}};
        case SoundBackground::Kind::lastPicture: return {{"lastPicture", nlohmann::json::object()}};
        case SoundBackground::Kind::picture: return {{"picture", {{"assetID", background.assetID.toString()}}}};
    }
    return {{"black", nlohmann::json::object()}};
}

/// Exactly one of "black", "lastPicture", "picture" (other keys are not counted), else
/// JsonDecodeError "Invalid number of keys found, expected one."; "picture" needs "assetID".
inline SoundBackground soundBackgroundFromJson(const nlohmann::json& json) {
    Json::requireObject(json, "soundBackground");
    const int cases = int(json.contains("black")) + int(json.contains("lastPicture")) + int(json.contains("picture"));
    if (cases != 1) throw JsonDecodeError("\"soundBackground\": Invalid number of keys found, expected one.");
    if (json.contains("black")) return SoundBackground::black();
    if (json.contains("lastPicture")) return SoundBackground::lastPicture();
    return SoundBackground::picture(Json::uuidAt(json["picture"], "assetID"));
}

}  // namespace velmorant

template <>
struct std::hash<velmorant::SoundBackground> {
    size_t operator()(const velmorant::SoundBackground& background) const noexcept {
        size_t seed = size_t(background.kind);
        if (background.kind == velmorant::SoundBackground::Kind::picture)
            velmorant::hashCombine(seed, std::hash<velmorant::Uuid>()(background.assetID));
        return seed;
    }
};
