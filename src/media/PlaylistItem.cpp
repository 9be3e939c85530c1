/*
 * Stores a playlist entry as JSON, reads it back and hashes it. Optional values are written only
 * when set and read back as empty when absent, so an entry survives the round trip.
 */
#include "media/PlaylistItem.h"

#include "base/Hash.h"
#include "base/Json.h"
#include "media/MediaJson.h"

namespace velmorant {

nlohmann::json toJson(const PlaylistItem& item) {
    nlohmann::json json{{"id", item.id.toString()}, {"assetID", item.assetID.toString()}, {"loop", item.loop}};
    if (item.durationOverride) json["durationOverride"] = *item.durationOverride;
    if (item.transition) json["transition"] = toJson(*item.transition);
    if (item.inPoint) json["inPoint"] = *item.inPoint;
    return json;
}

PlaylistItem playlistItemFromJson(const nlohmann::json& json) {
    using namespace MediaJson;
    Json::requireObject(json, "item");
    PlaylistItem item;
    if (auto id = optionalUuid(json, "id")) item.id = *id;
    auto assetID = optionalUuid(json, "assetID");
    // The asset has no meaningful default, unlike the entry's own id, which falls back to a fresh
    // random one.
    if (!assetID) fail("assetID", "missing key");
    item.assetID = *assetID;
    item.durationOverride = optionalDouble(json, "durationOverride");
    item.loop = optionalBool(json, "loop").value_or(false);
    // Errors are not caught here, so a bad transition rejects the entry and, through
    // mediaPlaylistFromJson, its playlist.
    if (const auto* transition = present(json, "transition")) item.transition = transitionStyleFromJson(*transition);
    item.inPoint = optionalDouble(json, "inPoint");
    return item;
}

}  // namespace velmorant

size_t std::hash<velmorant::PlaylistItem>::operator()(const velmorant::PlaylistItem& item) const noexcept {
    using velmorant::hashCombine;
    size_t seed = std::hash<velmorant::Uuid>()(item.id);
    hashCombine(seed, std::hash<velmorant::Uuid>()(item.assetID));
    // An absent value contributes a fixed 1. A present value may hash to the same number; that is
    // a mere collision, which operator== settles.
    hashCombine(seed, item.durationOverride ? std::hash<double>()(*item.durationOverride) : 1);
    hashCombine(seed, item.loop);
    hashCombine(seed, item.transition ? std::hash<velmorant::TransitionStyle>()(*item.transition) : 1);
    hashCombine(seed, item.inPoint ? std::hash<double>()(*item.inPoint) : 1);
    return seed;
}
