#pragma once
// What the media library answers views about its assets by file and by id, the holding media,
// the built-in playlists, the library's folders and which assets may go, read through the
// engines' library where the model's document does not carry it. Main thread only.
#include <filesystem>
#include <map>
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
    /// The first asset, in library order, whose file is `forFile` (after resolving links and
    /// `.`/`..`; names compare with case, as Linux file systems do).
    virtual std::optional<MediaAsset> asset(const std::filesystem::path& forFile) = 0;
    /// The library's assets by id (the first of an id that occurs twice), cached until the next
    /// library document.
    virtual const std::map<Uuid, MediaAsset>& assetsByID() = 0;
    /// There is something to show as holding media.
    virtual bool hasHoldingMedia() = 0;
    /// The media library's Holding and Pre-Show playlists, when there is a library.
    virtual std::optional<MediaPlaylist> holdingPlaylist() const = 0;
    /// What Program shows while the delay builds: Holding, else the loaded media, else Pre-Show.
    virtual std::optional<MediaPlaylist> holdingPlaylistForBuild() = 0;

protected:
    ~MediaQueries() = default;
};

}  // namespace velmorant
