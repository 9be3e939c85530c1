#pragma once
// What the media service reads of the operator's settings and media document, and the preview
// cue it keeps in step with the previewed item. Implemented over the model by its owner; main
// thread.
#include <functional>
#include <optional>

#include "base/Connection.h"
#include "base/Uuid.h"
#include "media/MediaCue.h"
#include "media/MediaPlaylist.h"
#include "media/SoundBackground.h"

namespace velmorant {

class MediaSettings {
public:
    virtual ~MediaSettings() = default;

    /// How long a still plays when nothing else says, in seconds, as the operator set it.
    virtual double defaultImageDuration() const = 0;
    /// `changed` hears every change of that setting until the connection ends.
    [[nodiscard]] virtual Connection connectDefaultImageDuration(std::function<void()> changed) = 0;

    /// What a sound-only item shows on Program and in Preview, as the operator set it.
    virtual SoundBackground soundBackground() const = 0;
    /// `changed` hears every change of that setting until the connection ends.
    [[nodiscard]] virtual Connection connectSoundBackground(std::function<void()> changed) = 0;

    /// The playlist with that id in the operator's media document; null when it holds none.
    /// Valid until the document changes.
    virtual const MediaPlaylist* documentPlaylist(const Uuid& id) const = 0;

    /// The media item cued in Preview, which the service moves or clears when its playlist is
    /// edited or the preview is cleared.
    virtual std::optional<MediaCue> previewCue() const = 0;
    virtual void setPreviewCue(std::optional<MediaCue> cue) = 0;
};

}  // namespace velmorant
