#pragma once
// What the overlay slots read of the operator's settings and of the media library, and how they
// hear that either changed. Implemented over the model by its owner; main thread.
#include <functional>
#include <map>
#include <vector>

#include "base/Connection.h"
#include "base/Uuid.h"
#include "program/OverlaySetting.h"

namespace velmorant {

struct MediaAsset;

class OverlaySettings {
public:
    virtual ~OverlaySettings() = default;

    /// The slots as stored (not normalised); valid until they change.
    virtual const std::vector<OverlaySetting>& overlays() const = 0;
    /// How long a slot that fades takes to turn on or off, in seconds.
    virtual double overlayFadeSeconds() const = 0;
    /// `changed` hears every change of the stored slots until the connection ends.
    [[nodiscard]] virtual Connection connectOverlays(std::function<void()> changed) = 0;

    /// The library's assets by id; valid until the library changes.
    virtual const std::map<Uuid, MediaAsset>& assetsByID() = 0;
    /// `changed` hears every change of the library's document until the connection ends.
    [[nodiscard]] virtual Connection connectLibrary(std::function<void()> changed) = 0;
};

}  // namespace velmorant
