#pragma once
// Where the switcher's media inputs come from. A media input is a switcher input whose device id
// has the persistent id "media:" followed by a source id, which names one asset of the media
// library or one of its playlists. The switcher service asks this interface for the library's assets
// and playlists and for a new device that plays a playlist; it keeps the devices itself.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/Uuid.h"
#include "capture/CaptureDeviceID.h"
#include "media/MediaAsset.h"
#include "media/MediaPlaylist.h"
#include "program/MediaInputSource.h"

namespace velmorant {

class MediaInputDevice;

class MediaInputSources {
public:
    virtual ~MediaInputSources() = default;
    /// The library's assets by id, as they are now.
    virtual std::map<Uuid, MediaAsset> assetsByID() const = 0;
    /// The library playlist with that id.
    virtual std::optional<MediaPlaylist> playlist(const Uuid& id) const = 0;
    /// A new device for the source, named `name`, playing `playlist`; it reads the library's
    /// assets on demand.
    virtual std::shared_ptr<MediaInputDevice> makeDevice(const Uuid& sourceID, std::string name,
                                                         MediaPlaylist playlist) = 0;
};

/// A single image asset plays as a one-item playlist for this long.
inline constexpr double mediaImageSeconds = 86400;

/// One asset alone, played once to its end, where its last picture holds (images for
/// `mediaImageSeconds`).
MediaPlaylist singleAssetPlaylist(const MediaAsset& asset);

/// What a media source plays: for an asset that is not missing, a one-item playlist of it
/// (images for a day); for a library playlist, its entries whose asset exists and is not
/// missing. None when that leaves nothing to play. Stored `loops`, when set, replaces the
/// playlist's `loopAll`.
std::optional<MediaPlaylist> mediaSourcePlaylist(const Uuid& sourceID, const MediaInputSources& sources,
                                                 const MediaInputOptions& options);

/// Whether a media source loops: stored `loops` when set, else the library playlist's
/// `loopAll`, else (a single asset) false.
bool mediaSourceLoops(const Uuid& sourceID, const MediaInputSources& sources, const MediaInputOptions& options);

}  // namespace velmorant
