#pragma once
// What the media library answers views about the holding media, the built-in playlists, the
// library's folders and which assets may go, read through the engines' library where the model's
// document does not carry it. Main thread only.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Uuid.h"

namespace velmorant {

struct MediaAsset;
struct MediaFolder;
struct MediaPlaylist;

class MediaQueries {
public:
    /// The asset of the Holding playlist's first item (availability not tested).
    virtual std::optional<MediaAsset> holdingFirstAsset() = 0;
    /// The library's folders; none without the engines.
    virtual std::vector<MediaFolder> mediaFolders() const = 0;
    /// The library's Pre-Show and Post-Show playlists, when there is a library.
    virtual std::optional<MediaPlaylist> preShowPlaylist() const = 0;
    virtual std::optional<MediaPlaylist> postShowPlaylist() const = 0;
    /// Why these assets may not be removed (on Program, cued in Preview); none when they may.
    virtual std::optional<std::string> removalBlockReason(const std::set<Uuid>& assetIDs) = 0;

protected:
    ~MediaQueries() = default;
};

}  // namespace velmorant
