// Cutting the delayed Program before it airs, over a model with recording services and a real
// edit list: the edit points, removals and their reasons, trims, blades and snapping, the cut
// preview, undo, redo and restorations with the questions asked on air, and the safety actions.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "WaveformFixture.h"
#include "app/DelayEditActions.h"
#include "delay/ProgramTimeline.h"
#include "settings/AppSettings.h"
#include "timeline/TimelineDataSource.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

using Calls = std::vector<std::string>;
using DelayEditActions::EditPoints;
using DelayEditActions::TrimStep;

// One frame lasts 1/25 s, so 25 frames make a second: the 250-frame removals below read as 10.0 s
// and 50 frames as 2.0 s.
const FrameRate editRate25{1, 25};

// ---- Rules.

TEST(DelayEditRules, EditPointsKeepInBeforeOut) {
    // Out stores the frame after the cursor; an In at or after it is dropped, and the reverse.
    EXPECT_EQ(DelayEditActions::withOut({}, 100), (EditPoints{std::nullopt, 101}));
    // Out is exclusive, so an In at 101 with Out at 101 would select nothing. The point just set
    // wins and the other one is cleared.
    EXPECT_EQ(DelayEditActions::withIn({std::nullopt, 101}, 101), (EditPoints{101, std::nullopt}));
    EXPECT_EQ(DelayEditActions::withIn({std::nullopt, 101}, 100), (EditPoints{100, 101}));
    EXPECT_EQ(DelayEditActions::withOut({101, std::nullopt}, 100), (EditPoints{std::nullopt, 101}));
    // The smallest selection is one frame: In 100 and Out 101.
    EXPECT_EQ(DelayEditActions::withOut({100, std::nullopt}, 100), (EditPoints{100, 101}));
    // At the end of the frame numbers Out is held there instead of wrapping.
    EXPECT_EQ(DelayEditActions::withOut({}, INT64_MAX).out, INT64_MAX);

    // A range dragged backwards is put in order, while equal ends give no range at all instead of
    // an empty one.
    EXPECT_EQ(DelayEditActions::rangeBetween(50, 20), (EditPoints{20, 50}));
    EXPECT_EQ(DelayEditActions::rangeBetween(30, 30), std::nullopt);
    EXPECT_EQ(DelayEditActions::selection({20, 50}), (HalfOpenFrameRange{20, 50}));
    EXPECT_EQ(DelayEditActions::selection({50, 50}), std::nullopt);
    EXPECT_EQ(DelayEditActions::selection({std::nullopt, 50}), std::nullopt);
}

TEST(DelayEditRules, RemovalReasons) {
    struct Case {
        std::optional<std::string> given;
        std::string typed, expected;
    };
    const Case cases[] = {
        {"", "Swearing", "Removed"},        // an empty given reason wins over the typed one
        {std::nullopt, "Swearing", "Swearing"},
        {std::nullopt, "", "Removed"},
        {"Crowd", "Swearing", "Crowd"},
        {" ", "", " "},                     // blanks are a reason: nothing is trimmed
    };
    // A missing given reason and an empty one differ: only the missing one lets the typed text
    // through, and "Removed" stands in when the chosen text is empty.
    for (const Case& c : cases)
        EXPECT_EQ(DelayEditActions::removalReason(c.given, c.typed), c.expected) << c.typed;
    EXPECT_EQ(DelayEditActions::rippleDeleteReason(""), "Ripple delete");
    EXPECT_EQ(DelayEditActions::rippleDeleteReason("Typed"), "Typed");
}

