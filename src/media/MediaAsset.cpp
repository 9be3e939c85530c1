/*
 * Converts a library asset to and from its stored JSON and hashes it for unordered containers.
 * Paths travel as file URLs, the bookmark as Base64 and dates as formatted text. The writer and
 * the reader must agree on key names, and the reader fills gaps from the defaults of `MediaAsset`.
 */
#include "media/MediaAsset.h"

#include "base/Base64.h"
#include "base/FileUrl.h"
#include "base/Hash.h"
#include "media/MediaJson.h"

namespace velmorant {

nlohmann::json toJson(const MediaAsset& asset) {
    // Each inner pair starts with a string, which makes nlohmann::json build an object, not an
    // array.
    nlohmann::json json{
        {"id", asset.id.toString()},
        {"name", asset.name},
        {"url", FileUrl::fromPath(asset.url)},
        {"kind", std::string(toString(asset.kind))},
        {"duration", asset.duration},
        {"width", asset.width},
        {"height", asset.height},
        {"frameRate", asset.frameRate},
        {"hasAudio", asset.hasAudio},
        {"isFavorite", asset.isFavorite},
        {"dateAdded", Json::formatDate(asset.dateAdded)},
        {"byteSize", asset.byteSize},
        {"missing", asset.missing},
    };
    // Absent optionals leave no key at all, which the reader takes as absent again.
    if (asset.bookmark) json["bookmark"] = Base64::encode(*asset.bookmark);
    if (asset.thumbnailURL) json["thumbnailURL"] = FileUrl::fromPath(*asset.thumbnailURL);
    if (asset.folderID) json["folderID"] = asset.folderID->toString();
    if (asset.lastUsed) json["lastUsed"] = Json::formatDate(*asset.lastUsed);
    return json;
}

MediaAsset mediaAssetFromJson(const nlohmann::json& json) {
    using namespace MediaJson;
    Json::requireObject(json, "asset");
    MediaAsset asset;
    // Without a stored id the random one from construction stays, so such an asset gets a
    // different id on each load.
    if (auto id = optionalUuid(json, "id")) asset.id = *id;
    asset.name = requiredString(json, "name");
    asset.url = requiredFileUrl(json, "url");
    asset.bookmark = optionalBytes(json, "bookmark");
    if (auto kind = optionalString(json, "kind")) {
        auto known = mediaKindFromString(*kind);
        // Only a missing kind falls back to video; an unknown word is an error.
        if (!known) fail("kind", "expected \"video\", \"image\" or \"audio\"");
        asset.kind = *known;
    }
    // These fallbacks repeat the member initializers in `MediaAsset`, so a changed default has to
    // be changed in both places.
    asset.duration = optionalDouble(json, "duration").value_or(10.0);
    asset.width = optionalInt64(json, "width").value_or(0);
    asset.height = optionalInt64(json, "height").value_or(0);
    asset.frameRate = optionalDouble(json, "frameRate").value_or(0);
    asset.hasAudio = optionalBool(json, "hasAudio").value_or(false);
    asset.thumbnailURL = optionalFileUrl(json, "thumbnailURL");
    asset.folderID = optionalUuid(json, "folderID");
    asset.isFavorite = optionalBool(json, "isFavorite").value_or(false);
    // When absent, the construction time stays. Assignment goes through `WholeSecondDate`, which
    // drops fractions of a second.
    if (auto added = optionalDate(json, "dateAdded")) asset.dateAdded = *added;
    if (auto used = optionalDate(json, "lastUsed")) asset.lastUsed = *used;
    asset.byteSize = optionalInt64(json, "byteSize").value_or(0);
    asset.missing = optionalBool(json, "missing").value_or(false);
    return asset;
}

}  // namespace velmorant

// Folds in the same fields that `operator==` compares, including changeable ones such as
// `lastUsed` and `missing`. Altering one in an asset held as an unordered key changes its hash,
// and the entry can no longer be found reliably.
size_t std::hash<velmorant::MediaAsset>::operator()(const velmorant::MediaAsset& a) const noexcept {
    using velmorant::hashCombine;
    size_t seed = std::hash<velmorant::Uuid>()(a.id);
    hashCombine(seed, std::hash<std::string>()(a.name));
    hashCombine(seed, std::hash<std::string>()(a.url.string()));
    // Hashes the bookmark's content through a view, without copying it; an absent one contributes
    // 1.
    hashCombine(seed, a.bookmark ? std::hash<std::string_view>()(std::string_view(
                                       reinterpret_cast<const char*>(a.bookmark->data()), a.bookmark->size()))
                                 : 1);
    hashCombine(seed, size_t(a.kind));
    hashCombine(seed, std::hash<double>()(a.duration));
    hashCombine(seed, std::hash<int64_t>()(a.width));
    hashCombine(seed, std::hash<int64_t>()(a.height));
    hashCombine(seed, std::hash<double>()(a.frameRate));
    hashCombine(seed, a.hasAudio);
    hashCombine(seed, a.thumbnailURL ? std::hash<std::string>()(a.thumbnailURL->string()) : 1);
    hashCombine(seed, a.folderID ? std::hash<velmorant::Uuid>()(*a.folderID) : 1);
    hashCombine(seed, a.isFavorite);
    hashCombine(seed, std::hash<int64_t>()(a.dateAdded.date().time_since_epoch().count()));
    hashCombine(seed, a.lastUsed ? std::hash<int64_t>()(a.lastUsed->date().time_since_epoch().count()) : 1);
    hashCombine(seed, std::hash<int64_t>()(a.byteSize));
    hashCombine(seed, a.missing);
    return seed;
}
