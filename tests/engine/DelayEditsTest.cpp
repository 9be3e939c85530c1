// Edits on the delayed Program: the coordinator's edit operations on a channel whose delay has
// not aired anything yet.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ReplayFixture.h"
#include "delay/ProgramTimeline.h"
#include "support/TestSupport.h"
#include "settings/AppSettings.h"
#include "timeline/TimelineDataSource.h"

namespace velmorant {
namespace {

const FrameRate fps25{1, 25};

class DelayEditsTest : public test::ReplayFixture {
protected:
    /// A channel at 25 fps whose delay is off: nothing has aired and nothing is live.
    void buildChannel() {
        build();
        startSeries(fps25);
        state->engine.mutate([](EngineStatus& engine) { engine.frameRate = fps25; });
        state->alertsModel.alerts.set({});
    }
    ProgramTimeline& timeline() { return *coordinator->programTimeline(); }
};

TEST_F(DelayEditsTest, ARemovalIsAppliedCountedAndWarnsWhenItLeavesTooLittleDelay) {
    state->settings().minimumSafetySeconds.set(3);
    buildChannel();
    // Without a live frame the delay left runs from frame 0 to the request's end, less the cut.
    coordinator->applyRemoval(60, 400, "Too loud");
    ASSERT_EQ(timeline().editCount(), 1);
    const EditDecision edit = timeline().edits().front();
    EXPECT_EQ(edit.sourceStart, 60);
    EXPECT_EQ(edit.sourceEnd, 400);
    EXPECT_EQ(edit.reason, "Too loud");
    EXPECT_FALSE(edit.isAutomatic);
    EXPECT_EQ(state->programDelay().editCount, 1);
    EXPECT_EQ(state->programDelay().removedFrames, 340);
    EXPECT_TRUE(state->programDelay().canUndo);
    ASSERT_EQ(alertTitles(), std::vector<std::string>{"PROGRAM DELAY LOW"});
    EXPECT_EQ(state->alertsModel.alerts().front().detail,
              "Delay after this cut \u2248 2.4 s, minimum 3 s. The program will hold at the safety line.");

    state->alertsModel.alerts.set({});
    coordinator->applyRemoval(500, 500, "Nothing");
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Nothing left to remove"});
    EXPECT_EQ(timeline().editCount(), 1);
}

TEST_F(DelayEditsTest, RestoreRedoAndKillChangeOnlyWhatTheyCan) {
    buildChannel();
    coordinator->applyRemoval(100, 200, "Cut");
    // Nothing removed there: nothing restored, no edit.
    EXPECT_EQ(coordinator->applyRestore(300, 400, "Back"), 0);
    EXPECT_EQ(timeline().editCount(), 1);
    EXPECT_EQ(coordinator->applyRestore(150, 250, "Back"), 50);
    EXPECT_EQ(state->programDelay().removedFrames, 50);
    EXPECT_EQ(timeline().editCount(), 2);

    // Undo, then redo brings the restore back; a second redo has nothing and says nothing.
    timeline().undo();
    coordinator->syncEditStatus();
    EXPECT_TRUE(state->programDelay().canRedo);
    coordinator->redoEdit();
    EXPECT_EQ(state->programDelay().removedFrames, 50);
    EXPECT_FALSE(state->programDelay().canRedo);
    state->alertsModel.alerts.set({});
    coordinator->redoEdit();
    EXPECT_TRUE(state->alertsModel.alerts().empty());

    // No live frame: a kill has nothing to take, whatever it is asked.
    for (double seconds : {10.0, std::nan(""), -1.0, std::numeric_limits<double>::infinity()})
        coordinator->killLast(seconds);
    EXPECT_EQ(timeline().editCount(), 2);
}

TEST_F(DelayEditsTest, WithoutAChannelTheEditsDoNothing) {
    build();
    coordinator->applyRemoval(0, 100, "Cut");
    coordinator->killLast(5);
    coordinator->redoEdit();
    coordinator->syncEditStatus();
    EXPECT_EQ(coordinator->applyRestore(0, 100, "Back"), 0);
    EXPECT_TRUE(state->alertsModel.alerts().empty());
    EXPECT_EQ(state->programDelay().editCount, 0);
}

}  // namespace
}  // namespace velmorant
