#pragma once
// The media service's settings over the model: the stored still duration and sound background,
// whose changes it hears, the operator's media document and the preview cue. Main thread.
#include "app/EngineModelLink.h"
#include "mediaservice/MediaSettings.h"

namespace velmorant {

class ModelMediaSettings final : public MediaSettings {
public:
    /// The model behind `model` outlives this.
    explicit ModelMediaSettings(const EngineModelLink& model) : model_(model) {}

    double defaultImageDuration() const override;
    Connection connectDefaultImageDuration(std::function<void()> changed) override;
    SoundBackground soundBackground() const override;
    Connection connectSoundBackground(std::function<void()> changed) override;
    const MediaPlaylist* documentPlaylist(const Uuid& id) const override;
    std::optional<MediaCue> previewCue() const override;
    void setPreviewCue(std::optional<MediaCue> cue) override;

private:
    EngineModelLink model_;
};

}  // namespace velmorant
