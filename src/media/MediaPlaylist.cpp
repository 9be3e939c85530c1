/*
 * Decides which entries of a playlist can play against a map of assets, adds up running time,
 * supplies the built-in playlists, and converts playlists to and from stored JSON. The lookups
 * share one pass over the entries, and their results are indices into the full list, so unplayable
 * entries still take up a position. Reading is lenient about how a playlist looks and ends but
 * strict about its identity and entries. The holding kind has its own stored form, which the
 * writer and the reader must keep in step.
 */
#include "media/MediaPlaylist.h"

#include <cmath>

#include "base/Hash.h"
#include "base/Json.h"
#include "media/MediaJson.h"

namespace velmorant {

std::string_view toString(PlaylistKind kind) {
    switch (kind) {
        case PlaylistKind::preShow: return "preShow";
        case PlaylistKind::postShow: return "postShow";
        case PlaylistKind::holding: return "holding";
        case PlaylistKind::custom: return "custom";
    }
    // Reached only by a value outside the enum, since the switch returns for each enumerator.
    return "custom";
}

PlaylistKind playlistKindFromString(std::string_view text) {
    // Matching through toString keeps reading and writing on one set of spellings. Custom is left
    // out of the list because the fallback gives it anyway.
    for (auto k : {PlaylistKind::preShow, PlaylistKind::postShow, PlaylistKind::holding})
        if (toString(k) == text) return k;
    return PlaylistKind::custom;
}

std::string_view toString(PlaylistEndAction action) {
    return action == PlaylistEndAction::backToDelay ? "backToDelay" : "holdLastFrame";
}

PlaylistEndAction playlistEndActionFromString(std::string_view text) {
    return text == "backToDelay" ? PlaylistEndAction::backToDelay : PlaylistEndAction::holdLastFrame;
}

std::vector<int> MediaPlaylist::playableIndices(const std::map<Uuid, MediaAsset>& assets) const {
    std::vector<int> out;
    for (size_t i = 0; i < items.size(); ++i) {
        auto it = assets.find(items[i].assetID);
        // The position in items is kept, not a count of playable entries: with A missing and B and
        // C present, the result is {1, 2}.
        if (it != assets.end() && !it->second.missing) out.push_back(int(i));
    }
    return out;
}

std::optional<int> MediaPlaylist::firstPlayableIndex(int from, const std::map<Uuid, MediaAsset>& assets) const {
    const auto playable = playableIndices(assets);
    // The indices ascend, so the first hit is the nearest. With {1, 3} playable, from 2 gives 3;
    // from 4 gives 1 when looping and nothing otherwise.
    for (int index : playable)
        if (index >= from) return index;
    if (loopAll && !playable.empty()) return playable.front();
    return std::nullopt;
}

double MediaPlaylist::totalDuration(const std::map<Uuid, MediaAsset>& assets) const {
    double total = 0;
    for (const auto& item : items) {
        // An override is taken whole, with no in point subtracted. A 60 second asset with an in
        // point of 15 adds 45, but with an override of 10 it adds 10.
        if (item.durationOverride) {
            total += *item.durationOverride;
            continue;
        }
        auto it = assets.find(item.assetID);
        double seconds = it != assets.end() ? it->second.duration : 0;
        if (item.inPoint) seconds -= *item.inPoint;
        // NaN fails every comparison, so it needs its own test; a single one would turn the whole
        // total into NaN. An unknown asset with an in point of 5 arrives here as -5 and adds
        // nothing.
        if (std::isnan(seconds) || seconds < 0) seconds = 0;
        total += seconds;
    }
    return total;
}

std::optional<int> MediaPlaylist::indexOfItem(const Uuid& itemID) const {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].id == itemID) return int(i);
    return std::nullopt;
}

void MediaPlaylist::append(const Uuid& assetID, std::optional<double> duration) {
    // The default initializer draws a random id, so appending one asset twice makes two entries
    // that remove and indexOfItem can tell apart.
    PlaylistItem item;
    item.assetID = assetID;
    item.durationOverride = duration;
    items.push_back(item);
}

void MediaPlaylist::remove(const std::set<Uuid>& itemIDs) {
    // The remaining entries keep their order, but those after a removed one move down, so an index
    // taken before this call may point to another entry. Ids that match nothing are ignored.
    std::erase_if(items, [&](const PlaylistItem& item) { return itemIDs.count(item.id) != 0; });
}

namespace {
// Must stay equal to the id of the holding playlist in builtIn(), because reading recognises that
// playlist by it.
const Uuid holdingPlaylistID = *Uuid::parse("10000000-0000-0000-0000-000000000003");
}

