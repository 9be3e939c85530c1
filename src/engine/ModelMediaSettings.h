#pragma once
// The media service's settings over the model: the stored still duration, whose changes it
// hears, the operator's media document and the preview cue. Main thread.
#include "mediaservice/MediaSettings.h"

namespace velmorant {

class AppState;

class ModelMediaSettings final : public MediaSettings {
public:
    /// `state` outlives this.
    explicit ModelMediaSettings(AppState& state) : state_(state) {}

    double defaultImageDuration() const override;
    Connection connectDefaultImageDuration(std::function<void()> changed) override;
    const MediaPlaylist* documentPlaylist(const Uuid& id) const override;
    std::optional<MediaCue> previewCue() const override;
    void setPreviewCue(std::optional<MediaCue> cue) override;

private:
    AppState& state_;
};

}  // namespace velmorant
