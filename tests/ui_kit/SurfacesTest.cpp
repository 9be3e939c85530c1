#include <gtest/gtest.h>

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "ViewTestSupport.h"
#include "app/WindowRegistry.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/TranslucentSurface.h"

namespace velmorant {
namespace {

QColor black(double opacity) {
    QColor colour(Qt::black);
    colour.setAlphaF(float(opacity));
    return colour;
}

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
        const SurfaceLook look = HUDSurface::look(c.form, c.tinted ? std::optional(tint) : std::nullopt);
        EXPECT_EQ(look.fill.rgb(), (c.tinted ? tint : QColor(Qt::black)).rgb()) << int(c.form) << c.tinted;
        EXPECT_NEAR(look.fill.alphaF(), c.opacity, 0.005) << int(c.form) << c.tinted;
        EXPECT_EQ(look.layer.isValid(), c.layered);
        EXPECT_EQ(look.strokeWidth, 0);
        EXPECT_EQ(look.shadowOpacity, 0);
    }
}

TEST(FloatingSurface, OpaqueStrokedMaterialShadowedGlassPlain) {
    const QColor window("#ECECEC");
    const SurfaceLook opaque = FloatingSurface::look(SurfaceForm::opaque, window, ColorScheme::light);
    EXPECT_EQ(opaque.fill, window);
    EXPECT_EQ(opaque.strokeWidth, 1);
    EXPECT_EQ(opaque.shadowOpacity, 0);
    const SurfaceLook material = FloatingSurface::look(SurfaceForm::material, window, ColorScheme::light);
    EXPECT_LT(material.fill.alphaF(), 1);
    EXPECT_EQ(material.strokeWidth, 0.5);
    EXPECT_DOUBLE_EQ(material.shadowOpacity, 0.18);
    const SurfaceLook glass = FloatingSurface::look(SurfaceForm::glass, window, ColorScheme::light);
    EXPECT_EQ(glass.strokeWidth, 0);
    EXPECT_EQ(glass.shadowOpacity, 0);
}

TEST(HUDSurface, FollowsTheAccessibilitySettingsAsTheyChange) {
    test::ScopedAccessibility accessibility;
    QLabel* text = new QLabel("REPLAY");
    std::unique_ptr<HUDSurface> chip(hudChip(text, true));
    EXPECT_EQ(chip->form(), SurfaceForm::material);
    EXPECT_EQ(chip->currentLook().fill, black(0.25));
    accessibility.set({.increaseContrast = true});
    EXPECT_EQ(chip->form(), SurfaceForm::opaque);
    EXPECT_EQ(chip->currentLook().fill, black(0.75));
}

TEST(HudChip, PadsItsContentByTheCompactOrRegularMargins) {
    for (bool compact : {true, false}) {
        QLabel* text = new QLabel("1×");
        const QSize content = text->sizeHint();
        std::unique_ptr<HUDSurface> chip(hudChip(text, compact));
        const QSize expected = content + (compact ? QSize(12, 4) : QSize(16, 8));
        EXPECT_EQ(chip->sizeHint(), expected) << compact;
        chip->resize(chip->sizeHint());
        chip->show();
        EXPECT_EQ(text->size(), content) << "the content keeps its own size";
    }
}

TEST(RoleInk, KeepsTheLabelsOwnChildrenAndOnlyTheLastInk) {
    // A selectable label owns its text control; applying an ink (twice) must leave it alone.
    for (bool shown : {false, true}) {
        auto window = std::make_unique<QWidget>();
        auto* label = new QLabel("Updates are unavailable", window.get());
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto* own = new QObject(label);
        RoleInk{Theme::Role::caution}.apply(label);
        RoleInk{Theme::Role::onAir}.apply(label);
        EXPECT_TRUE(label->children().contains(own));
        if (shown) window->show();
        EXPECT_EQ(label->palette().color(QPalette::WindowText), RoleInk{Theme::Role::onAir}.resolve(label));
        window.reset();  // the label's destruction used to meet its text control deleted already
    }
}

