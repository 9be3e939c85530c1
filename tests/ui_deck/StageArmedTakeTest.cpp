// The armed take bar on the stage: it shows across the top, centred and no wider than it
// allows, while a take is armed, and goes when the take is cleared.
#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "ui/deck/StageView.h"
#include "ui/switching/StagePieces.h"

namespace velmorant {
namespace {

TEST(StageArmedTake, TheBarShowsCentredWhileATakeIsArmed) {
    test::FakeAppState model;
    StageView stage(*model, true);
    stage.setDeckEnvironment({false, 1400, 10000});
    stage.resize(1400, 500);
    stage.show();
    ArmedTakeBarView* bar = stage.armedTakeBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isHidden());

    model->streamsModel.pendingProgramSource.set(ProgramSource::replay);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_LE(bar->width(), ArmedTakeBarView::maximumBarWidth);
    EXPECT_GT(bar->height(), 0);
    EXPECT_NEAR(bar->geometry().center().x(), 700, 2);

    model->streamsModel.pendingProgramSource.set(std::nullopt);
    EXPECT_TRUE(bar->isHidden());
}

}  // namespace
}  // namespace velmorant
