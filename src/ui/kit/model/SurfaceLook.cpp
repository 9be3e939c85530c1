/*
 * Chooses the colours, stroke and shadow for floating panels and HUD chips from the surface form.
 * Both rule sets only return values and paint nothing; an invalid colour or a zero width marks a
 * part that is absent.
 */
#include "ui/kit/model/SurfaceLook.h"

namespace velmorant {

namespace {

QColor withOpacity(QColor colour, double opacity) {
    colour.setAlphaF(float(opacity));
    return colour;
}

/// The separator line of an appearance.
QColor separator(ColorScheme scheme) {
    // An alpha of 26 out of 255 is about 10 % opacity.
    return scheme == ColorScheme::dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 26);
}

/// The platform's regular material (or glass) over a window of `window`'s colour.
QColor regularMaterial(QColor window) { return withOpacity(window, 0.8); }
/// The ultra-thin dark material under a HUD's fill.
QColor ultraThinMaterial() { return QColor(40, 40, 44, 90); }

}  // namespace

SurfaceLook FloatingSurfaceRules::look(SurfaceForm form, QColor window, ColorScheme scheme) {
    // Drops any transparency the window colour brings, so the opaque form really hides what lies
    // behind it.
    window.setAlphaF(1);
    switch (form) {
        case SurfaceForm::opaque: return {QColor(), window, separator(scheme), 1, 0};
        case SurfaceForm::glass: return {QColor(), regularMaterial(window), QColor(), 0, 0};
        case SurfaceForm::material: return {QColor(), regularMaterial(window), separator(scheme), 0.5, 0.18};
    }
    return {};
}

SurfaceLook HUDSurfaceRules::look(SurfaceForm form, std::optional<QColor> tint) {
    // Sets the alpha outright, so a tint's own transparency is ignored; without a tint, black
    // takes the second opacity.
    auto over = [&](double withTint, double withoutTint) {
        return tint ? withOpacity(*tint, withTint) : withOpacity(Qt::black, withoutTint);
    };
    switch (form) {
        case SurfaceForm::opaque: return {QColor(), over(0.75, 0.75), QColor(), 0, 0};
        case SurfaceForm::glass: return {ultraThinMaterial(), over(0.6, 0.35), QColor(), 0, 0};
        case SurfaceForm::material: return {ultraThinMaterial(), over(0.55, 0.25), QColor(), 0, 0};
    }
    return {};
}

}  // namespace velmorant
