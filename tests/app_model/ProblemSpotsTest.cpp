// Problem spots: their titles, the search over markers, signal gaps and loud sound, the step to
// the next or previous one, Problem markers and the short notices the model flashes.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "WaveformFixture.h"
#include "app/ProblemSpots.h"
#include "capture/TimeFormatter.h"
#include "delay/ProgramTimeline.h"
#include "recording/SignalGapStore.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using Calls = std::vector<std::string>;
using Spots = std::vector<ProblemSpot>;
// One frame lasts 1/25 s, so a second is 25 frames and the 2 s lead of a jump is 50.
const FrameRate fps25{1, 25};

// A zero duration gives no usable frame rate. The tests below expect such a rate to count as one
// frame per second instead of dividing by zero.
FrameRate damagedRate() {
    FrameRate rate;
    rate.duration = 0;  // as a corrupt archive format could hold it
    return rate;
}

// Every marker gets its own id, so a test can tell by id which one was selected.
ReplayMarker marker(int64_t frame, MarkerCategory category = MarkerCategory::problem) {
    ReplayMarker m;
    m.id = Uuid::random();
    m.frame = frame;
    m.category = category;
    return m;
}

TEST(ProblemSpotRules, TitlesAndLoudSeparation) {
    struct Case {
        ProblemSpot::Kind kind;
        FrameRate rate;
        std::string title;
    };
    // The lengths are in frames: 50 frames at 25 fps make 2.0 s. The singular is used for exactly
    // one skipped frame.
    const Case cases[] = {
        {ProblemSpot::Skipped{1}, fps25, "1 skipped frame"},
        {ProblemSpot::Skipped{2}, fps25, "2 skipped frames"},
        {ProblemSpot::NoSignal{50}, fps25, "No signal for 2.0 s"},
        {ProblemSpot::NoSignal{50}, damagedRate(), "No signal for 50.0 s"},  // counted at 1 fps
        {ProblemSpot::Marker{}, fps25, "Problem marker"},
        {ProblemSpot::Loud{}, fps25, "Sound at full level"},
    };
    for (const Case& c : cases) EXPECT_EQ((ProblemSpot{0, c.kind}.title(c.rate)), c.title);

    // The separation is about one second in whole frames and at least 1. At 2/25 s per frame, 12.5
    // frames give 13; at one frame every 3 s the result is still 1.
    const std::pair<FrameRate, int64_t> separations[] = {
        {fps25, 25}, {{1001, 30000}, 30}, {{1001, 60000}, 60}, {{2, 25}, 13}, {{1, 1}, 1}, {{3, 1}, 1}, {damagedRate(), 1}};
    for (const auto& [rate, separation] : separations)
        EXPECT_EQ(ProblemSpots::loudSeparation(rate), separation) << rate.duration << "/" << rate.timescale;
}

