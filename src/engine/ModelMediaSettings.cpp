/*
 * Passes each read straight to the model at the moment of the call and keeps no copy, and turns
 * the model's typed change signals into callbacks without a value, so a listener reads the new
 * value through the matching getter.
 */
#include "engine/ModelMediaSettings.h"

#include "app/MediaModel.h"
#include "app/MediaState.h"
#include "settings/AppSettings.h"

namespace velmorant {

double ModelMediaSettings::defaultImageDuration() const { return model_.settings.defaultImageDuration(); }

Connection ModelMediaSettings::connectDefaultImageDuration(std::function<void()> changed) {
    return model_.settings.defaultImageDuration.connect([changed = std::move(changed)](const double&) { changed(); });
}

SoundBackground ModelMediaSettings::soundBackground() const { return model_.settings.soundBackground(); }

Connection ModelMediaSettings::connectSoundBackground(std::function<void()> changed) {
    return model_.settings.soundBackground.connect(
        [changed = std::move(changed)](const SoundBackground&) { changed(); });
}

// Searches the playlists in order, and returns null when none has the id. The result points into
// the list the loop walks, not at a copy, so it must not be kept across a change of the document.
const MediaPlaylist* ModelMediaSettings::documentPlaylist(const Uuid& id) const {
    for (const MediaPlaylist& playlist : model_.mediaModel.mediaDocument().playlists)
        if (playlist.id == id) return &playlist;
    return nullptr;
}

std::optional<MediaCue> ModelMediaSettings::previewCue() const { return model_.mediaState.mediaPreviewCue(); }

void ModelMediaSettings::setPreviewCue(std::optional<MediaCue> cue) {
    model_.mediaState.mediaPreviewCue.set(std::move(cue));
}

}  // namespace velmorant
