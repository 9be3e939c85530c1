// The edit and clip points over the real model and engine coordinator recording the test pattern
// at 29.97, behind a delay long enough that nothing selected has aired: Remove reads the
// selection's length, an Alt-click opens the history and removes nothing, a click puts the
// removal in the delay's edit list; in the replay focus Save Clip asks for one clip of the points.
#include <gtest/gtest.h>

#include <QTest>

#include "ReplayFixture.h"
#include "delay/ProgramTimeline.h"
#include "ui/editpoints/ClipPointsGroup.h"
#include "ui/editpoints/EditPointsGroup.h"
#include "ui/timeline/EditHistory.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

const FrameRate fps2997{1001, 30000};

class EditPointsEndToEndTest : public test::ReplayFixture {
protected:
    std::vector<HalfOpenFrameRange> removedRanges() {
        settle();
        ProgramTimeline* edits = coordinator->programTimeline();
        return edits ? edits->removedRanges() : std::vector<HalfOpenFrameRange>{};
    }
};

TEST_F(EditPointsEndToEndTest, RemoveCutsTheSelectionAheadOfProgramAndSaveClipAsksForTheClip) {
    // A delay far longer than the test runs: nothing selected airs meanwhile.
    state->settings().programDelayEnabled.set(true);
    state->settings().programDelaySeconds.set(60);
    state->settings().minimumSafetySeconds.set(1);
    const CaptureConfiguration configuration = selectPatternInput(fps2997);
    build();
    state->services.forceSet(coordinator);
    executor.drain();

    EditPointsGroup group(*state, StripStep::full);
    group.show();
    coordinator->startCapture(state->settings().selectedDeviceID().value(), configuration);
    ASSERT_TRUE(stepStatusAndDelayUntil([&] { return state->clocks.liveFrame().value_or(0) >= 60 && state->engine().seriesID; }));
    ASSERT_TRUE(state->engine().frameRate == fps2997);

    // One second (30 frames at 29.97) ahead of whatever Program shows.
    const int64_t live = *state->clocks.liveFrame();
    const int64_t in = std::max<int64_t>(live - 40, state->clocks.programFrame().value_or(0) + 1);
    state->delayEditsModel.editIn.set(in);
    state->delayEditsModel.editOut.set(in + 30);
    EXPECT_EQ(group.removeButton()->label().current.title, "Remove 1.0 s");
    ASSERT_TRUE(group.removeButton()->isEnabled());
    EXPECT_FALSE(group.inBehindProgramBadge()->isVisible());

    QTest::mouseClick(group.removeButton(), Qt::LeftButton, Qt::AltModifier);
    EXPECT_TRUE(group.showsHistory());
    EXPECT_TRUE(group.historyPopup());
    EXPECT_TRUE(removedRanges().empty());
    EXPECT_EQ(state->delayEditsModel.editIn(), in);
    group.historyPopup()->close();

    QTest::mouseClick(group.removeButton(), Qt::LeftButton);
    const std::vector<HalfOpenFrameRange> removed = removedRanges();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].lowerBound, in);
    EXPECT_EQ(removed[0].upperBound, in + 30);
    EXPECT_FALSE(state->delayEditsModel.editIn());
    EXPECT_FALSE(group.removeButton()->isEnabled());

    // The history opened now lists the removal of the engines' edit list.
    QCoreApplication::processEvents();
    ASSERT_FALSE(group.historyPopup());
    group.setShowsHistory(true);
    ASSERT_TRUE(group.historyPopup());
    const auto& rows = group.historyPopup()->content()->list()->viewState().rows;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].action.rfind("Remove", 0), 0u) << rows[0].action;
    group.historyPopup()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(group.showsHistory());

    // The replay focus: Save Clip asks for the clip of the clip points, both ends counted.
    ClipPointsGroup clips(*state, state->replayModel, *state, *state, StripStep::full);
    clips.show();
    state->deckFocus.set(DeckFocus::replay);
    state->replayModel.inPoint.set(in);
    state->replayModel.outPoint.set(in + 29);
    EXPECT_EQ(clips.saveButton()->label().current.title, "Save Clip 1.0 s");
    ASSERT_TRUE(clips.saveButton()->isEnabled());
    QTest::mouseClick(clips.saveButton(), Qt::LeftButton);
    ASSERT_EQ(state->replayModel.pendingExports().size(), 1u);
    EXPECT_EQ(state->replayModel.pendingExports()[0].inFrame, in);
    EXPECT_EQ(state->replayModel.pendingExports()[0].outFrame, in + 29);
    EXPECT_EQ(clips.exportsBadge()->text(), "1");
}

}  // namespace
}  // namespace velmorant
