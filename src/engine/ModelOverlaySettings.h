#pragma once
// The overlay slots' settings over the model: the stored slots and their fade, whose changes
// they hear, and the library's assets as the model holds them, which change with its media
// document. Main thread.
#include "app/EngineModelLink.h"
#include "overlayservice/OverlaySettings.h"

namespace velmorant {

class ModelOverlaySettings final : public OverlaySettings {
public:
    /// The model behind `model` outlives this.
    explicit ModelOverlaySettings(const EngineModelLink& model) : model_(model) {}

    const std::vector<OverlaySetting>& overlays() const override;
    double overlayFadeSeconds() const override;
    Connection connectOverlays(std::function<void()> changed) override;
    const std::map<Uuid, MediaAsset>& assetsByID() override;
    Connection connectLibrary(std::function<void()> changed) override;

private:
    EngineModelLink model_;
};

}  // namespace velmorant
