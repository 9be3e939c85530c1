// Lookups, edits and availability checks of the media library.
#include <algorithm>
#include <unordered_map>

#include "diagnostics/AppLog.h"
#include "media/MediaLibrary.h"

namespace velmorant {
namespace {

// Works on a const list under `lock_` and on a mutable one inside a mutation callback. The
// iterator points into the document, so it must not outlive that lock or callback. An unknown id
// gives `end()`, which callers test before dereferencing.
template <class List>
auto firstWithID(List& list, const Uuid& id) {
    return std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.id == id; });
}

}  // namespace

// Hands out a copy taken under the lock, so later edits do not show in it and the caller needs no
// lock to read it.
std::optional<MediaPlaylist> MediaLibrary::playlist(const Uuid& id) const {
    std::lock_guard guard(lock_);
    auto it = firstWithID(doc_.playlists, id);
    if (it == doc_.playlists.end()) return std::nullopt;
    return *it;
}

// The first playlist in document order wins. For `custom`, of which there may be several, that is
// just the earliest one.
std::optional<MediaPlaylist> MediaLibrary::playlist(PlaylistKind kind) const {
    std::lock_guard guard(lock_);
    auto it = std::find_if(doc_.playlists.begin(), doc_.playlists.end(), [&](const auto& p) { return p.kind == kind; });
    if (it == doc_.playlists.end()) return std::nullopt;
    return *it;
}

// An unknown id is appended here, unlike the asset overload below, which drops it.
void MediaLibrary::update(const MediaPlaylist& playlist) {
    mutate([&](Document& document) {
        auto it = firstWithID(document.playlists, playlist.id);
        if (it == document.playlists.end()) document.playlists.push_back(playlist);
        else *it = playlist;
    });
}

// An asset that is no longer stored is ignored rather than added, so an update arriving after
// `remove` does not bring it back.
void MediaLibrary::update(const MediaAsset& asset) {
    mutate([&](Document& document) {
        if (auto it = firstWithID(document.assets, asset.id); it != document.assets.end()) *it = asset;
    });
}

void MediaLibrary::setFavorite(const Uuid& assetID, bool favorite) {
    mutate([&](Document& document) {
        if (auto it = firstWithID(document.assets, assetID); it != document.assets.end()) it->isFavorite = favorite;
    });
}

void MediaLibrary::markUsed(const Uuid& assetID) {
    mutate([&](Document& document) {
        if (auto it = firstWithID(document.assets, assetID); it != document.assets.end())
            it->lastUsed = WholeSecondDate(std::chrono::system_clock::now());
    });
}

// An empty `to` takes the assets out of their folder. A folder id that does not exist leaves all
// of them where they are, so no asset ends up pointing at an unknown folder.
void MediaLibrary::move(const std::set<Uuid>& assetIDs, const std::optional<Uuid>& to) {
    mutate([&](Document& document) {
        if (to && firstWithID(document.folders, *to) == document.folders.end()) return;
        for (auto& asset : document.assets)
            if (assetIDs.count(asset.id)) asset.folderID = to;
    });
}

// The folder is built before the mutation, so the caller gets the same id and cleaned name that
// were stored, without a second lookup.
MediaFolder MediaLibrary::addFolder(const std::string& name) {
    MediaFolder folder{Uuid::random(), cleanName(name, "Folder"), false};
    mutate([&](Document& document) { document.folders.push_back(folder); });
    return folder;
}

void MediaLibrary::renameFolder(const Uuid& id, const std::string& to) {
    const auto name = cleanName(to, "");
    // The fallback is empty here, so a name that cleans to nothing keeps the folder's present name
    // instead of replacing it with a default.
    if (name.empty()) return;
    mutateIfChanged([&](Document& document) {
        auto it = firstWithID(document.folders, id);
        if (it == document.folders.end() || it->name == name) return false;
        it->name = name;
        return true;
    });
}

// Built-in folders and unknown ids are left alone. The folder's assets stay in the library without
// a folder; both steps share one mutation, so no committed document has an asset naming the
// removed folder.
void MediaLibrary::removeFolder(const Uuid& id) {
    mutate([&](Document& document) {
        auto it = firstWithID(document.folders, id);
        // The test has to come before the erase, which invalidates `it`.
        if (it == document.folders.end() || it->isBuiltIn) return;
        std::erase_if(document.folders, [&](const auto& folder) { return folder.id == id; });
        for (auto& asset : document.assets)
            if (asset.folderID == id) asset.folderID.reset();
    });
}

