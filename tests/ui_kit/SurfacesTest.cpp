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
