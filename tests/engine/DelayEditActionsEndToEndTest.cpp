// Cutting the delayed Program from the model over the real engine coordinator: the test pattern
// at 29.97 recorded with the delay on, a selection ahead of Program removed through the model
// never shows on the delayed Program, and one put back by a confirmed undo does.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ReplayFixture.h"
#include "DelayEndToEnd.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

class DelayEditActionsEndToEndTest : public test::ReplayFixture {
protected:
    /// The recorded frames the delay has shown since `watch`, in order.
    std::vector<int64_t> shown() { return shownFrames_.frames(); }
    void watch(ProgramDelayEngine& delay) { shownFrames_.watch(delay); }
    void step() { stepStatusAndDelay(); }
    bool shownThrough(int64_t frame) {
        return drainUntil(
            [&] {
                step();
                const auto frames = shown();
                return !frames.empty() && *std::max_element(frames.begin(), frames.end()) >= frame;
            },
            30);
    }
    /// What the model knows of the delay, for a failure message.
    std::string delayStatus() {
        const ProgramDelayStatus delay = state->programDelay();
        std::ostringstream text;
        text << "delay " << delay.state.displayWord();
        if (const auto reason = delay.state.holdReason()) text << " (" << toString(*reason) << ")";
        text << ", program " << ::testing::PrintToString(delay.programFrame) << ", live "
             << ::testing::PrintToString(delay.liveFrame) << ", " << delay.delayFrames << " of "
             << delay.configuredDelayFrames << " frames late, " << shown().size() << " shown";
        return text.str();
    }
    static size_t countIn(const std::vector<int64_t>& frames, int64_t from, int64_t to) {
        return test::ShownFrames::countIn(frames, from, to);
    }

    test::ShownFrames shownFrames_;
};

TEST_F(DelayEditActionsEndToEndTest, ARemovedSelectionNeverAirsAndAConfirmedUndoPutsItBack) {
    AppSettings& settings = state->settings();
    settings.programDelayEnabled.set(true);
    settings.programStartsWhenBuilt.set(true);
    settings.programDelaySeconds.set(4);
    settings.minimumSafetySeconds.set(1);
    const CaptureConfiguration configuration = selectPatternInput(FrameRate{1001, 30000});
    build();
    state->services.forceSet(coordinator);
    coordinator->startCapture(*settings.selectedDeviceID(), configuration);

    ASSERT_TRUE(drainUntil(
        [&] {
            coordinator->publishStatus();
            return state->engine().seriesID && coordinator->delayEngine() != nullptr;
        },
        30))
        << delayStatus() << ' ' << ::testing::PrintToString(alertTitles());
    watch(*coordinator->delayEngine());
    ASSERT_TRUE(drainUntil(
        [&] {
            step();
            return state->programDelay().state == ProgramDelayState::onAir() && state->clocks.programFrame() &&
                   !shown().empty();
        },
        30))
        << delayStatus() << ' ' << ::testing::PrintToString(alertTitles());
    ASSERT_EQ(state->program().source, ProgramSource::editedDelay);

    // Half a second, 1.5 s ahead of Program (the delay is 4 s): removed through the model.
    const int64_t program = *state->clocks.programFrame();
    const int64_t removedFrom = program + 45, removedTo = program + 60;
    state->selectRange(removedFrom, removedTo);
    state->removeSelection(std::nullopt);
    ASSERT_EQ(coordinator->programTimeline()->removedFrames(FrameRange{removedFrom, removedTo - 1}), 15);

    // Another half second further on, removed and then put back with the question confirmed.
    const int64_t backFrom = program + 75, backTo = program + 90;
    state->selectRange(backFrom, backTo);
    state->removeSelection("Wrong camera");
    // Viewers see Program (the coordinator publishes the output window's state from its own
    // settings; here it is stated for the question).
    state->program.mutate([](ProgramStatus& status) { status.outputWindowShowing = true; });
    state->undoEdit();
    ASSERT_TRUE(state->delayEditsModel.undoConfirmation());
    EXPECT_EQ(state->delayEditsModel.undoConfirmation()->title, "Put 0.5 s back on air?");
    EXPECT_EQ(coordinator->programTimeline()->removedFrames(FrameRange{backFrom, backTo - 1}), 15);
    state->confirmUndoEdit();
    EXPECT_EQ(coordinator->programTimeline()->removedFrames(FrameRange{backFrom, backTo - 1}), 0);

    ASSERT_TRUE(shownThrough(backTo + 30)) << delayStatus() << ' ' << ::testing::PrintToString(alertTitles());
    const auto frames = shown();
    EXPECT_EQ(countIn(frames, removedFrom, removedTo), 0u) << ::testing::PrintToString(frames);
    EXPECT_GT(countIn(frames, backFrom, backTo), 0u) << ::testing::PrintToString(frames);
    // Program went on past the removal: the frames on both sides of it aired.
    EXPECT_GT(countIn(frames, removedFrom - 15, removedFrom), 0u);
    EXPECT_GT(countIn(frames, removedTo, removedTo + 15), 0u);
}

}  // namespace
}  // namespace velmorant