TEST(ProblemSpotRules, TheSearchListsEveryKindInFrameOrder) {
    // The goal marker at 40 lies inside the range but is no problem, so it must not be listed. The
    // one at 2000 lies beyond the first search and is found by the last.
    const std::vector<ReplayMarker> markers{marker(40, MarkerCategory::goal), marker(300), marker(500), marker(2000)};
    SignalGapStore gaps;
    // The second argument tells whether the frame had signal. Frames 100 to 149 make a stretch of
    // 50 without signal, and the four that are never recorded show up as skipped.
    for (int64_t f = 0; f <= 400; ++f)
        if (f < 200 || f > 203) gaps.record(f, f < 100 || f > 149);  // no signal 100…149, 200…203 never arrive
    auto waveforms = std::make_shared<WaveformStore>(fps25, 60);
    // Frame 360 is loud only 20 frames after the stretch that ends at 340, which is less than the
    // separation of 25, so both form one spot at 300. Frame 500 is far enough away to be a spot of
    // its own.
    for (int64_t f = 0; f <= 600; ++f)
        test::putLevel(*waveforms, fps25, f, (f >= 300 && f <= 340) || f == 360 || f == 500 ? 0.95f : 0.1f);

    // Holds plain pointers to the markers and stores, so these must outlive each search.
    ProblemSpots::Sources sources{&markers, &gaps, waveforms.get(), fps25};
    EXPECT_EQ(ProblemSpots::find(sources, {0, 1000}),
              (Spots{{100, ProblemSpot::NoSignal{50}},
                     {200, ProblemSpot::Skipped{4}},
                     {300, ProblemSpot::Marker{}},  // a marker comes before a loud spot on its frame
                     {300, ProblemSpot::Loud{}},
                     {500, ProblemSpot::Marker{}},
                     {500, ProblemSpot::Loud{}}}));
    // A stretch overlapping the range is given whole, from its start.
    EXPECT_EQ(ProblemSpots::find(sources, {120, 250}),
              (Spots{{100, ProblemSpot::NoSignal{50}}, {200, ProblemSpot::Skipped{4}}}));
    // A reversed range (live before oldest) finds nothing.
    EXPECT_TRUE(ProblemSpots::find(sources, {1000, 0}).empty());
    // Without timeline data only markers are found.
    EXPECT_EQ(ProblemSpots::find({&markers, nullptr, nullptr, fps25}, {0, 3000}),
              (Spots{{300, ProblemSpot::Marker{}}, {500, ProblemSpot::Marker{}}, {2000, ProblemSpot::Marker{}}}));
}

TEST(ProblemSpotRules, AJumpParksTheLeadBeforeTheSpot) {
    const Spots spots{{100, ProblemSpot::Marker{}}, {200, ProblemSpot::Loud{}}, {300, ProblemSpot::Marker{}}};
    struct Case {
        int64_t head;
        int direction;
        std::optional<int64_t> frame;
    };
    const Case cases[] = {
        {150, 1, 300},  // parked 50 before 200: forward skips it
        {150, -1, 100},  // and so does backward
        {149, 1, 200},
        {0, -1, std::nullopt},
        {250, 1, std::nullopt},
        {150, 0, std::nullopt},
        {INT64_MAX, -1, 300},  // no overflow at the end of the frame numbers
    };
    for (const Case& c : cases) {
        // The lead of 50 is added to the head before comparing, and the spot must lie strictly
        // beyond the result. A head at 149 counts as 199 and still finds 200; a head at 150 counts
        // as 200 and skips it both ways. Otherwise, repeated jumps would stick to one spot.
        const auto spot = ProblemSpots::jumpTarget(spots, c.head, 50, c.direction);
        EXPECT_EQ(spot ? std::optional<int64_t>(spot->frame) : std::nullopt, c.frame) << c.head << " " << c.direction;
    }
}