// A trim moves one edge of an existing removal. Moving it inwards restores frames and moving it
// outwards removes more, in both cases only from the frame after Program onwards. With no Program
// frame, or nothing left after clipping, there is no step.
TEST(DelayEditRules, TrimsChangeOnlyWhatProgramHasNotReached) {
    const HalfOpenFrameRange removal{200, 300};
    using K = TrimStep::Kind;
    struct Case {
        CutEdge edge;
        int64_t to;
        std::optional<int64_t> program, live;
        std::optional<TrimStep> expected;
    };
    // Ranges are half-open. With Program at 270, dragging the end to 260 restores from 271, the
    // first frame not yet reached. With live at 1000, dragging it to 5000 removes up to 1001, so
    // that frame 1000 is included.
    const Case cases[] = {
        {CutEdge::end, 250, 220, 1000, TrimStep{K::restore, {250, 300}}},
        {CutEdge::end, 260, 270, 1000, TrimStep{K::restore, {271, 300}}},  // never behind Program
        {CutEdge::end, 100, 150, 1000, TrimStep{K::restore, {200, 300}}},  // never before the start
        {CutEdge::end, 400, 220, 1000, TrimStep{K::remove, {300, 400}}},
        {CutEdge::end, 5000, 220, 1000, TrimStep{K::remove, {300, 1001}}},  // not past live
        {CutEdge::end, 5000, 220, std::nullopt, TrimStep{K::remove, {300, 5000}}},
        {CutEdge::end, 300, 220, 1000, std::nullopt},
        {CutEdge::end, 250, 299, 1000, std::nullopt},  // all of it behind Program
        {CutEdge::end, 250, std::nullopt, 1000, std::nullopt},
        {CutEdge::start, 250, 200, 1000, std::nullopt},  // Program at the start: nothing
        {CutEdge::start, 250, 150, 1000, TrimStep{K::restore, {200, 250}}},
        {CutEdge::start, 400, 150, 1000, TrimStep{K::restore, {200, 300}}},  // at most the end
        {CutEdge::start, 100, 150, 1000, TrimStep{K::remove, {151, 200}}},  // across Program: clipped
        {CutEdge::start, 180, 150, 1000, TrimStep{K::remove, {180, 200}}},
        {CutEdge::start, 200, 150, 1000, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DelayEditActions::trimStep(removal, c.edge, c.to, c.program, c.live), c.expected)
            << (c.edge == CutEdge::end ? "end to " : "start to ") << c.to << " with Program at "
            << c.program.value_or(-1);
}

TEST(DelayEditRules, SnappingWindowsAndMarkers) {
    struct Case {
        FrameRate rate;
        int64_t window;
    };
    // A zero duration gives no usable rate. The window then has to be 0 frames, which leaves a cut
    // where it was put.
    FrameRate damaged;
    damaged.duration = 0;  // as a corrupt archive format could hold it
    // The expected windows equal 0.15 s cut down to whole frames: 25 fps gives 3.75 and so 3,
    // 59.94 fps gives 8.99 and so 8. Rounding would give 4 and 9.
    const Case cases[] = {{{1001, 30000}, 4}, {editRate25, 3}, {{1, 60}, 9}, {{1001, 60000}, 8}, {damaged, 0}};
    for (const Case& c : cases) EXPECT_EQ(DelayEditActions::quietSnapWindow(c.rate), c.window) << c.rate.timescale;

    std::vector<ReplayMarker> markers(2);
    markers[0].frame = 100;
    markers[1].frame = 106;
    // Markers reach three frames either way, inclusive: 97 and 109 still snap, 96 and 110 do not.
    // Frame 103 lies three from both markers.
    EXPECT_EQ(DelayEditActions::markerSnap(markers, 103), 100);  // a tie: the earlier one
    EXPECT_EQ(DelayEditActions::markerSnap(markers, 97), 100);
    EXPECT_EQ(DelayEditActions::markerSnap(markers, 96), std::nullopt);
    EXPECT_EQ(DelayEditActions::markerSnap(markers, 104), 106);
    EXPECT_EQ(DelayEditActions::markerSnap(markers, 109), 106);
    EXPECT_EQ(DelayEditActions::markerSnap(markers, 110), std::nullopt);
    // Subtracting INT64_MIN from a marker's frame would overflow a signed 64-bit number, so the
    // distance cannot be a plain difference.
    EXPECT_EQ(DelayEditActions::markerSnap(markers, INT64_MIN), std::nullopt);  // no overflow
    EXPECT_EQ(DelayEditActions::markerSnap({}, 105), std::nullopt);
}

TEST(DelayEditRules, PreviewStartsTwoSecondsBeforeInWithinTheBuffer) {
    // Two seconds at 25 fps are 50 frames, so In at 100 starts the preview at 50, unless the
    // oldest frame, as with 80 below, is later.
    EXPECT_EQ(DelayEditActions::previewStart(100, editRate25, 0, 1000), 50);
    EXPECT_EQ(DelayEditActions::previewStart(100, editRate25, 80, 1000), 80);
    EXPECT_EQ(DelayEditActions::previewStart(100, editRate25, std::nullopt, 1000), 50);
    // Without a delayed live frame the oldest frame is not known to the delay: floor 0.
    EXPECT_EQ(DelayEditActions::previewStart(100, editRate25, 80, std::nullopt), 50);
    // 20 less 50 would be negative, and frame 0 is the floor.
    EXPECT_EQ(DelayEditActions::previewStart(20, editRate25, std::nullopt, std::nullopt), 0);
    FrameRate damaged;
    damaged.timescale = 0;
    // At one frame per second the two seconds are just two frames, hence 98.
    EXPECT_EQ(DelayEditActions::previewStart(100, damaged, 0, 1000), 98);  // counted at 1 fps
}

// ---- The model.

class DelayEditActionsTest : public ::testing::Test {
protected:
    // The base state of each model test: the edited delay is on air at 25 fps, Program at frame
    // 400 and live at 5000. Tests change only what they are about.
    void SetUp() override {
        state = test::makeState();
        services = std::make_shared<FakeServices>();
        // The services and the timeline data source hold the same edit list as the fixture, so
        // edits a test applies directly are seen by the model too.
        services->timeline = timeline;
        state->services.forceSet(services);
        state->scheduler = &timers;
        state->settings().programDelayEnabled.set(true);
        state->engine.mutate([](EngineStatus& status) { status.frameRate = editRate25; });
        // Together with the showing output window, this makes the model ask before putting
        // material back. Changing either one makes an undo happen at once.
        state->program.mutate([](ProgramStatus& status) { status.source = ProgramSource::editedDelay; });
        setProgramOnAir(true);
        setFrames(400);
        auto data = std::make_shared<TimelineDataSource>(editRate25);
        data->timeline = timeline;
        state->timelineData = data;
    }

    DelayEditsModel& edits() { return state->delayEditsModel; }
    void setProgramOnAir(bool onAir) {
        state->program.mutate([&](ProgramStatus& status) { status.outputWindowShowing = onAir; });
    }
    // Passing no Program frame also clears the delayed live frame, while the undelayed live frame
    // stays. That is how tests describe a missing edit cursor.
    void setFrames(std::optional<int64_t> program, int64_t live = 5000, int64_t oldest = 0) {
        ClocksSnapshot clocks = state->clocks.snapshot();
        clocks.programFrame = program;
        clocks.programLiveFrame = program ? std::optional<int64_t>(live) : std::nullopt;
        clocks.liveFrame = live;
        clocks.oldestFrame = oldest;
        state->clocks.apply(clocks);
    }
    // Writes the decision straight to the edit list and not through the model, so no service call
    // is logged. The end is exclusive, and the returned decision carries the id that a question
    // must name.
    EditDecision removal(int64_t from, int64_t to, std::string reason) {
        EditDecision d;
        d.id = Uuid::random();
        d.sourceStart = from;
        d.sourceEnd = to;
        d.action = EditAction::remove();
        d.reason = std::move(reason);
        timeline->apply(d);
        return d;
    }
    // Title and detail are joined, so an alert without detail ends in " / ".
    std::vector<std::string> alertTexts() const {
        std::vector<std::string> texts;
        for (const auto& alert : state->alertsModel.alerts()) texts.push_back(alert.title + " / " + alert.detail);
        return texts;
    }
    // With no question up this returns one titled "none", so a comparison fails with readable text
    // instead of reading an empty optional.
    UndoConfirmation question() {
        return edits().undoConfirmation().value_or(UndoConfirmation{"none", "", UndoConfirmation::Undo{}});
    }

    // Declared before the state, which keeps a pointer to it: members are destroyed in reverse
    // order, so the scheduler outlives the model.
    ManualScheduler timers;
    std::unique_ptr<AppState> state;
    std::shared_ptr<FakeServices> services;
    // Created before SetUp runs, which hands this pointer on. A test that replaces it must pass
    // the new one to the services again.
    std::shared_ptr<ProgramTimeline> timeline = std::make_shared<ProgramTimeline>(editRate25);
};

TEST_F(DelayEditActionsTest, TheSelectionFollowsTheEditCursorRangesAndKeptSegments) {
    setFrames(100);
    // Outside a review the cursor is the Program frame, here 100, and Out is stored as the frame
    // after it.
    state->setEditOut();
    EXPECT_EQ(edits().editOut(), 101);
    setFrames(101);
    // In at 101 meets the Out at 101 set above, which leaves nothing selected, so Out is cleared.
    state->setEditIn();
    EXPECT_EQ(edits().editIn(), 101);
    EXPECT_EQ(edits().editOut(), std::nullopt);
    // While reviewing, the review's frame is the cursor.
    state->replayModel.isReviewing.set(true);
    services->reviewFrame = 90;
    state->setEditIn();
    services->reviewFrame = 119;
    state->setEditOut();
    // In 90 and Out 120, the frame after 119, span 30 frames, both marked frames included.
    EXPECT_EQ(state->editDurationFrames(), 30);
    // No cursor at all: nothing changes.
    state->replayModel.isReviewing.set(false);
    setFrames(std::nullopt);
    state->setEditIn();
    EXPECT_EQ(edits().editIn(), 90);

    state->selectRange(50, 20);
    EXPECT_EQ(edits().editIn(), 20);
    EXPECT_EQ(edits().editOut(), 50);
    // An empty range is ignored and the previous selection stays.
    state->selectRange(30, 30);
    EXPECT_EQ(edits().editIn(), 20);

    setFrames(400);
    removal(600, 700, "Crowd");
    // The blade bounds the kept stretch after the removal: 750 lies in the segment from 700 up to
    // 800.
    timeline->cut(800);
    state->selectSegment(650);  // removed: no change
    EXPECT_EQ(edits().editIn(), 20);
    state->selectSegment(750);
    EXPECT_EQ(edits().editIn(), 700);
    EXPECT_EQ(edits().editOut(), 800);
    state->selectSegment(9000);  // beyond live
    EXPECT_EQ(edits().editIn(), 700);
}

TEST_F(DelayEditActionsTest, RemovalsRecordTheirReasonAndConsumeTheSelection) {
    struct Case {
        const char* name;
        std::function<void(AppState&)> act;
        std::string typed;
        std::string call;
    };
    // The typed reason is filled in even where an empty one is given, to show that the empty one
    // still wins and is recorded as "Removed".
    const Case cases[] = {
        {"empty reason", [](AppState& s) { s.removeSelection(""); }, "Typed", R"(applyRemoval(500, 750, "Removed"))"},
        {"no reason", [](AppState& s) { s.removeSelection(std::nullopt); }, "Typed", R"(applyRemoval(500, 750, "Typed"))"},
        {"ripple", [](AppState& s) { s.rippleDeleteSelection(); }, "", R"(applyRemoval(500, 750, "Ripple delete"))"},
        {"ripple typed", [](AppState& s) { s.rippleDeleteSelection(); }, "Typed", R"(applyRemoval(500, 750, "Typed"))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services->clearCalls();
        // A removal consumes both the selection and the typed reason, so they are set anew for
        // each case.
        state->selectRange(500, 750);
        edits().editReason.set(c.typed);
        c.act(*state);
        // The preview skip is cleared after the removal is applied, even though no preview was
        // running.
        EXPECT_EQ(services->calls(), (Calls{c.call, "reviewSetPreviewSkip(none)"}));
        EXPECT_EQ(edits().editReason(), "");
        EXPECT_EQ(edits().editIn(), std::nullopt);
        EXPECT_EQ(edits().editOut(), std::nullopt);
    }
    services->clearCalls();
    // With no selection left the removal is refused. The typed reason must survive that, so the
    // operator does not have to enter it again.
    edits().editReason.set("Kept");
    state->removeSelection(std::nullopt);
    EXPECT_TRUE(services->calls().empty());
    EXPECT_EQ(edits().editReason(), "Kept");
    EXPECT_EQ(alertTexts(), (Calls{"Set IN and OUT first / "}));
}

TEST_F(DelayEditActionsTest, TrimsApplyTheirStepWithTheTrimReason) {
    setFrames(220);
    state->trimRemoval({200, 300}, CutEdge::end, 250);
    setFrames(270);
    state->trimRemoval({200, 300}, CutEdge::end, 260);
    // Program already stands on the first removed frame, so moving the start does nothing. That is
    // why four trims leave only three calls.
    setFrames(200);
    state->trimRemoval({200, 300}, CutEdge::start, 250);
    setFrames(100);
    // The start moves outwards from 200 to 150, which removes 50 more frames instead of restoring
    // any.
    state->trimRemoval({200, 300}, CutEdge::start, 150);
    EXPECT_EQ(services->calls(), (Calls{R"(applyRestore(250, 300, "Trimmed"))", R"(applyRestore(271, 300, "Trimmed"))",
                                       R"(applyRemoval(150, 200, "Trimmed"))"}));
}

TEST_F(DelayEditActionsTest, BladesLandAheadOfProgramOnTheSnappedFrame) {
    // The frame on Program itself counts as aired, so 400 is refused and 401 is the first that can
    // be cut.
    state->blade(400);
    EXPECT_EQ(alertTexts(), (Calls{"Already aired / Blades only apply ahead of the program head."}));
    // Without a Program frame there is nothing to be ahead of, so no blade is made.
    setFrames(std::nullopt);
    state->blade(900);
    EXPECT_TRUE(timeline->cutPoints().empty());
    EXPECT_TRUE(services->calls().empty());

    setFrames(400);
    state->blade(401);
    ReplayMarker marker;
    marker.frame = 600;
    state->replayModel.markers.set({marker});
    // Three frames from the marker is within reach, so the blade lands on 600 and not where it was
    // asked for.
    state->blade(603);
    state->blade(704);  // 4 frames from nothing that snaps
    EXPECT_EQ(timeline->cutPoints(), (std::vector<int64_t>{401, 600, 704}));
    // One status update for each blade that landed. The refused ones made no call, as checked
    // above.
    EXPECT_EQ(services->count("syncEditStatus"), 3u);
}

TEST_F(DelayEditActionsTest, CutsSnapToTheQuietestNearbyFrameWhenAsked) {
    auto data = std::make_shared<TimelineDataSource>(editRate25);
    // Every frame from 90 to 110 is loud but 102, which gives the search a single quiet frame to
    // find.
    for (int64_t f = 90; f <= 110; ++f) test::putLevel(*data->waveforms, editRate25, f, f == 102 ? 0.05f : 0.6f);
    data->timeline = timeline;
    state->timelineData = data;
    // Frame 102 is two frames away, inside the window of three.
    EXPECT_EQ(state->snapped(100), 102);
    EXPECT_EQ(state->snapped(98), 98);  // 4 frames away, beyond the window of 3 at 25 fps
    state->settings().snapCutsToPauses.set(false);
    EXPECT_EQ(state->snapped(100), 100);
    state->settings().snapCutsToPauses.set(true);
    FrameRate damaged;
    damaged.duration = 0;
    // A damaged rate gives a window of 0, so the cut stays at 100 although snapping is on and a
    // quiet frame is near.
    state->engine.mutate([&](EngineStatus& status) { status.frameRate = damaged; });
    EXPECT_EQ(state->snapped(100), 100);
}

TEST_F(DelayEditActionsTest, APreviewSkipsTheSelectionInTheReviewAndClearingStopsIt) {
    // A preview needs a selection to skip. Without one it must not open the review either.
    state->previewCut();  // no selection: nothing
    EXPECT_FALSE(edits().isPreviewingCut());
    EXPECT_TRUE(services->calls().empty());

    state->selectRange(100, 200);
    state->previewCut();
    EXPECT_TRUE(edits().isPreviewingCut());
    EXPECT_TRUE(state->replayModel.isReviewing());
    EXPECT_TRUE(services->previewingCut());
    // The order counts here: the review is entered first, at Program's frame 400, then told what
    // to skip, and monitoring is updated last.
    EXPECT_EQ(services->calls(), (Calls{"reviewEnter(400)", "reviewSetPreviewSkip(100..<200)", "updateMonitoring()"}));
    services->clearCalls();
    state->clearEdit();
    EXPECT_FALSE(edits().isPreviewingCut());
    EXPECT_EQ(edits().editIn(), std::nullopt);
    // Clearing the selection must also drop the skip, or the review would go on jumping over
    // frames that are no longer selected.
    EXPECT_EQ(services->calls(), (Calls{"reviewSetPreviewSkip(none)"}));
}

TEST_F(DelayEditActionsTest, SavingTheSelectionAsAClipTakesItsFramesInclusive) {
    state->engine.mutate([](EngineStatus& status) {
        status.seriesID = Uuid::random();
        status.hasFrames = true;
    });
    state->selectRange(100, 200);
    state->saveEditSelectionAsClip();
    // Clips count their last frame while edit selections end one past it, so a selection of 100 up
    // to 200 becomes 100 to 199, both on the clip points and in the export.
    EXPECT_EQ(state->replayModel.inPoint(), 100);
    EXPECT_EQ(state->replayModel.outPoint(), 199);
    ASSERT_EQ(state->replayModel.pendingExports().size(), 1u);
    EXPECT_EQ(state->replayModel.pendingExports()[0].inFrame, 100);
    EXPECT_EQ(state->replayModel.pendingExports()[0].outFrame, 199);
}

// ---- Undo, redo and putting back.

TEST_F(DelayEditActionsTest, UndoingARemovalAheadOfProgramOnAirAsksHowMuchAndHowSoon) {
    struct Case {
        const char* name;
        int64_t program;
        bool earlierRemoval;
        std::string title, message;
    };
    // From Program at 400 to the removal at 500 are 100 frames, or 4.0 s. An earlier removal of 50
    // frames brings it 2.0 s closer, since Program jumps over them. From 600 only 601 to 749
    // remain, 149 frames or 5.96 s, shown as 6.0.
    const Case cases[] = {
        {"4 s ahead", 400, false, "Put 10.0 s back on air?",
         "It airs in about 4.0 s. Viewers will see what was removed (R)."},
        {"2 s removed before it", 400, true, "Put 10.0 s back on air?",
         "It airs in about 2.0 s. Viewers will see what was removed (R)."},
        {"next frame", 499, false, "Put 10.0 s back on air?", "It airs now. Viewers will see what was removed (R)."},
        {"partly aired", 600, false, "Put 6.0 s back on air?", "It airs now. Viewers will see what was removed (R)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new edit list for each case keeps earlier edits out of the undo history and the
        // countdown. The services must be given it as well.
        timeline = std::make_shared<ProgramTimeline>(editRate25);
        services->timeline = timeline;
        services->clearCalls();
        setFrames(c.program);
        // Applied before the main removal, so that undo still targets the later one.
        if (c.earlierRemoval) removal(420, 470, "Earlier");
        const EditDecision undone = removal(500, 750, "R");
        state->undoEdit();
        EXPECT_EQ(question().title, c.title);
        EXPECT_EQ(question().message, c.message);
        EXPECT_EQ(question().kind, UndoConfirmation::Kind(UndoConfirmation::Undo{undone.id}));
        // Asking must change nothing: the removal stands until the operator confirms.
        EXPECT_EQ(timeline->removedRanges().back(), (HalfOpenFrameRange{500, 750}));  // not yet undone
        EXPECT_TRUE(services->calls().empty());
        state->confirmUndoEdit();
        EXPECT_EQ(edits().undoConfirmation(), std::nullopt);
        // This range type includes its last frame, so 749 matches the exclusive end of 750.
        EXPECT_EQ(timeline->removedFrames(FrameRange{500, 749}), 0);
        EXPECT_EQ(services->calls(), (Calls{"syncEditStatus()"}));
    }
}

TEST_F(DelayEditActionsTest, UndoHappensAtOnceWhenNothingWouldAirOfIt) {
    struct Case {
        const char* name;
        int64_t program;
        ProgramSource source;
        bool onAir;
        /// Program has passed the whole removal: the operator hears that nothing of it airs.
        Calls alerts;
    };
    const Calls aired{"That section has aired / Program has passed it: nothing of it goes back on air."};
    // For a removal of 100 up to 300, Program at 299 shows its last frame, so nothing of it is
    // still to air. The other two cases have frames ahead, but the delay is not what viewers see.
    const Case cases[] = {
        {"behind Program", 350, ProgramSource::editedDelay, true, aired},
        {"its last frame on Program", 299, ProgramSource::editedDelay, true, aired},
        {"Program on Live", 50, ProgramSource::live, true, {}},
        {"nothing on air", 50, ProgramSource::editedDelay, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services->clearCalls();
        // Alerts would add up over the cases, and each expects only its own.
        state->alertsModel.alerts.set({});
        setFrames(c.program);
        state->program.mutate([&](ProgramStatus& status) { status.source = c.source; });
        setProgramOnAir(c.onAir);
        removal(100, 300, "R");
        state->undoEdit();
        EXPECT_EQ(edits().undoConfirmation(), std::nullopt);
        EXPECT_EQ(timeline->removedFrames(), 0);
        EXPECT_EQ(services->calls(), (Calls{"syncEditStatus()"}));
        // The edit is undone in every case. The alert only tells the operator that it has no
        // effect on air, and is left out where Program has not passed the removal.
        EXPECT_EQ(alertTexts(), c.alerts);
    }
    // A blade is undone at once too, and with nothing pending a confirmation is a plain undo.
    services->clearCalls();
    timeline->cut(900);
    state->confirmUndoEdit();
    EXPECT_TRUE(timeline->cutPoints().empty());
    EXPECT_EQ(services->calls(), (Calls{"syncEditStatus()"}));
}

// A question carries the id of its edit, and confirming compares that with the edit undo would
// take now. Without this check a confirmation could put back material the operator was never asked
// about.
TEST_F(DelayEditActionsTest, AConfirmedUndoActsOnlyOnTheEditItAskedAbout) {
    const EditDecision asked = removal(500, 750, "R");
    state->undoEdit();
    ASSERT_TRUE(edits().undoConfirmation());
    // A KILL lands while the question is up: it is now the edit undo would take.
    const EditDecision killed = removal(410, 460, "KILL");
    state->confirmUndoEdit();
    // Nothing was undone; the operator is asked about the KILL instead.
    EXPECT_EQ(timeline->removedFrames(), 250 + 50);
    EXPECT_EQ(question().kind, UndoConfirmation::Kind(UndoConfirmation::Undo{killed.id}));
    // The second question has its own figures: 410 up to 460 is 50 frames, or 2.0 s.
    EXPECT_EQ(question().title, "Put 2.0 s back on air?");
    EXPECT_TRUE(services->calls().empty());

    // Once the KILL is undone the first removal is again the target; a question about it that
    // is still current is carried out.
    state->confirmUndoEdit();
    EXPECT_EQ(timeline->removedFrames(), 250);
    state->undoEdit();
    EXPECT_EQ(question().kind, UndoConfirmation::Kind(UndoConfirmation::Undo{asked.id}));
    state->confirmUndoEdit();
    EXPECT_EQ(timeline->removedFrames(), 0);
}

TEST_F(DelayEditActionsTest, RedoingARestorationAsksAndIsCheckedLikeUndo) {
    // An undone restoration: its redo puts material back.
    removal(500, 750, "R");
    EditDecision keep;
    keep.id = Uuid::random();
    keep.sourceStart = 500;
    keep.sourceEnd = 750;
    keep.action = EditAction::keep();
    keep.reason = "Restored";
    timeline->apply(keep);
    // Undoing the restoration puts the removal back in force and leaves the restoration as the
    // next redo.
    timeline->undo();
    state->redoEdit();
    EXPECT_EQ(question().title, "Put 10.0 s back on air?");
    // No reason follows in brackets, unlike the question for undoing a removal.
    EXPECT_EQ(question().message, "It airs in about 4.0 s. Viewers will see what was removed.");
    EXPECT_EQ(question().kind, UndoConfirmation::Kind(UndoConfirmation::Redo{keep.id}));
    EXPECT_TRUE(services->calls().empty());
    state->confirmUndoEdit();
    // A redo is handed to the services, which here only record it. The edit list stays as it was,
    // so the same redo can be asked about again below.
    EXPECT_EQ(services->calls(), (Calls{"redoEdit()"}));

    // When the redo stack changed meanwhile, the redo is asked for anew: with nothing left to
    // redo that goes to the services, which refuse on their own.
    services->clearCalls();
    state->redoEdit();
    ASSERT_TRUE(edits().undoConfirmation());
    removal(900, 950, "Other");  // a new edit empties the redo stack
    state->confirmUndoEdit();
    EXPECT_EQ(services->calls(), (Calls{"redoEdit()"}));
    EXPECT_EQ(edits().undoConfirmation(), std::nullopt);

    // A redo of a removal puts nothing back: no question.
    services->clearCalls();
    // Undoing "Other" makes a removal the next redo, and that takes material off air instead of
    // putting it back.
    timeline->undo();
    state->redoEdit();
    EXPECT_EQ(edits().undoConfirmation(), std::nullopt);
    EXPECT_EQ(services->calls(), (Calls{"redoEdit()"}));
}

TEST_F(DelayEditActionsTest, RestoringPutsBackOnlyWhatProgramHasNotReached) {
    setFrames(350);
    // Program at 350 has reached the first part, so only 351 up to 500 can come back: 149 frames,
    // shown as 6.0 s.
    state->restoreRemoval({300, 500});
    EXPECT_EQ(question().title, "Put 6.0 s back on air?");  // 149 frames
    EXPECT_EQ(question().message, "It airs now. Viewers will see what was removed.");
    EXPECT_EQ(question().kind, UndoConfirmation::Kind(UndoConfirmation::Restore{351, 500}));
    EXPECT_TRUE(services->calls().empty());
    // A restoration question is carried out as asked.
    removal(900, 950, "Other");
    // A restoration names its frames and not an entry in the history, so the new removal does not
    // make the question stale as it would for an undo.
    state->confirmUndoEdit();
    EXPECT_EQ(services->calls(), (Calls{R"(applyRestore(351, 500, "Restored"))"}));

    services->clearCalls();
    // Off air no viewer would see the material, so the restoration goes ahead without a question.
    // It is still clipped to what Program has not reached.
    setProgramOnAir(false);
    state->restoreRemoval({300, 500});
    EXPECT_EQ(edits().undoConfirmation(), std::nullopt);
    EXPECT_EQ(services->calls(), (Calls{R"(applyRestore(351, 500, "Restored"))"}));

    services->clearCalls();
    // The last frame of this range is 350, the one on Program, so nothing is left to restore and
    // the operator is told.
    state->restoreRemoval({100, 351});
    setFrames(std::nullopt);
    // Without a Program frame the request is dropped silently: the single alert below is from the
    // call before.
    state->restoreRemoval({100, 351});
    EXPECT_TRUE(services->calls().empty());
    EXPECT_EQ(alertTexts(), (Calls{"That cut has aired / Only what Program has not reached can be put back."}));
}

TEST_F(DelayEditActionsTest, WithoutServicesNothingIsAskedOrCarriedOut) {
    state->services.forceSet(nullptr);
    // Set by hand, since the model raises no question without services. Confirming it must still
    // take it down, so that it does not stay on screen.
    edits().undoConfirmation.set(UndoConfirmation{"Q", "M", UndoConfirmation::Restore{1, 2}});
    state->confirmUndoEdit();
    EXPECT_EQ(edits().undoConfirmation(), std::nullopt);
    state->undoEdit();
    state->redoEdit();
    EXPECT_EQ(edits().undoConfirmation(), std::nullopt);
    // The fixture keeps its own pointer to the services, so the call log can still be read after
    // the model has let go of them.
    EXPECT_TRUE(services->calls().empty());
}

// ---- Hold, KILL, emergency and fade.

TEST_F(DelayEditActionsTest, KillAsksFirstWhenSetAndWorksOnlyOnTheDelay) {
    state->settings().killRequiresConfirmation.set(true);
    // KILL has to stay available while Program is held, whatever the reason for the hold, and not
    // just while it is running.
    for (const ProgramDelayState held :
         {ProgramDelayState::onAir(), ProgramDelayState::hold(HoldReason::safety),
          ProgramDelayState::hold(HoldReason::operatorPause), ProgramDelayState::hold(HoldReason::waitingForFrames)}) {
        state->programDelay.mutate([&](ProgramDelayStatus& status) { status.state = held; });
        // Cleared on each pass, so that a value left by the previous state cannot make the check
        // succeed.
        edits().killConfirmSeconds.set(std::nullopt);
        state->kill(10);
        EXPECT_EQ(edits().killConfirmSeconds(), 10.0);
    }
    EXPECT_TRUE(services->calls().empty());
    state->confirmKill();
    EXPECT_EQ(edits().killConfirmSeconds(), std::nullopt);
    // The first confirmation used up the pending seconds, so a second one, such as a double click,
    // must not cut another 10 s.
    state->confirmKill();
    EXPECT_EQ(services->calls(), (Calls{"killLast(10)"}));

    state->settings().killRequiresConfirmation.set(false);
    state->kill(5);
    EXPECT_EQ(services->calls().back(), "killLast(5)");

    services->clearCalls();
    state->settings().killRequiresConfirmation.set(true);
    // A pending value other than the 10 asked for next shows that the refused KILL leaves it
    // alone.
    edits().killConfirmSeconds.set(3.0);
    state->programDelay.mutate([](ProgramDelayStatus& status) { status.state = ProgramDelayState::off(); });
    state->kill(10);
    EXPECT_EQ(edits().killConfirmSeconds(), 3.0);
    EXPECT_TRUE(services->calls().empty());
    ASSERT_EQ(state->alertsModel.alerts().size(), 1u);
    EXPECT_EQ(state->alertsModel.alerts()[0].severity, OperatorAlert::Severity::info);
    EXPECT_EQ(alertTexts(), (Calls{"Program delay is off / KILL works on the delayed program."}));
}

TEST_F(DelayEditActionsTest, EmergencyResumeFadeAndStaleEmergency) {
    state->programDelay.mutate([](ProgramDelayStatus& status) { status.state = ProgramDelayState::off(); });
    state->emergencyCut();
    ASSERT_EQ(state->alertsModel.alerts().size(), 1u);
    // A refused emergency cut is a warning, where a refused KILL is only information.
    EXPECT_EQ(state->alertsModel.alerts()[0].severity, OperatorAlert::Severity::warning);
    EXPECT_EQ(alertTexts(),
              (Calls{"Program delay is off / EMERGENCY CUT holds the delayed program; enable the delay first."}));
    EXPECT_TRUE(services->calls().empty());

    state->programDelay.mutate([](ProgramDelayStatus& status) { status.state = ProgramDelayState::onAir(); });
    state->emergencyCut();
    // Set by hand, because resuming out of an emergency must take the call that clears it.
    edits().isEmergencyActive.set(true);
    state->programResume();
    EXPECT_EQ(services->calls(), (Calls{"emergencyCut()", "clearEmergency()"}));

    services->clearCalls();
    state->toggleFadeToBlack();
    EXPECT_TRUE(edits().programFadedToBlack());
    // Both directions make the same service call, so the flag in the model is what tells whether
    // Program is faded.
    state->toggleFadeToBlack();
    EXPECT_FALSE(edits().programFadedToBlack());
    state->endStaleEmergency();
    EXPECT_EQ(services->calls(), (Calls{"toggleFadeToBlack(1)", "toggleFadeToBlack(1)", "endStaleEmergency()"}));

    state->services.forceSet(nullptr);
    // With no services to pass this to, the model has to clear the flag itself, or the emergency
    // would stay shown as active.
    state->endStaleEmergency();
    EXPECT_FALSE(edits().isEmergencyActive());
}

}  // namespace
}  // namespace velmorant
