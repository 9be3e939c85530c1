/*
 * Hands out the overlay slots and the library's assets by reference, so a holder sees the model's
 * own containers and must read them again after a change callback.
 */
#include "engine/ModelOverlaySettings.h"

#include "app/MediaModel.h"
#include "settings/AppSettings.h"

namespace velmorant {

const std::vector<OverlaySetting>& ModelOverlaySettings::overlays() const { return model_.settings.overlays(); }

double ModelOverlaySettings::overlayFadeSeconds() const { return model_.settings.overlayFadeSeconds(); }

// Listens to the slot list alone. A change of the fade by itself makes no call here; the next
// overlayFadeSeconds returns it.
Connection ModelOverlaySettings::connectOverlays(std::function<void()> changed) {
    return model_.settings.overlays.connect(
        [changed = std::move(changed)](const std::vector<OverlaySetting>&) { changed(); });
}

const std::map<Uuid, MediaAsset>& ModelOverlaySettings::assetsByID() { return model_.mediaModel.assetsByID(); }

Connection ModelOverlaySettings::connectLibrary(std::function<void()> changed) {
    return model_.mediaModel.mediaDocument.connect([changed = std::move(changed)](const MediaDocument&) { changed(); });
}

}  // namespace velmorant
