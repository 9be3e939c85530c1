#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QVariantAnimation>

#include "ViewTestSupport.h"
#include "ui/kit/CountdownBar.h"

namespace velmorant {
namespace {

TEST(CountdownBar, RunsDownToEmptyOverTheTimeLeftAndFollowsItsOwnerWhenOffCourse) {
    test::ScopedAccessibility accessibility;
    CountdownBar bar;
    bar.runDown(1, 8);
    QVariantAnimation* run = bar.animation();
    ASSERT_EQ(run->state(), QAbstractAnimation::Running);
    EXPECT_EQ(run->duration(), 8000);
    EXPECT_EQ(bar.shareLeft(), 1);

    run->setCurrentTime(2000);
    EXPECT_NEAR(bar.shareLeft(), 0.75, 1e-9);
    EXPECT_EQ(bar.value(), 750) << "assistive technology reads the share left";
    // On course: the owner's next update lets it run.
    bar.runDown(0.752, 6.02);
    EXPECT_EQ(run->currentTime(), 2000);
    // Off course (the owner's clock says otherwise, or the take was armed again): from there.
    bar.runDown(1, 8);
    EXPECT_EQ(bar.shareLeft(), 1);
    EXPECT_EQ(run->currentTime(), 0);

    run->setCurrentTime(run->duration());
    EXPECT_EQ(bar.shareLeft(), 0);
    EXPECT_EQ(bar.value(), 0);
    EXPECT_NE(run->state(), QAbstractAnimation::Running);
}

TEST(CountdownBar, WithReduceMotionItMovesOnlyWhenItsOwnerUpdatesIt) {
    test::ScopedAccessibility accessibility({.reduceMotion = true});
    CountdownBar bar;
    struct Case {
        double share, seconds, shown;
    };
    for (const Case& c : {Case{1, 8, 1}, Case{0.6, 4.8, 0.6}, Case{1.5, 8, 1}, Case{0.2, 0, 0}}) {
        bar.runDown(c.share, c.seconds);
        EXPECT_NE(bar.animation()->state(), QAbstractAnimation::Running);
        EXPECT_DOUBLE_EQ(bar.shareLeft(), c.shown) << c.share << " " << c.seconds;
    }
}

TEST(CountdownBar, PaintsTheShareLeftInItsInkOverAFainterTrack) {
    test::ScopedAccessibility accessibility({.reduceMotion = true});
    QWidget canvas;
    canvas.setAutoFillBackground(true);
    QPalette white;
    white.setColor(QPalette::Window, Qt::white);
    canvas.setPalette(white);
    auto* bar = new CountdownBar(&canvas);
    bar->resize(160, 6);
    canvas.resize(160, 6);
    bar->runDown(0.5, 4);
    const QImage image = canvas.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QColor full = image.pixelColor(40, 3), empty = image.pixelColor(120, 3);
    EXPECT_NEAR(full.red(), 255 - int(0.55 * 255), 3) << "black at 55 % over white";
    EXPECT_GT(empty.red(), full.red() + 60);
    EXPECT_LT(empty.red(), 250) << "the empty part of the track still shows";
}

}  // namespace
}  // namespace velmorant