const std::vector<MediaPlaylist>& MediaPlaylist::builtIn() {
    // Built once, on the first call, and kept until the program ends, so the references handed out
    // by the accessors below stay valid.
    static const std::vector<MediaPlaylist> playlists = [] {
        auto playlist = [](const char* id, const char* name, PlaylistKind kind, bool loopAll, TransitionStyle transition) {
            MediaPlaylist p;
            // Replaces the random default id with a fixed one, so a built-in playlist has the same
            // identity in every run. Fields not set here keep their defaults: no entries,
            // automatic advance, hold the last frame.
            p.id = *Uuid::parse(id);
            p.name = name;
            p.kind = kind;
            p.loopAll = loopAll;
            p.transition = transition;
            return p;
        };
        return std::vector<MediaPlaylist>{
            playlist("10000000-0000-0000-0000-000000000001", "Pre-Show", PlaylistKind::preShow, true,
                     TransitionStyle::cut()),
            playlist("10000000-0000-0000-0000-000000000003", "Holding", PlaylistKind::holding, true,
                     TransitionStyle::dissolve(0.5)),
            playlist("10000000-0000-0000-0000-000000000002", "Post-Show", PlaylistKind::postShow, false,
                     TransitionStyle::cut()),
        };
    }();
    return playlists;
}

// These positions follow the order of the list in builtIn(), which differs from the order of the
// ids; reordering that list means changing them too.
const MediaPlaylist& MediaPlaylist::preShow() { return builtIn()[0]; }
const MediaPlaylist& MediaPlaylist::holding() { return builtIn()[1]; }
const MediaPlaylist& MediaPlaylist::postShow() { return builtIn()[2]; }

nlohmann::json toJson(const MediaPlaylist& playlist) {
    nlohmann::json items = nlohmann::json::array();
    for (const auto& item : playlist.items) items.push_back(toJson(item));
    const bool holding = playlist.kind == PlaylistKind::holding;
    nlohmann::json json{
        {"id", playlist.id.toString()},
        {"name", playlist.name},
        {"kind", std::string(toString(holding ? PlaylistKind::custom : playlist.kind))},
        {"items", std::move(items)},
        {"loopAll", playlist.loopAll},
        {"autoAdvance", playlist.autoAdvance},
        {"transition", toJson(playlist.transition)},
        {"endAction", std::string(toString(playlist.endAction))},
    };
    if (holding) json["role"] = "holding";
    return json;
}

MediaPlaylist mediaPlaylistFromJson(const nlohmann::json& json) {
    using namespace MediaJson;
    Json::requireObject(json, "playlist");
    MediaPlaylist playlist;
    // Without a stored id the random default stays, so reading the same text twice gives two
    // playlists that do not compare equal.
    if (auto id = optionalUuid(json, "id")) playlist.id = *id;
    if (auto name = optionalString(json, "name")) playlist.name = *name;
    if (auto kind = optionalString(json, "kind")) playlist.kind = playlistKindFromString(*kind);
    // Runs after both kind and id are read, because it depends on both. An unrecognised kind has
    // become custom by now and can still turn into holding, while a stored "preShow" ignores the
    // role.
    if (playlist.kind == PlaylistKind::custom) {
        std::optional<std::string> role;
        // A role of the wrong type leaves the optional empty, which compares unequal to "holding",
        // so the id alone then decides.
        try {
            role = optionalString(json, "role");
        } catch (const JsonDecodeError&) {
        }
        if (role == "holding" || playlist.id == holdingPlaylistID) playlist.kind = PlaylistKind::holding;
    }
    if (const auto* items = present(json, "items")) {
        if (!items->is_array()) fail("items", "expected an array");
        // An error in one entry leaves this function and rejects the whole playlist; no entry is
        // skipped.
        for (const auto& item : *items) playlist.items.push_back(playlistItemFromJson(item));
    }
    playlist.loopAll = optionalBool(json, "loopAll").value_or(false);
    playlist.autoAdvance = optionalBool(json, "autoAdvance").value_or(true);
    // Only the playlist's own transition is forgiven. A malformed transition inside an entry has
    // already thrown while the items were read.
    try {
        if (const auto* transition = present(json, "transition"))
            playlist.transition = transitionStyleFromJson(*transition);
    } catch (const JsonDecodeError&) {
        playlist.transition = TransitionStyle::cut();
    }
    // The type is checked first because get<std::string>() on another type throws the JSON
    // library's own exception, not JsonDecodeError.
    if (const auto* endAction = present(json, "endAction"); endAction && endAction->is_string())
        playlist.endAction = playlistEndActionFromString(endAction->get<std::string>());
    return playlist;
}

}  // namespace velmorant

// Mixes in the same fields that operator== compares, so equal playlists hash alike, and entry
// order counts. A field added to the struct but not here would only cause more collisions.
size_t std::hash<velmorant::MediaPlaylist>::operator()(const velmorant::MediaPlaylist& p) const noexcept {
    using velmorant::hashCombine;
    size_t seed = std::hash<velmorant::Uuid>()(p.id);
    hashCombine(seed, std::hash<std::string>()(p.name));
    hashCombine(seed, size_t(p.kind));
    for (const auto& item : p.items) hashCombine(seed, std::hash<velmorant::PlaylistItem>()(item));
    hashCombine(seed, p.loopAll);
    hashCombine(seed, p.autoAdvance);
    hashCombine(seed, std::hash<velmorant::TransitionStyle>()(p.transition));
    hashCombine(seed, size_t(p.endAction));
    return seed;
}
