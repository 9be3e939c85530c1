#include "engine/LibraryMediaInputSources.h"

#include "media/MediaInputDevice.h"
#include "media/MediaLibrary.h"

namespace velmorant {

std::map<Uuid, MediaAsset> LibraryMediaInputSources::assetsByID() const {
    const auto library = library_.lock();
    return library ? library->assetsByID() : std::map<Uuid, MediaAsset>{};
}

std::optional<MediaPlaylist> LibraryMediaInputSources::playlist(const Uuid& id) const {
    const auto library = library_.lock();
    return library ? library->playlist(id) : std::nullopt;
}

std::shared_ptr<MediaInputDevice> LibraryMediaInputSources::makeDevice(const Uuid& sourceID, std::string name,
                                                                       MediaPlaylist playlist) {
    return MediaInputDevice::create(sourceID, std::move(name), std::move(playlist),
                                    [library = library_] {
                                        const auto held = library.lock();
                                        return held ? held->assetsByID() : std::map<Uuid, MediaAsset>{};
                                    });
}

}  // namespace velmorant
