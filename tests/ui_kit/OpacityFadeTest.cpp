#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "ViewTestSupport.h"
#include "ui/kit/OpacityFade.h"

namespace velmorant {
namespace {

// A shown window with one label that fades.
struct FadingLabel {
    QWidget window;
    QLabel* label = new QLabel("Playhead", &window);
    OpacityFade fade{label, 0.15};
    FadingLabel() {
        window.setAttribute(Qt::WA_DontShowOnScreen);
        (new QVBoxLayout(&window))->addWidget(label);
        window.show();
    }
    double opacity() const {
        const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(label->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    }
    void toEnd() {
        QVariantAnimation* animation = fade.animation();
        animation->setCurrentTime(animation->duration());
    }
};

TEST(OpacityFade, FadesOutOverItsLengthThenHidesAndFadesBackIn) {
    test::ScopedAccessibility accessibility;
    FadingLabel f;
    EXPECT_EQ(f.fade.animation()->duration(), 150);
    f.fade.setShown(false);
    EXPECT_TRUE(f.fade.isRunning());
    EXPECT_FALSE(f.label->isHidden());
    f.fade.animation()->setCurrentTime(75);
    EXPECT_GT(f.opacity(), 0.0);
    EXPECT_LT(f.opacity(), 1.0);
    f.toEnd();
    EXPECT_FALSE(f.fade.isRunning());
    EXPECT_TRUE(f.label->isHidden());
    EXPECT_EQ(f.label->graphicsEffect(), nullptr);

    f.fade.setShown(true);
    EXPECT_FALSE(f.label->isHidden());
    EXPECT_EQ(f.opacity(), 0.0);
    f.toEnd();
    EXPECT_EQ(f.opacity(), 1.0);
    EXPECT_EQ(f.label->graphicsEffect(), nullptr);
    EXPECT_TRUE(f.fade.isShown());
}

TEST(OpacityFade, AReversedFadeStartsFromTheOpacityReached) {
    test::ScopedAccessibility accessibility;
    FadingLabel f;
    f.fade.setShown(false);
    f.fade.animation()->setCurrentTime(75);
    const double reached = f.opacity();
    f.fade.setShown(true);
    EXPECT_DOUBLE_EQ(f.fade.animation()->startValue().toDouble(), reached);
    f.toEnd();
    EXPECT_FALSE(f.label->isHidden());
    EXPECT_EQ(f.opacity(), 1.0);
}

TEST(OpacityFade, ReduceMotionAndAnUnshownWindowChangeAtOnce) {
    test::ScopedAccessibility accessibility;
    accessibility.set({.reduceMotion = true});
    FadingLabel f;
    f.fade.setShown(false);
    EXPECT_FALSE(f.fade.isRunning());
    EXPECT_TRUE(f.label->isHidden());
    f.fade.setShown(true);
    EXPECT_FALSE(f.fade.isRunning());
    EXPECT_FALSE(f.label->isHidden());
    EXPECT_EQ(f.label->graphicsEffect(), nullptr);

    accessibility.set({});
    QWidget unshown;
    auto* label = new QLabel("Building", &unshown);
    OpacityFade fade(label, 0.2);
    fade.setShown(false);
    EXPECT_FALSE(fade.isRunning());
    EXPECT_TRUE(label->isHidden());
}

TEST(OpacityFade, AFadeKeptForReduceMotionStillRunsButNeverBeforeTheWindowShows) {
    test::ScopedAccessibility accessibility;
    accessibility.set({.reduceMotion = true});
    FadingLabel f;
    f.fade.setFadesWithReduceMotion(true);
    f.fade.setShown(false);
    EXPECT_TRUE(f.fade.isRunning());
    EXPECT_FALSE(f.label->isHidden());
    f.toEnd();
    EXPECT_TRUE(f.label->isHidden());
    f.fade.setShown(true);
    EXPECT_TRUE(f.fade.isRunning());
    f.toEnd();
    EXPECT_EQ(f.opacity(), 1.0);

    QWidget unshown;
    auto* label = new QLabel("Armed", &unshown);
    OpacityFade fade(label, 0.15);
    fade.setFadesWithReduceMotion(true);
    fade.setShown(false);
    EXPECT_FALSE(fade.isRunning());
    EXPECT_TRUE(label->isHidden());
}

}  // namespace
}  // namespace velmorant
