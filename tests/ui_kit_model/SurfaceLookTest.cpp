// Which form a translucent surface takes and what each form paints, without widgets.
#include <gtest/gtest.h>

#include <optional>

#include <QColor>
#include <QImage>
#include <QPainter>

#include "ui/kit/model/AccessibilitySettings.h"
#include "ui/kit/model/SurfaceForm.h"
#include "ui/kit/model/SurfaceLook.h"
#include "ui/kit/model/SurfacePainting.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {
namespace {

// The accessibility settings come first: either one gives the opaque form, even with the older
// look forced. After that, glass needs a platform that has it and no forced older look; what
// remains is material.
TEST(SurfaceForm, OpaqueWheneverTransparencyIsReducedOrContrastIncreased) {
    struct Case {
        bool reduceTransparency, increaseContrast, platformHasGlass, forceOlderLook;
        SurfaceForm expected;
    };
    const Case cases[] = {
        {false, false, true, false, SurfaceForm::glass},   {false, true, true, false, SurfaceForm::opaque},
        {true, false, true, false, SurfaceForm::opaque},   {false, false, true, true, SurfaceForm::material},
        {false, false, false, false, SurfaceForm::material}, {true, true, false, true, SurfaceForm::opaque},
    };
    for (const Case& c : cases) {
        AccessibilitySettings::Values values;
        values.reduceTransparency = c.reduceTransparency;
        values.increaseContrast = c.increaseContrast;
        EXPECT_EQ(surfaceForm(values, c.platformHasGlass, c.forceOlderLook), c.expected)
            << c.reduceTransparency << c.increaseContrast << c.platformHasGlass << c.forceOlderLook;
    }
    // This platform has no glass.
    EXPECT_EQ(currentSurfaceForm({}), SurfaceForm::material);
}

// Opacity rises when a tint is present in the glass and material forms, while the opaque form
// keeps 0.75 either way.
TEST(HUDSurface, OpacityOfEachFormWithAndWithoutTint) {
    const QColor tint("#00646E");
    struct Case {
        SurfaceForm form;
        bool tinted;
        double opacity;
        bool layered;
    };
    const Case cases[] = {
        {SurfaceForm::opaque, true, 0.75, false},  {SurfaceForm::opaque, false, 0.75, false},
        {SurfaceForm::glass, true, 0.6, true},     {SurfaceForm::glass, false, 0.35, true},
        {SurfaceForm::material, true, 0.55, true}, {SurfaceForm::material, false, 0.25, true},
    };
    for (const Case& c : cases) {
        // Without a tint the fill is black, so the same opacity check serves both kinds of row.
        const SurfaceLook look = HUDSurfaceRules::look(c.form, c.tinted ? std::optional(tint) : std::nullopt);
        EXPECT_EQ(look.fill.rgb(), (c.tinted ? tint : QColor(Qt::black)).rgb()) << int(c.form) << c.tinted;
        // The tolerance of 0.005 covers rounding to an 8-bit alpha, whose step is about 0.004.
        EXPECT_NEAR(look.fill.alphaF(), c.opacity, 0.005) << int(c.form) << c.tinted;
        // A valid layer colour marks the translucent forms; the opaque form has none, so its fill
        // stands alone.
        EXPECT_EQ(look.layer.isValid(), c.layered);
        EXPECT_EQ(look.strokeWidth, 0);
        EXPECT_EQ(look.shadowOpacity, 0);
    }
}

// The forms separate themselves from the content in different ways: opaque by a full stroke,
// material by a half-width stroke with a shadow, and glass by neither.
TEST(FloatingSurface, OpaqueStrokedMaterialShadowedGlassPlain) {
    const QColor window("#ECECEC");
    const SurfaceLook opaque = FloatingSurfaceRules::look(SurfaceForm::opaque, window, ColorScheme::light);
    // The window colour is taken over unchanged, alpha included, so nothing behind the surface
    // shows through.
    EXPECT_EQ(opaque.fill, window);
    EXPECT_EQ(opaque.strokeWidth, 1);
    EXPECT_EQ(opaque.shadowOpacity, 0);
    const SurfaceLook material = FloatingSurfaceRules::look(SurfaceForm::material, window, ColorScheme::light);
    EXPECT_LT(material.fill.alphaF(), 1);
    EXPECT_EQ(material.strokeWidth, 0.5);
    EXPECT_DOUBLE_EQ(material.shadowOpacity, 0.18);
    const SurfaceLook glass = FloatingSurfaceRules::look(SurfaceForm::glass, window, ColorScheme::light);
    EXPECT_EQ(glass.strokeWidth, 0);
    EXPECT_EQ(glass.shadowOpacity, 0);
}

}  // namespace
}  // namespace velmorant

namespace velmorant {
namespace {

TEST(SurfacePainting, ARoundedRectangleTakesTheRadiusItsMakerGives) {
    // A point 3 points in along the top edge and 1 down: inside corners of 4, outside those of 12.
    SurfaceLook look;
    // An opaque white fill makes the alpha of a pixel tell directly whether the shape covers it.
    look.fill = Qt::white;
    const auto alphaNearCorner = [&](double radius) {
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has uninitialised pixels. Without this fill the alpha outside the shape
        // could be anything, and the check for 0 would mean nothing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintSurface(painter, QRectF(0, 0, 40, 40), SurfaceShape::roundedRectangle, look, radius);
        painter.end();
        // The centre of this pixel is (3.5, 1.5). With radius 4 it lies about 2.5 from the arc's
        // centre (4, 4), so it is inside. With radius 12 it lies about 13.5 from (12, 12), so it
        // is outside by more than a pixel and antialiasing doesn't touch it.
        return qAlpha(image.pixel(3, 1));
    };
    EXPECT_EQ(alphaNearCorner(4), 255);
    EXPECT_EQ(alphaNearCorner(12), 0);
    EXPECT_EQ(defaultSurfaceRadius, 8);
}

}  // namespace
}  // namespace velmorant
