#pragma once
// The overlay slots' settings over the model: the stored slots and their fade, whose changes
// they hear, and the library's assets as the model holds them, which change with its media
// document. Main thread.
#include "overlayservice/OverlaySettings.h"

namespace velmorant {

class AppState;

class ModelOverlaySettings final : public OverlaySettings {
public:
    /// `state` outlives this.
    explicit ModelOverlaySettings(AppState& state) : state_(state) {}

    const std::vector<OverlaySetting>& overlays() const override;
    double overlayFadeSeconds() const override;
    Connection connectOverlays(std::function<void()> changed) override;
    const std::map<Uuid, MediaAsset>& assetsByID() override;
    Connection connectLibrary(std::function<void()> changed) override;

private:
    AppState& state_;
};

}  // namespace velmorant
