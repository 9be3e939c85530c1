// The diagnostics' dropped figure: every recording's lost pictures, each recording named.
#include "app/DiagnosticsState.h"

#include <gtest/gtest.h>

#include "app/RecordingTick.h"
#include "recording/EngineStatus.h"

namespace velmorant {
namespace {

TEST(DiagnosticsState, TheDroppedFigureSumsEveryRecordingAndNamesEach) {
    struct Case {
        const char* name;
        std::vector<RecordingDrops> others;
        std::vector<RecordingDrops> expected;
        int64_t total;
    };
    // The main recording lost 1 picture in the capture session, 100 in its encoder and 47 at
    // its writer.
    const std::vector<Case> cases{
        {"main only", {}, {{"Main recording", 148}}, 148},
        {"inputs and Program",
         {{"Input 1 Camera", 1414}, {"Input 2 Wide", 0}, {"Program", 74}},
         {{"Main recording", 148}, {"Input 1 Camera", 1414}, {"Input 2 Wide", 0}, {"Program", 74}},
         148 + 1414 + 74},
    };
    for (const Case& c : cases) {
        DiagnosticsState state;
        DiagnosticsTick tick;
        tick.capture.framesDroppedBackpressure = 1;
        tick.otherRecordingDrops = c.others;
        RecordingTick recording;
        recording.statistics.encoderDropped = 100;
        recording.statistics.writerDropped = 47;
        state.take(tick, recording, EngineStatus{}, 10.0);
        EXPECT_EQ(state.diagnostics().recordingDrops, c.expected) << c.name;
        EXPECT_EQ(state.diagnostics().droppedFrames, c.total) << c.name;
    }
}

TEST(DiagnosticsState, GapsAndPausesAreCountedApartFromTheDrops) {
    DiagnosticsState state;
    DiagnosticsTick tick;
    // The card's bridge lost 3 and the session dropped 1: both lost here; the device sent
    // nothing for 20 frame numbers.
    tick.capture.framesLostInDevice = 3;
    tick.capture.framesDroppedBackpressure = 1;
    tick.capture.deviceGapFrames = 20;
    tick.otherRecordingDrops = {{"Input 1 Camera", 2, 1200, 300}, {"Program", 0, 0, 310}};
    RecordingTick recording;
    recording.statistics.writerDropped = 5;
    recording.statistics.pausedFrames = 290;
    state.take(tick, recording, EngineStatus{}, 10.0);
    const DiagnosticsSnapshot& d = state.diagnostics();
    EXPECT_EQ(d.recordingDrops.front(), (RecordingDrops{"Main recording", 9, 20, 290}));
    EXPECT_EQ(d.droppedFrames, 9 + 2);
    EXPECT_EQ(d.gapFrames, 20 + 1200);
    EXPECT_EQ(d.pausedFrames, 290 + 300 + 310);
}

TEST(DiagnosticsState, TheReplayDecodeTimeIsTheLastReadAndStaysWhileReplayIsNotRead) {
    DiagnosticsState state;
    DiagnosticsTick tick;
    tick.replayDecodeMs = 4.25;
    state.take(tick, RecordingTick{}, EngineStatus{}, 10.0);
    EXPECT_DOUBLE_EQ(state.diagnostics().replayDecodeMs, 4.25);
    // Back to live: no engine read, but the other figures move on.
    tick.replayDecodeMs.reset();
    tick.capture.measuredFPS = 59.94;
    state.take(tick, RecordingTick{}, EngineStatus{}, 11.0);
    EXPECT_DOUBLE_EQ(state.diagnostics().captureFPS, 59.94);
    EXPECT_DOUBLE_EQ(state.diagnostics().replayDecodeMs, 4.25);
}

}  // namespace
}  // namespace velmorant