TEST(ProblemSpotRules, MarkFrameAndTimeUntilAiring) {
    // The mark goes one second before the live frame, but no earlier than the second argument:
    // 10'000 - 25 = 9'975 is raised to 9'990. Without that bound the live frame itself is marked.
    EXPECT_EQ(ProblemSpots::markFrame(10'000, 9'990, fps25), 9'990);
    EXPECT_EQ(ProblemSpots::markFrame(10'000, 5'000, fps25), 9'975);
    EXPECT_EQ(ProblemSpots::markFrame(10'000, std::nullopt, fps25), 10'000);
    EXPECT_EQ(ProblemSpots::markFrame(10'000, 0, damagedRate()), 9'999);

    ProgramTimeline timeline(fps25);
    // There are 9'975 - 9'225 = 750 frames to go, which is 30 s at 25 fps.
    EXPECT_EQ(ProblemSpots::airsInSeconds(true, 9'225, 9'975, &timeline, fps25), 30.0);
    EditDecision removal;
    // The end is exclusive: 9'550 - 9'300 removes 250 frames, leaving 500 to play, or 20 s.
    removal.sourceStart = 9'300;
    removal.sourceEnd = 9'550;
    removal.action = EditAction::remove();
    timeline.apply(removal);
    EXPECT_EQ(ProblemSpots::airsInSeconds(true, 9'225, 9'975, &timeline, fps25), 20.0);
    EXPECT_EQ(ProblemSpots::airsInSeconds(true, 9'225, 9'975, nullptr, fps25), 30.0);
    // There is no time to give when the flag is off, when Program has already reached the frame or
    // when its position is unknown.
    EXPECT_EQ(ProblemSpots::airsInSeconds(false, 9'225, 9'975, &timeline, fps25), std::nullopt);
    EXPECT_EQ(ProblemSpots::airsInSeconds(true, 9'975, 9'975, &timeline, fps25), std::nullopt);
    EXPECT_EQ(ProblemSpots::airsInSeconds(true, std::nullopt, 9'975, &timeline, fps25), std::nullopt);
    EXPECT_EQ(ProblemSpots::airsInSeconds(true, 0, 30, nullptr, damagedRate()), 30.0);
}

class ProblemSpotsTest : public ::testing::Test {
protected:
    // Some tests also call this by hand to start again with a new state. Just `state` and
    // `services` are rebuilt; `timers`, `timeline` and `spoken` carry over.
    void SetUp() override {
        state = test::makeState();
        services = std::make_shared<FakeServices>();
        services->timeline = timeline;
        state->services.forceSet(services);
        state->scheduler = &timers;
        state->settings().programDelayEnabled.set(true);
        // Together with a live frame and no open archive, this is what counts as a live recording.
        // The refusal tests below take away one condition at a time.
        state->engine.mutate([](EngineStatus& status) {
            status.frameRate = fps25;
            status.captureState = CaptureState::capturing();
            status.seriesID = Uuid::random();
            status.hasFrames = true;
        });
        // A mark one second before live lands on 9'975, which is 750 frames or 30 s ahead of
        // Program. The oldest frame is 200 s back.
        setFrames(9'225, 10'000, 5'000);
    }
    // Starts from the current snapshot, so clock values other than these three, such as the replay
    // frame, are kept.
    void setFrames(std::optional<int64_t> program, std::optional<int64_t> live, std::optional<int64_t> oldest) {
        ClocksSnapshot clocks = state->clocks.snapshot();
        clocks.programFrame = program;
        clocks.liveFrame = live;
        clocks.oldestFrame = oldest;
        state->clocks.apply(clocks);
    }
    std::vector<std::string> alertTexts() const {
        std::vector<std::string> texts;
        for (const auto& alert : state->alertsModel.alerts()) texts.push_back(alert.title + " / " + alert.detail);
        return texts;
    }

    std::vector<std::string> spoken;
    // Bound to `spoken`, which therefore has to be declared first.
    test::SpokenLines speech{spoken};
    // Declared before `state`, which holds a raw pointer to it, so that it is destroyed later.
    ManualScheduler timers;
    std::unique_ptr<AppState> state;
    std::shared_ptr<FakeServices> services;
    std::shared_ptr<ProgramTimeline> timeline = std::make_shared<ProgramTimeline>(fps25);
};

TEST_F(ProblemSpotsTest, AProblemMarkerMarksOneSecondBeforeLiveAndFlashesWhenItAirs) {
    test::LogCapture log;
    state->markProblem();
    ASSERT_EQ(state->replayModel.markers().size(), 1u);
    const ReplayMarker& marked = state->replayModel.markers()[0];
    EXPECT_EQ(marked.frame, 9'975);
    EXPECT_EQ(marked.label, "PROBLEM");
    EXPECT_EQ(marked.colorHex, "#FF2D55");
    EXPECT_EQ(marked.category, MarkerCategory::problem);
    EXPECT_EQ(state->replayModel.selectedMarkerID(), marked.id);
    EXPECT_EQ(services->count("markersChanged"), 1u);
    EXPECT_TRUE(log.contains("Problem marked at frame 9975 (" + TimeFormatter::clock(marked.date) + ")"));
    EXPECT_EQ(alertTexts(), (Calls{"Problem marked \u00b7 airs in 30.0 s / Press N to go to it in Edit mode, then In, "
                                   "Out and Remove."}));
    // A successful mark is shown but not spoken, unlike the refusals tested below.
    EXPECT_TRUE(spoken.empty());
    // The notice goes after 4 s.
    timers.advance(3.9);
    EXPECT_EQ(state->alertsModel.alerts().size(), 1u);
    timers.advance(0.2);
    EXPECT_TRUE(state->alertsModel.alerts().empty());

    // 250 removed frames on the way make it 20 s.
    EditDecision removal;
    removal.sourceStart = 9'300;
    removal.sourceEnd = 9'550;
    removal.action = EditAction::remove();
    // This is the object that `SetUp` handed to the services, so the model sees the removal
    // without being told.
    timeline->apply(removal);
    state->markProblem();
    EXPECT_EQ(state->alertsModel.alerts().back().title, "Problem marked \u00b7 airs in 20.0 s");

    // With the delay off the marker is added, and nothing flashes.
    state->alertsModel.alerts.set({});
    state->settings().programDelayEnabled.set(false);
    state->markProblem();
    // The live frame never moved, so all three marks fall on frame 9'975. They are kept as
    // separate markers and not merged.
    EXPECT_EQ(state->replayModel.markers().size(), 3u);
    EXPECT_TRUE(state->alertsModel.alerts().empty());
}

TEST_F(ProblemSpotsTest, MarkingIsRefusedAloudWithoutALiveRecording) {
    // Each entry breaks one condition of a live recording: capturing, a series, a live frame, and
    // no open archive.
    const std::function<void()> notRecording[] = {
        [&] { state->engine.mutate([](EngineStatus& s) { s.captureState = CaptureState::idle(); }); },
        [&] { state->engine.mutate([](EngineStatus& s) { s.seriesID.reset(); }); },
        [&] { setFrames(9'225, std::nullopt, 5'000); },
        [&] { state->replayModel.archive.set(ArchiveStatus{}); },
    };
    for (const auto& make : notRecording) {
        SetUp();
        // This list belongs to the fixture and survives `SetUp`, so lines from the previous case
        // would spoil the count.
        spoken.clear();
        make();
        state->markProblem();
        EXPECT_TRUE(state->replayModel.markers().empty());
        EXPECT_EQ(alertTexts(), (Calls{"Nothing is recording / A Problem marker marks the live recording. Start "
                                       "recording (Ctrl+Shift+R) first."}));
        EXPECT_EQ(spoken.size(), 1u);
    }
}

TEST_F(ProblemSpotsTest, JumpsMoveTheDeckPlayheadTwoSecondsBeforeTheSpot) {
    // Makes the jumps move the replay deck with a seek. Without it they go to the review, as the
    // last test shows.
    state->sidebar.set(SidebarItem::replay);
    state->replayModel.markers.set({marker(5'025), marker(8'000), marker(9'000)});
    ClocksSnapshot clocks = state->clocks.snapshot();
    clocks.replayFrame = 7'950;  // exactly 2 s before the marker at 8 000
    state->clocks.apply(clocks);

    // The playhead at 7'950 plus the lead counts as 8'000, so that marker is skipped. The target
    // is 9'000, less the lead of 50: 8'950.
    state->jumpToProblem(1);
    EXPECT_EQ(services->calls().back(), "seek(8950)");
    EXPECT_EQ(state->replayModel.selectedMarkerID(), state->replayModel.markers()[2].id);
    EXPECT_EQ(alertTexts(), (Calls{"Problem marker / It has aired. The playhead is 2 s before it."}));

    // The replay clock still holds 7'950, so the search backward passes over 8'000 and finds
    // 5'025. Its lead would begin at 4'975, before the oldest frame at 5'000.
    state->jumpToProblem(-1);
    // 1 s after the oldest frame: the playhead stops on the oldest frame.
    EXPECT_EQ(services->calls().back(), "seek(5000)");
    timers.advance(4.1);
    EXPECT_TRUE(state->alertsModel.alerts().empty());

    // A direction of 0 is no jump and must not even flash a notice. The list was emptied by the
    // timer just above, so any notice would show.
    state->jumpToProblem(0);
    EXPECT_TRUE(state->alertsModel.alerts().empty());

    // The marker ahead of Program airs in 30 s (with the delay off: no airing text).
    state->replayModel.markers.set({marker(9'975)});
    state->jumpToProblem(1);
    EXPECT_EQ(state->alertsModel.alerts().back().detail, "Airs in 30.0 s. The playhead is 2 s before it.");
    state->settings().programDelayEnabled.set(false);
    state->jumpToProblem(-1);
    state->jumpToProblem(1);
    EXPECT_EQ(state->alertsModel.alerts().back().detail, "The playhead is 2 s before it.");
}

TEST_F(ProblemSpotsTest, JumpsAreRefusedAloudWithNothingToFind) {
    state->sidebar.set(SidebarItem::replay);
    state->replayModel.markers.set({marker(6'000)});
    ClocksSnapshot clocks = state->clocks.snapshot();
    clocks.replayFrame = 7'000;
    state->clocks.apply(clocks);
    // The position counts as 7'050, past the only marker, so nothing is found ahead. The jump back
    // then finds 6'000 and seeks to 5'950.
    state->jumpToProblem(1);
    state->jumpToProblem(-1);
    EXPECT_EQ(services->calls().back(), "seek(5950)");
    // Parked there, 2 s before the marker: nothing before it.
    clocks.replayFrame = 5'950;
    state->clocks.apply(clocks);
    state->jumpToProblem(-1);
    const std::string detail =
        "Problems are Problem markers (P), places with no signal or skipped frames, and sound at full level.";
    // The timers never advance in this part, so the notices of all three jumps are still listed in
    // the order they were made.
    EXPECT_EQ(alertTexts(), (Calls{"No problems ahead / " + detail, "Problem marker / It has aired. The playhead is 2 s before it.",
                                   "No problems before this / " + detail}));

    // No live or oldest frame, an open archive, or a live frame before the oldest.
    const std::function<void()> nothing[] = {
        [&] { setFrames(9'225, std::nullopt, 5'000); },
        [&] { setFrames(9'225, 10'000, std::nullopt); },
        [&] { setFrames(9'225, 4'000, 5'000); },
        [&] { state->replayModel.archive.set(ArchiveStatus{}); },
    };
    for (const auto& make : nothing) {
        SetUp();
        spoken.clear();
        make();
        state->jumpToProblem(1);
        EXPECT_EQ(alertTexts(), (Calls{"Nothing recorded yet / Problems are found in the live recording."}));
        // Each refusal is spoken exactly once, along with the notice on screen.
        EXPECT_EQ(spoken.size(), 1u);
    }
}

TEST_F(ProblemSpotsTest, InEditModeTheReviewPlayheadMovesAndProgramStays) {
    // The sidebar is left as it was and no review is open, so the search starts from the Program
    // frame at 9'225.
    state->replayModel.markers.set({marker(9'500)});
    state->jumpToProblem(1);
    // From Program at 9 225 the review opens and moves; Program is not asked to move.
    EXPECT_TRUE(state->replayModel.isReviewing());
    // The complete list of calls, which rules out any seek besides the opening of the review.
    EXPECT_EQ(services->calls(), (Calls{"reviewEnter(9225)"}));
    // The marker is 9'500 - 9'225 = 275 frames ahead of Program, which is 11.0 s.
    EXPECT_EQ(state->alertsModel.alerts().back().detail, "Airs in 11.0 s. The playhead is 2 s before it.");
    // Parked 2 s before it, the review cursor now skips it.
    services->reviewFrame = 9'450;
    state->jumpToProblem(1);
    EXPECT_EQ(state->alertsModel.alerts().back().title, "No problems ahead");
}

}  // namespace
}  // namespace velmorant
