#pragma once
// The media library as the views see it, and the operator's solo choices. Every new library
// document is announced (documents have no equality); with it the lookup cache is emptied and,
// when a saved switcher input plays media, the switcher's names are rebuilt from the settings.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/ModelProperty.h"
#include "base/Uuid.h"
#include "media/MediaAsset.h"
#include "media/MediaPlaylist.h"

namespace velmorant {

class AppSettings;

/// The library's assets as the views see them. Deliberately without equality: every
/// assignment of a document is a change.
struct MediaDocument {
    std::vector<MediaAsset> assets;
    std::vector<MediaPlaylist> playlists{};
};

class MediaModel {
public:
    /// `refreshSwitcherFromSettings` rebuilds the switcher's published inputs from the settings.
    MediaModel(const AppSettings& settings, std::function<void()> refreshSwitcherFromSettings);
    MediaModel(const MediaModel&) = delete;
    MediaModel& operator=(const MediaModel&) = delete;

    /// Assign with `forceSet`: every assignment notifies.
    ModelProperty<MediaDocument> mediaDocument;
    ModelProperty<std::set<Uuid>> soloInputs;
    ModelProperty<bool> soloPreview{false};

    /// The library's assets by id, built on first use after each new document.
    const std::map<Uuid, MediaAsset>& assetsByID();
    /// Whether the lookup cache is built (it is emptied by every new document).
    bool hasAssetCache() const { return assetsByIDCache_.has_value(); }

    /// The persistent-id prefix of a switcher input that plays a media asset.
    static constexpr std::string_view mediaInputPrefix = "media:";

private:
    const AppSettings& settings_;
    std::function<void()> refreshSwitcherFromSettings_;
    std::optional<std::map<Uuid, MediaAsset>> assetsByIDCache_;
    Connection documentChanged_;
};

}  // namespace velmorant
