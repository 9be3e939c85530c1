/*
 * Checks the words the timeline gives to its state: the spoken summary, the selection text, the
 * list of named actions and the hover line. Most tests start from plain input structs, change a
 * field or two and compare strings, with liveInputs as the shared baseline. Two tests go through a
 * fake AppState to check that the inputs are gathered correctly from the model, and there each
 * change is followed by a drain before anything is read. Expected timecodes come from the same
 * TimeFormatter the application uses, apart from the few written out in the selection test.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ModelTestSupport.h"
#include "capture/TimeFormatter.h"
#include "ui/timeline/model/TimelineInteraction.h"
#include "ui/timeline/model/TimelineSpeech.h"
#include "ui/timeline/model/TimelineViewport.h"

namespace velmorant {
namespace {

// One frame lasts 1/30 s, so seconds in the expected texts are frame counts divided by 30.
const FrameRate speechRate{1, 30};
std::string tc(int64_t frame, const FrameRate& rate = speechRate) { return TimeFormatter::timecode(frame, rate); }

// Live at 30 fps: one minute shown in Latest, Program 30 s behind live.
TimelineSummaryInputs liveInputs() {
    TimelineSummaryInputs in;
    in.mode = TimelineFramingMode::latest;
    in.window = {0, 1800};
    in.frameRate = speechRate;
    in.programFrame = 900;
    in.captureActive = true;
    in.liveFrame = 1800;
    return in;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(TimelineSummary, readsTheClausesInOrder) {
    EXPECT_EQ(timelineSummary(liveInputs()), "Live recording, Latest framing, 1 minute shown, On Air at " + tc(900) +
                                                 ", Live recording at " + tc(1800) +
                                                 ", 30 seconds not aired yet, 0 markers");
    TimelineSummaryInputs in = liveInputs();
    // A custom framing has no clause of its own, so "Latest framing" disappears and nothing takes
    // its place.
    in.mode = TimelineFramingMode::custom;
    in.playheadFrame = 450;
    // The selection arrives as finished text and is inserted unchanged, including its own comma.
    in.selection = "Selection In " + tc(30) + ", Out not set";
    // 435 - 300 = 135 frames, which is 4.5 seconds.
    in.removed = {{300, 435}};
    in.expiring = true;
    in.gapRuns = 2;
    in.markerCount = 1;
    EXPECT_EQ(timelineSummary(in), "Live recording, 1 minute shown, On Air at " + tc(900) + ", Live recording at " +
                                       tc(1800) + ", 30 seconds not aired yet, playhead at " + tc(450) +
                                       ", Selection In " + tc(30) +
                                       ", Out not set, Removed, 4.5 seconds, the oldest footage is deleted within a "
                                       "minute, 2 gaps in the recording (no signal or skipped frames), 1 marker");
}

TEST(TimelineSummary, clausesFollowTheStateOfTheFootage) {
    struct Case {
        const char* name;
        std::function<void(TimelineSummaryInputs&)> change;
        std::vector<std::string> present, absent;
    };
    // Each case changes the baseline and lists fragments that must and must not occur, so an
    // unrelated clause can change without breaking it. The build countdown is target minus
    // progress, 10 - 3 = 7, and stops at 0 once the target is passed. Bypassing the delay drops
    // the "not aired yet" clause but keeps the On Air position.
    const std::vector<Case> cases{
        {"archive",
         [](auto& in) {
             in.archiveName = "Cup Final";
             // Capture stays active on purpose: an open archive must suppress the live, On Air and
             // not-aired clauses even while recording goes on.
             in.captureActive = true;
         },
         {"Archive Cup Final, "},
         {"Live recording", "On Air at", "not aired yet"}},
        {"building",
         [](auto& in) { in.build = DelayBuild{3, 10}; },
         {"delay building, Program starts in 7 seconds"},
         {"not aired yet"}},
        {"built past its target", [](auto& in) { in.build = DelayBuild{12, 10}; }, {"Program starts in 0 seconds"}, {}},
        {"Program shows live past the delay", [](auto& in) { in.removeBypass = true; }, {"On Air at"}, {"not aired yet"}},
        {"capture stopped", [](auto& in) { in.captureActive = false; }, {}, {"Live recording at"}},
        {"no Program", [](auto& in) { in.programFrame.reset(); }, {}, {"On Air at", "not aired yet"}},
        {"a single frame at 1 fps",
         [](auto& in) {
             in.frameRate = FrameRate{1, 1};
             // Equal bounds count as one frame, which at 1 fps reads as one second and not zero.
             in.window = {500, 500};
         },
         {"Latest framing, 1 second shown"},
         {}},
        {"Up Next", [](auto& in) { in.mode = TimelineFramingMode::upNext; }, {"Up Next framing, 1 minute shown"}, {}},
        {"125 s removed", [](auto& in) { in.removed = {{0, 3750}}; }, {"Removed, 2 minutes, 5 seconds"}, {}},
        {"60 s removed", [](auto& in) { in.removed = {{0, 1800}}; }, {"Removed, 1 minute"}, {}},
        {"59.96 s removed at 25 fps",
         [](auto& in) {
             in.frameRate = FrameRate{1, 25};
             // 1499 / 25 = 59.96 s. The choice between seconds and minutes is made before
             // rounding, so the text reads 60.0 seconds where a full 1800 frames at 30 fps reads 1
             // minute.
             in.removed = {{0, 1499}};
         },
         {"Removed, 60.0 seconds"},
         {}},
        {"a pause shortened",
         [](auto& in) {
             in.removed = {{300, 435}};
             // The same range listed as automatic changes the wording from a removal to a
             // shortened pause; the duration is still taken from the range.
             in.automatic = {{300, 435}};
         },
         {"Pause shortened, 4.5 seconds"},
         {"Removed"}},
        {"partly visible removal counts whole", [](auto& in) { in.removed = {{-3000, 750}}; },
         {"Removed, 2 minutes, 5 seconds"}, {}},
        {"removals outside the window",
         [](auto& in) { in.removed = {{-500, 0}, {1800, 1900}}; },
         {},
         {"Removed"}},
        {"one gap", [](auto& in) { in.gapRuns = 1; }, {"1 gap in the recording (no signal or skipped frames)"}, {}},
        {"markers", [](auto& in) { in.markerCount = 12; }, {", 12 markers"}, {}},
    };
    // Removals are chosen by overlap with the window but measured whole: {-3000, 750} shows 750
    // frames yet counts 3750, or 125 s. The upper bound is exclusive, so {-500, 0} and {1800,
    // 1900} merely touch the window {0, 1800} and are left out.
    for (const Case& c : cases) {
        TimelineSummaryInputs in = liveInputs();
        c.change(in);
        const std::string text = timelineSummary(in);
        for (const auto& part : c.present) EXPECT_TRUE(has(text, part)) << c.name << ": " << text;
        for (const auto& part : c.absent) EXPECT_FALSE(has(text, part)) << c.name << ": " << text;
    }
}

TEST(TimelineSummary, anArchiveNeverHearsThatItsOldestFootageIsDeleted) {
    test::FakeAppState app;
    // With 90 s of buffer at 30 fps, frames below 10000 - 30 * 30 = 9100 leave within a minute,
    // and the oldest is 8000, so live footage does expire here.
    app->engine.mutate([](EngineStatus& engine) {
        engine.hasFrames = true;
        engine.frameRate = speechRate;
        engine.liveFrame = 10000;
        engine.oldestFrame = 8000;
        engine.bufferConfiguredSeconds = 90;
        engine.keepsWholeRecording = false;
    });
    // The live and oldest frames are set in the clocks as well as in the engine status, with equal
    // values, so both sources agree.
    ClocksSnapshot clocks = app->clocks.snapshot();
    clocks.liveFrame = 10000;
    clocks.oldestFrame = 8000;
    app->clocks.apply(clocks);
    app.drain();
    TimelineInteraction interaction;
    // Rebuilds the viewport, the selection and the summary inputs on every call, so the second
    // call sees the archive and nothing left from the first.
    const auto summaryOf = [&](TimelineFraming preference) {
        const AppState& model = *app;
        const TimelineViewport viewport =
            TimelineViewport::of(TimelineFramingInputs::of(model, &interaction), preference);
        const auto selection =
            TimelineSelectionText::Inputs::of(model, model.replayModel, model.delayEditsModel, model);
        return TimelineSummaryInputs::of(viewport, selection, model, model.replayModel, model.clocks, model, model);
    };
    // Establishes that the warning applies before the archive opens; without this the later check
    // could pass for lack of expiring footage.
    EXPECT_TRUE(summaryOf(TimelineFraming::live).expiring);

    ArchiveStatus archive;
    archive.name = "Cup Final";
    archive.seriesID = Uuid::random();
    archive.format.frameRate = speechRate;
    // Covers the same frames as the live buffer, so the archive itself is what turns the warning
    // off.
    archive.range = {8000, 10000};
    app->replayModel.archive.set(archive);
    app.drain();
    const auto in = summaryOf(TimelineFraming::live);
    EXPECT_FALSE(in.expiring);
    EXPECT_FALSE(has(timelineSummary(in), "deleted within a minute"));
}

TEST(TimelineSelectionWords, theFocusDecidesWhichPointsAreMeant) {
    // The replay Out is inclusive: 108270 - 108162 + 1 = 109 frames, about 3.63 s. The visible
    // text rounds that to 3.6 s and the spoken one to 4 seconds.
    const int64_t in0 = (3600 + 5) * 30 + 12, out0 = (3600 + 9) * 30;  // 109 frames
    TimelineSelectionText::Inputs replay;
    replay.replayFocus = true;
    replay.frameRate = speechRate;
    // With no points set, replay focus gives text only when the flag is true; without replay focus
    // an empty selection gives nothing even then.
    EXPECT_FALSE(TimelineSelectionText::text(replay, false));
    EXPECT_EQ(TimelineSelectionText::text(replay, true), "In — · Out —");
    EXPECT_EQ(TimelineSelectionText::accessibility(replay, true), "Selection In not set, Out not set");
    replay.inPoint = in0;
    EXPECT_EQ(TimelineSelectionText::accessibility(replay, true), "Selection In 01:00:05:12, Out not set");
    replay.outPoint = out0;
    EXPECT_EQ(TimelineSelectionText::text(replay, true), "In 01:00:05:12 · Out 01:00:09:00 · Duration 3.6 s");
    EXPECT_EQ(TimelineSelectionText::accessibility(replay, true),
              "Selection In 01:00:05:12, Out 01:00:09:00, duration 4 seconds");
    // In - 1 is the nearest Out for which the inclusive count drops to zero. The points themselves
    // are still returned, just without a duration.
    replay.outPoint = in0 - 1;  // Out before In: no duration
    EXPECT_FALSE(TimelineSelectionText::parts(replay, true)->hasDuration);

    TimelineSelectionText::Inputs edit;
    edit.frameRate = speechRate;
    EXPECT_FALSE(TimelineSelectionText::parts(edit, true));
    edit.editOut = 100;  // exclusive: the Out shown is the frame before
    EXPECT_EQ(TimelineSelectionText::text(edit, false), "In — · Out " + tc(99));
    edit.editIn = in0;
    // One past the last frame, because the edit Out is exclusive; this gives the same 109 frames
    // as the replay selection above.
    edit.editOut = out0 + 1;
    const auto parts = TimelineSelectionText::parts(edit, false);
    ASSERT_TRUE(parts);
    EXPECT_TRUE(parts->hasDuration);
    EXPECT_NEAR(parts->seconds, 109.0 / 30, 1e-9);
}

TEST(TimelineActionList, dependsOnFocusFramingAndSelection) {
    // Keeps the order of the list, so the comparisons below check the sequence as well as the
    // contents.
    const auto names = [](bool replay, TimelineFramingMode mode, bool duration) {
        std::vector<std::string> out;
        for (const auto& item : timelineActions(replay, mode, duration)) out.push_back(item.name);
        return out;
    };
    using Names = std::vector<std::string>;
    // A duration is passed here, yet neither the blade nor the removal is offered, since both
    // belong to editing without replay focus. "Latest Framing" appears for any of these framings
    // except Latest itself.
    EXPECT_EQ(names(true, TimelineFramingMode::upNext, true),
              (Names{"Set In", "Set Out", "Cue Vazaro", "Next Marker", "Previous Marker", "Latest Framing"}));
    EXPECT_EQ(names(false, TimelineFramingMode::latest, false),
              (Names{"Set In", "Set Out", "Go to Program", "Next Marker", "Previous Marker", "Blade at Playhead"}));
    EXPECT_EQ(names(false, TimelineFramingMode::custom, true),
              (Names{"Set In", "Set Out", "Go to Program", "Next Marker", "Previous Marker", "Latest Framing",
                     "Blade at Playhead", "Remove Selection"}));
}

TEST(TimelineHoverLine, endsWithTheAirStatusOnlyWhereItIsKnown) {
    const Date date = Date{} + std::chrono::hours(24 * 365 * 55);
    const std::string head = TimeFormatter::clockWithTenths(date) + "  " + tc(600);
    struct Case {
        bool archive;
        std::optional<int64_t> program;
        bool bypass;
        std::string tail;
    };
    // The hovered frame is 600. Program at 600 or beyond means it has aired; at 599 it has not.
    // The bypass flag silences only the "not aired yet" claim and leaves "aired" standing. An
    // archive or an unknown Program position gives no status at all.
    const std::vector<Case> cases{
        {false, 600, false, " · aired"},        {false, 700, false, " · aired"},
        {false, 599, false, " · not aired yet"}, {false, 599, true, ""},
        {false, 600, true, " · aired"},         {true, 700, false, ""},
        {false, std::nullopt, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timelineHoverLine(600, date, speechRate, c.archive, c.program, c.bypass), head + c.tail) << c.tail;
}

TEST(TimelineHoverLine, startsAtTheSeriesStartAndNeedsOne) {
    test::FakeAppState app;
    app->engine.mutate([](EngineStatus& engine) {
        engine.hasFrames = true;
        engine.frameRate = speechRate;
    });
    app.drain();
    const auto hoverLine = [&app](std::optional<int64_t> frame) {
        return timelineHoverLine(*app, app->replayModel, app->clocks, *app, frame);
    };
    // Frames and a rate are present, but without a start date no clock time can be worked out, so
    // there is no line even for frame 0.
    EXPECT_FALSE(hoverLine(0));
    // The 1234 ms put the start between whole seconds, so a result that dropped the fraction would
    // show in the tenths.
    const Date start = Date{} + std::chrono::hours(24 * 365 * 55) + std::chrono::milliseconds(1234);
    app->engine.mutate([&](EngineStatus& engine) { engine.seriesStartDate = start; });
    app.drain();
    EXPECT_EQ(hoverLine(0), TimeFormatter::clockWithTenths(start) + "  " + tc(0));
    // 45 frames at 30 fps are 1.5 s after the start. No air status follows, as this state has no
    // Program position.
    EXPECT_EQ(hoverLine(45),
              TimeFormatter::clockWithTenths(start + std::chrono::milliseconds(1500)) + "  " + tc(45));
    EXPECT_FALSE(hoverLine(std::nullopt));
}

}  // namespace
}  // namespace velmorant
