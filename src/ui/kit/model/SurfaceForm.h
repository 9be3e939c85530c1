#pragma once
// The three forms of the interface's translucent surfaces, chosen from the platform and the
// operator's accessibility settings. This platform has no glass.
#include "ui/kit/model/AccessibilitySettings.h"

namespace velmorant {

enum class SurfaceForm { opaque, glass, material };

/// Opaque while reduce transparency or increased contrast is on; glass on a platform that has
/// it unless the older look is forced; material otherwise.
SurfaceForm surfaceForm(const AccessibilitySettings::Values& values, bool platformHasGlass,
                        bool forceOlderLook);
/// This platform's choice: no glass.
SurfaceForm currentSurfaceForm(const AccessibilitySettings::Values& values);

}  // namespace velmorant