TEST(RoleInk, AnInkFollowsTheAppearanceTheWindowTakesAfterTheLabelIsBuilt) {
    // The deck window applies its appearance at its first show, after its views are built: a
    // secondary caption made in the light appearance must not keep the light ink in the dark one.
    QWidget window;
    window.setPalette(*WindowRegistry::palette(AppearanceMode::light));
    auto* layout = new QVBoxLayout(&window);
    auto* caption = new QLabel("Overlays");
    layout->addWidget(caption);
    followInk(caption, [](const QWidget* where) { return Theme::secondary(colorSchemeOf(where)); });
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), Theme::secondary(ColorScheme::light));
    for (const AppearanceMode mode : {AppearanceMode::dark, AppearanceMode::light, AppearanceMode::dark}) {
        window.setPalette(*WindowRegistry::palette(mode));
        const ColorScheme scheme = mode == AppearanceMode::dark ? ColorScheme::dark : ColorScheme::light;
        EXPECT_EQ(colorSchemeOf(caption), scheme);
        EXPECT_EQ(caption->palette().color(QPalette::WindowText), Theme::secondary(scheme));
    }
    // A later ink replaces the earlier one and follows as well.
    followInk(caption, [](const QWidget*) { return QColor(Qt::red); });
    window.setPalette(*WindowRegistry::palette(AppearanceMode::light));
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST(RoleInk, InsideAHudTheDarkInkShowsInALightWindow) {
    // A light window with the caution ink beside a HUD and inside it: the HUD forces the dark
    // appearance, so the same style draws the platform orange there and the dark ink outside.
    QWidget window;
    window.setPalette(*WindowRegistry::palette(AppearanceMode::light));
    auto* layout = new QVBoxLayout(&window);
    auto block = [] {
        auto* label = new QLabel(QString::fromUtf8("\u2588\u2588\u2588"));
        label->setFont(Fonts::text(40, QFont::Bold));
        RoleInk{Theme::Role::caution}.apply(label);
        return label;
    };
    QLabel* outside = block();
    QLabel* inside = block();
    layout->addWidget(outside);
    layout->addWidget(hudChip(inside, false));
    window.resize(window.sizeHint());
    const QImage image = window.grab().toImage();

    auto centreOf = [&](QLabel* label) {
        return QColor(image.pixel(label->mapTo(&window, label->rect().center())));
    };
    EXPECT_EQ(colorSchemeOf(outside), ColorScheme::light);
    EXPECT_EQ(colorSchemeOf(inside), ColorScheme::dark);
    EXPECT_TRUE(test::near(centreOf(outside), hex24(0xAD2D00), 2)) << centreOf(outside).name().toStdString();
    EXPECT_TRUE(test::near(centreOf(inside), Theme::caution(), 2)) << centreOf(inside).name().toStdString();
}

TEST(ProgramChipLabelStyle, NearBlackInTheDarkAppearanceWhiteInTheLight) {
    EXPECT_EQ(ProgramChipLabelStyle::resolve(ColorScheme::dark), QColor(30, 30, 30));
    EXPECT_EQ(ProgramChipLabelStyle::resolve(ColorScheme::light), QColor(Qt::white));
    QWidget hud;
    hud.setPalette(*WindowRegistry::palette(AppearanceMode::dark));
    EXPECT_EQ(ProgramChipLabelStyle::resolve(&hud), hex24(0x1E1E1E));
}

TEST(AdaptiveLabelStyle, IconOnlyOrTitleBesideIcon) {
    QToolButton button;
    AdaptiveLabelStyle{true}.apply(&button);
    EXPECT_EQ(button.toolButtonStyle(), Qt::ToolButtonIconOnly);
    AdaptiveLabelStyle{false}.apply(&button);
    EXPECT_EQ(button.toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

}  // namespace
}  // namespace velmorant
