// The armed take bar on the stage: it shows across the top, centred and no wider than it
// allows, while a take is armed, and goes when the take is cleared; it fades and moves in from
// the stage's top edge, and with reduce motion fades in and out in its place.
#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

#include "ViewTestSupport.h"
#include "ui/alerts/AlertBanners.h"
#include "ui/deck/StageView.h"
#include "ui/kit/OpacityFade.h"
#include "ui/switching/StagePieces.h"

namespace velmorant {
namespace {

// A shown stage 1400 wide with its armed-take bar.
struct ShownStage {
    test::FakeAppState model;
    StageView stage{*model, true};
    ArmedTakeBarView* bar = nullptr;
    ShownStage() {
        stage.setDeckEnvironment({false, 1400, 10000});
        stage.resize(1400, 500);
        stage.show();
        bar = stage.armedTakeBar();
    }
};

void toEnd(ArmedTakeBarView* bar) {
    for (QVariantAnimation* animation : {bar->fade()->animation(), bar->move()})
        if (animation->state() == QAbstractAnimation::Running) animation->setCurrentTime(animation->duration());
}

TEST(StageArmedTake, TheBarShowsCentredWhileATakeIsArmed) {
    test::ScopedAccessibility accessibility;
    ShownStage s;
    test::FakeAppState& model = s.model;
    ArmedTakeBarView* bar = s.bar;
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isHidden());

    model->streamsModel.pendingProgramSource.set(ProgramSource::replay);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_TRUE(bar->fade()->isRunning());
    toEnd(bar);
    EXPECT_LE(bar->width(), ArmedTakeBarView::maximumBarWidth);
    EXPECT_GT(bar->height(), 0);
    EXPECT_NEAR(bar->geometry().center().x(), 700, 2);
    EXPECT_EQ(bar->arrival(), 1.0);
    EXPECT_EQ(bar->y(), 42);

    model->streamsModel.pendingProgramSource.set(std::nullopt);
    EXPECT_FALSE(bar->isHidden()) << "still fading out";
    toEnd(bar);
    EXPECT_TRUE(bar->isHidden());
}

TEST(StageArmedTake, TheBarMovesInFromTheTopEdgeAndFades) {
    test::ScopedAccessibility accessibility;
    ShownStage s;
    test::FakeAppState& model = s.model;
    ArmedTakeBarView* bar = s.bar;
    model->streamsModel.pendingProgramSource.set(ProgramSource::live);
    QVariantAnimation* move = bar->move();
    EXPECT_EQ(move->duration(), 150);
    EXPECT_EQ(bar->fade()->animation()->duration(), 150);
    EXPECT_LE(bar->geometry().bottom(), 0) << "starts above the stage's top edge";
    move->setCurrentTime(75);
    EXPECT_GT(bar->arrival(), 0.0);
    EXPECT_LT(bar->arrival(), 1.0);
    EXPECT_LT(bar->y(), 42);
    const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(bar->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    bar->fade()->animation()->setCurrentTime(75);
    EXPECT_GT(effect->opacity(), 0.0);
    EXPECT_LT(effect->opacity(), 1.0);
    toEnd(bar);
    EXPECT_EQ(bar->y(), 42);
    EXPECT_EQ(bar->graphicsEffect(), nullptr) << "no effect left once in place";

    model->streamsModel.pendingProgramSource.set(std::nullopt);
    toEnd(bar);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(bar->arrival(), 0.0);
}

TEST(StageArmedTake, WithReduceMotionTheBarFadesInAndOutWithoutMoving) {
    test::ScopedAccessibility accessibility;
    accessibility.set({.reduceMotion = true});
    ShownStage s;
    test::FakeAppState& model = s.model;
    ArmedTakeBarView* bar = s.bar;
    AlertBanners* banners = s.stage.alertBanners();
    const int bannersAlone = banners->y();
    model->streamsModel.pendingProgramSource.set(ProgramSource::replay);
    EXPECT_NE(bar->move()->state(), QAbstractAnimation::Running);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->y(), 42) << "in its place from the start";
    ASSERT_TRUE(bar->fade()->isRunning());
    const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(bar->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    bar->fade()->animation()->setCurrentTime(75);
    EXPECT_GT(effect->opacity(), 0.0);
    EXPECT_LT(effect->opacity(), 1.0);
    EXPECT_EQ(bar->y(), 42);
    toEnd(bar);
    EXPECT_EQ(bar->graphicsEffect(), nullptr);
    EXPECT_EQ(bar->y(), 42);
    EXPECT_GT(banners->y(), bar->geometry().bottom()) << "the banners stand below the bar";

    model->streamsModel.pendingProgramSource.set(std::nullopt);
    ASSERT_TRUE(bar->fade()->isRunning());
    EXPECT_NE(bar->move()->state(), QAbstractAnimation::Running);
    EXPECT_FALSE(bar->isHidden()) << "fading out";
    bar->fade()->animation()->setCurrentTime(75);
    EXPECT_EQ(bar->y(), 42) << "fades out where it stands";
    toEnd(bar);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(banners->y(), bannersAlone) << "the banners move up once the bar has gone";

    // Armed again with reduce motion off, the bar moves in from above the edge once more.
    accessibility.set({.reduceMotion = false});
    model->streamsModel.pendingProgramSource.set(ProgramSource::live);
    EXPECT_EQ(bar->move()->state(), QAbstractAnimation::Running);
    EXPECT_LE(bar->geometry().bottom(), 0);
}

}  // namespace
}  // namespace velmorant
