#pragma once
// The switcher's media inputs as the media library holds them: its assets and playlists, and
// devices that play through their own media player.
#include <memory>

#include "switcherservice/MediaInputSources.h"

namespace velmorant {

class MediaLibrary;

class LibraryMediaInputSources final : public MediaInputSources {
public:
    /// Holds the library weakly: once it is gone there is nothing to play.
    explicit LibraryMediaInputSources(std::weak_ptr<MediaLibrary> library) : library_(std::move(library)) {}

    std::map<Uuid, MediaAsset> assetsByID() const override;
    std::optional<MediaPlaylist> playlist(const Uuid& id) const override;
    std::shared_ptr<MediaInputDevice> makeDevice(const Uuid& sourceID, std::string name,
                                                 MediaPlaylist playlist) override;

private:
    std::weak_ptr<MediaLibrary> library_;
};

}  // namespace velmorant
