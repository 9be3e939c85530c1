#pragma once
// What each translucent surface paints in each form: the floating panel's look follows the
// window's background and appearance, the HUD's is dark and may carry a tint. This platform has
// no glass: the glass and the material form share one translucent rendering (a fill over a
// dimmed layer), each with its own opacities.
#include <optional>

#include <QColor>

#include "ui/kit/model/SurfaceForm.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

/// What a surface paints, from the back: the shadow (material only), the translucent layer,
/// the fill, then the stroke inside the shape.
struct SurfaceLook {
    /// The platform's material or glass, under the fill; invalid when there is none.
    QColor layer;
    QColor fill;
    /// Inside the shape; none when the width is 0.
    QColor stroke;
    double strokeWidth = 0;
    /// Black at this opacity, 10 points of blur, 3 points down; none at 0.
    double shadowOpacity = 0;
    bool operator==(const SurfaceLook&) const = default;
};

/// The look of a panel floating over the window's content (`FloatingSurface`).
struct FloatingSurfaceRules {
    /// The look of each form over a window whose background is `window`, in `scheme`.
    static SurfaceLook look(SurfaceForm form, QColor window, ColorScheme scheme);
};

/// The look of a chip or bar laid over video pictures (`HUDSurface`).
struct HUDSurfaceRules {
    static SurfaceLook look(SurfaceForm form, std::optional<QColor> tint);
};

}  // namespace velmorant