MediaPlaylist MediaLibrary::addPlaylist(const std::string& named) {
    MediaPlaylist playlist;
    playlist.id = Uuid::random();
    playlist.name = cleanName(named, "Playlist");
    // `removePlaylist` deletes only this kind, so a playlist made here can be removed again.
    playlist.kind = PlaylistKind::custom;
    playlist.loopAll = false;
    playlist.autoAdvance = true;
    playlist.transition = TransitionStyle::cut();
    playlist.endAction = PlaylistEndAction::holdLastFrame;
    mutate([&](Document& document) { document.playlists.push_back(playlist); });
    return playlist;
}

// The kind is part of the match: the id of a built-in playlist removes nothing.
void MediaLibrary::removePlaylist(const Uuid& id) {
    mutate([&](Document& document) {
        std::erase_if(document.playlists,
                      [&](const auto& playlist) { return playlist.id == id && playlist.kind == PlaylistKind::custom; });
    });
}

// Gives the stored result, or nothing both when the id is unknown and when `change` left the
// playlist equal to what it was. `change` runs inside the mutation, under the library's lock, so
// it must not call back into the library.
std::optional<MediaPlaylist> MediaLibrary::modifyPlaylist(const Uuid& id,
                                                          const std::function<void(MediaPlaylist&)>& change) {
    std::optional<MediaPlaylist> changed;
    mutateIfChanged([&](Document& document) {
        auto it = firstWithID(document.playlists, id);
        if (it == document.playlists.end()) return false;
        // Editing a copy allows the comparison below, and if `change` throws, the stored playlist
        // is still untouched.
        MediaPlaylist copy = *it;
        change(copy);
        if (copy == *it) return false;
        *it = copy;
        changed = std::move(copy);
        return true;
    });
    return changed;
}

// Playlist items go in the same mutation as their assets, so no saved document has items left over
// for the removed ids. Only library entries are dropped; this code does not touch the media files.
void MediaLibrary::remove(const std::set<Uuid>& assetIDs) {
    mutate([&](Document& document) {
        std::erase_if(document.assets, [&](const auto& asset) { return assetIDs.count(asset.id) > 0; });
        for (auto& playlist : document.playlists)
            std::erase_if(playlist.items, [&](const auto& item) { return assetIDs.count(item.assetID) > 0; });
    });
}

// Looks at the file now and stores what it finds. If a file moved from /a/x.mov to /b/x.mov and
// its bookmark still leads there, the stored URL becomes /b/x.mov and the result is true. An
// unknown id gives false.
bool MediaLibrary::checkAvailable(const Uuid& assetID) {
    std::optional<MediaAsset> asset;
    {
        std::lock_guard guard(lock_);
        if (auto it = firstWithID(doc_.assets, assetID); it != doc_.assets.end()) asset = *it;
    }
    if (!asset) return false;
    // Runs on a copy with the lock released, as file access can be slow and `mutate` needs the
    // lock for itself.
    const auto where = locate(*asset);
    if (where.url != asset->url || where.missing != asset->missing) {
        mutate([&](Document& document) {
            // Looked up again because the asset may have been removed while the file was being
            // located.
            if (auto it = firstWithID(document.assets, assetID); it != document.assets.end()) {
                it->url = where.url;
                it->missing = where.missing;
            }
        });
    }
    return !where.missing;
}

void MediaLibrary::refreshMissing(std::function<void(std::vector<Uuid>)> completion) {
    checkQueue_.async([this, completion = std::move(completion)] {
        std::vector<MediaAsset> assets;
        {
            std::lock_guard guard(lock_);
            assets = doc_.assets;
        }
        // Holds only the assets whose URL or missing flag differs from the stored one; when it
        // stays empty, the document is not touched at all.
        std::unordered_map<Uuid, Location> found;
        for (const auto& asset : assets) {
            auto where = locate(asset);
            if (where.url != asset.url || where.missing != asset.missing) found.emplace(asset.id, std::move(where));
        }
        std::vector<Uuid> changedIDs;
        if (!found.empty()) {
            mutateIfChanged([&](Document& document) {
                for (auto& asset : document.assets) {
                    auto it = found.find(asset.id);
                    if (it == found.end()) continue;
                    asset.url = it->second.url;
                    asset.missing = it->second.missing;
                    // Counts only assets still in the document, so the list can be shorter than
                    // `found`. If all of them were removed meanwhile, the callback reports no
                    // change.
                    changedIDs.push_back(asset.id);
                }
                return !changedIDs.empty();
            });
        }
        if (!changedIDs.empty())
            AppLog::shared().notice(LogCategory::storage, [&] {
                return "Media: " + std::to_string(changedIDs.size()) + " item(s) changed availability";
            });
        // Queued after the mutation because the restore skips assets marked missing: one that has
        // just come back gets its thumbnail in this pass. It is queued even when no availability
        // changed, and `completion` does not wait for it.
        thumbnailQueue_.async([this] { restoreThumbnails(); });
        if (completion) main_.post([completion, changedIDs] { completion(changedIDs); });
    });
}

}  // namespace velmorant
