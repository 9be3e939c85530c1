#include "engine/ModelMediaSettings.h"

#include "app/AppState.h"
#include "settings/AppSettings.h"

namespace velmorant {

double ModelMediaSettings::defaultImageDuration() const { return state_.settings().defaultImageDuration(); }

Connection ModelMediaSettings::connectDefaultImageDuration(std::function<void()> changed) {
    return state_.settings().defaultImageDuration.connect([changed = std::move(changed)](const double&) { changed(); });
}

const MediaPlaylist* ModelMediaSettings::documentPlaylist(const Uuid& id) const {
    for (const MediaPlaylist& playlist : state_.mediaModel.mediaDocument().playlists)
        if (playlist.id == id) return &playlist;
    return nullptr;
}

std::optional<MediaCue> ModelMediaSettings::previewCue() const { return state_.mediaPreviewCue(); }

void ModelMediaSettings::setPreviewCue(std::optional<MediaCue> cue) { state_.mediaPreviewCue.set(std::move(cue)); }

}  // namespace velmorant
