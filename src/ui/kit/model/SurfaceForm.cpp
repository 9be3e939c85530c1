#include "ui/kit/model/SurfaceForm.h"

namespace velmorant {

SurfaceForm surfaceForm(const AccessibilitySettings::Values& values, bool platformHasGlass, bool forceOlderLook) {
    if (values.reduceTransparency || values.increaseContrast) return SurfaceForm::opaque;
    if (platformHasGlass && !forceOlderLook) return SurfaceForm::glass;
    return SurfaceForm::material;
}

SurfaceForm currentSurfaceForm(const AccessibilitySettings::Values& values) {
    // Without glass the older-look flag chooses nothing, so it is not read.
    return surfaceForm(values, false, false);
}

}  // namespace velmorant
