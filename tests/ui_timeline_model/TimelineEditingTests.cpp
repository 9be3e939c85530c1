/*
 * Drives the timeline's pointer gestures, menus and actions without a window and checks which
 * editing operations they ask for. Pointer events go through the gestures, which turn positions
 * into frames, keep the state of the drag in the interaction and call the target; a recorder
 * stands in for it and lists the calls as text. Pure functions for hits, guide texts, thumbnails
 * and marker announcements are checked directly. A drag must be reported as press, moves and
 * release in that order, since the press decides whether it becomes a marker press, a trim or a
 * tool drag.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TimelineEditRecorder.h"
#include "ModelTestSupport.h"
#include "capture/TimeFormatter.h"
#include "ui/timeline/model/TimelineEditing.h"
#include "ui/timeline/model/TimelineInteraction.h"

namespace velmorant {
namespace {

using Calls = std::vector<std::string>;
constexpr double nanEdit = std::numeric_limits<double>::quiet_NaN();

// One frame per point right of the 28-point label column: frame f lies at x = 28 + f.
double xOf(double frame) { return 28 + frame; }

// Joins the gestures to a recorder and notes each cursor change as "push" or "pop". The callback
// holds this, so a Rig must stay where it was made, and the members the gestures are built from
// come before them.
struct Rig {
    TimelineInteraction interaction;
    test::TimelineEditRecorder target;
    Calls cursor;
    TimelineGestures gestures{interaction, target, [this](bool on) { cursor.push_back(on ? "push" : "pop"); }};
    // A label column of 28 points, frame 0 at its right edge and one point per frame, so distances
    // in points and in frames are the same.
    TimelineGeom geom{28, 0, 1};

    /// Press at the first x, move through the others, release at the last.
    void drag(const std::vector<double>& xs, double y = 60, bool alt = false, std::optional<double> endY = {}) {
        const QPointF start(xs.front(), y);
        // The press is a change event with no translation. Later translations are measured from
        // it, and the thresholds of 2 and 3 points work on them.
        gestures.dragChanged(start, {0, 0}, geom);
        for (size_t i = 1; i < xs.size(); ++i) gestures.dragChanged(QPointF(xs[i], y), QPointF(xs[i], y) - start, geom);
        const QPointF end(xs.back(), endY.value_or(y));
        gestures.dragEnded(end, end - start, geom, alt);
    }
    // With a single position there are no moves, only a press and a release in the same place.
    void click(double x, double y = 60, bool alt = false) { drag({x}, y, alt); }
};

ReplayMarker markerAt(int64_t frame, MarkerCategory category = MarkerCategory::goal, std::string label = "GOAL") {
    ReplayMarker m;
    m.id = Uuid::random();
    m.frame = frame;
    m.category = category;
    m.label = std::move(label);
    return m;
}

TEST(TimelineGestures, eachToolAndFocusCallsItsOperationsDuringAndAtTheEndOfADrag) {
    struct Case {
        const char* name;
        bool replay;
        EditTool tool;
        std::vector<double> frames;
        bool alt;
        Calls expected;
    };
    // Selections exclude their end, so a click on 500 selects 500 to 501. Dragged left to 480 the
    // range becomes 480 to 501 and still holds the anchor frame. The blade cuts only at the
    // release, while a deck seek is repeated there, which is why its last call appears twice.
    const std::vector<Case> cases{
        {"pointer click seeks the review", false, EditTool::pointer, {500}, false, {"reviewSeek(500)"}},
        {"Alt-click also selects the segment", false, EditTool::pointer, {500}, true,
         {"reviewSeek(500)", "selectSegment(500)"}},
        {"pointer drag scrubs", false, EditTool::pointer, {500, 510, 520}, false,
         {"reviewSeek(500)", "reviewSeek(510)", "reviewSeek(520)"}},
        {"Alt held over a drag of 3 points selects nothing", false, EditTool::pointer, {500, 503}, true,
         {"reviewSeek(500)", "reviewSeek(503)"}},
        {"range click selects one frame", false, EditTool::range, {500}, false,
         {"selectRange(500,501)", "reviewSeek(500)"}},
        {"range drag right takes anchor and pointer", false, EditTool::range, {500, 520}, false,
         {"selectRange(500,501)", "reviewSeek(500)", "selectRange(500,521)", "reviewSeek(520)"}},
        {"range drag left takes anchor and pointer too", false, EditTool::range, {500, 480}, false,
         {"selectRange(500,501)", "reviewSeek(500)", "selectRange(480,501)", "reviewSeek(480)"}},
        {"blade waits for the release", false, EditTool::blade, {500, 505, 510}, false,
         {"blade(510)", "reviewSeek(510)"}},
        {"Vazaro focus seeks the deck with the pointer", true, EditTool::pointer, {500, 510}, false,
         {"deckSeek(500)", "deckSeek(510)", "deckSeek(510)"}},
        {"Vazaro focus seeks the deck with the range tool", true, EditTool::range, {500, 510}, false,
         {"deckSeek(500)", "deckSeek(510)", "deckSeek(510)"}},
        {"Vazaro focus seeks the deck with the blade", true, EditTool::blade, {500}, false,
         {"deckSeek(500)", "deckSeek(500)"}},
    };
    for (const Case& c : cases) {
        // A new rig for each case, so no drag state or recorded call carries over.
        Rig rig;
        rig.target.replay = c.replay;
        rig.target.editTool = c.tool;
        std::vector<double> xs;
        for (const double f : c.frames) xs.push_back(xOf(f));
        rig.drag(xs, 60, c.alt);
        EXPECT_EQ(rig.target.calls, c.expected) << c.name;
        // The anchor must be gone after the release, or the next drag would start from it.
        EXPECT_FALSE(rig.interaction.dragStartFrame) << c.name;
        EXPECT_TRUE(rig.cursor.empty()) << c.name;
    }
}

TEST(TimelineGestures, framesAreHeldToTheArchiveOrTheAvailableFramesAndTheLabelColumnIsNoFrame) {
    Rig rig;
    rig.target.available = FrameRange{100, 900};
    // The press and both moves lie past 900 and are held there. The release adds no seek of its
    // own with the pointer.
    rig.drag({xOf(950), xOf(2000), 5000});  // the drag leaves the canvas to the right
    EXPECT_EQ(rig.target.take(), (Calls{"reviewSeek(900)", "reviewSeek(900)", "reviewSeek(900)"}));
    // Once an archive is open its range takes the place of the available frames, so frame 50
    // becomes 200 and not 100.
    rig.target.archive = FrameRange{200, 300};
    rig.click(xOf(50));
    EXPECT_EQ(rig.target.take(), (Calls{"reviewSeek(200)"}));
    rig.target.archive.reset();
    rig.target.available.reset();
    // With neither range there is nothing to hold the frame to, and 5000 passes through.
    rig.click(xOf(5000));
    EXPECT_EQ(rig.target.take(), (Calls{"reviewSeek(5000)"}));

    // Into the label column: the events there change nothing, and a blade released there cuts
    // nothing.
    rig.target.editTool = EditTool::range;
    // The x values 20 and 4 lie left of the 28-point column edge, so only the press at frame 10
    // selects and seeks.
    rig.drag({xOf(10), 20, 4});
    EXPECT_EQ(rig.target.take(), (Calls{"selectRange(10,11)", "reviewSeek(10)"}));
    rig.target.editTool = EditTool::blade;
    rig.drag({xOf(10), 4});
    EXPECT_TRUE(rig.target.take().empty());
    // Locations that are not numbers are no frame either.
    rig.target.editTool = EditTool::pointer;
    // A comparison with NaN is false, so a plain range check might let it through and make a frame
    // of it.
    rig.drag({nanEdit});
    EXPECT_TRUE(rig.target.take().empty());
}

TEST(TimelineGestures, aMarkerPressSeeksAndSelectsUnlessItMovesThreePoints) {
    Rig rig;
    const ReplayMarker goal = markerAt(500);
    rig.target.markerList = {goal};
    // The press is 2 points from the marker, and the deck goes to the marker's own frame, 500, not
    // to the pressed 502. Both calls come at the release.
    rig.drag({xOf(502), xOf(504)}, 10);  // 2 points: still a press on the marker
    EXPECT_EQ(rig.target.take(), (Calls{"deckSeek(500)", "selectMarker"}));
    EXPECT_EQ(rig.target.selected, goal.id);
    EXPECT_FALSE(rig.interaction.pressedMarker);

    // Moved 3 points: a plain range drag anchored at the frame of that event.
    rig.target.editTool = EditTool::range;
    // The anchor is 505, where the movement reached 3 points, not the press at 502. Hence the
    // first selection is 505 to 506.
    rig.drag({xOf(502), xOf(505), xOf(520)}, 10);
    EXPECT_EQ(rig.target.take(), (Calls{"selectRange(505,506)", "reviewSeek(505)", "selectRange(505,521)",
                                        "reviewSeek(520)"}));
    // Vertically too.
    rig.target.editTool = EditTool::pointer;
    const QPointF start(xOf(500), 10);
    rig.gestures.dragChanged(start, {0, 0}, rig.geom);
    // The x doesn't change, so only the 3 points downwards can end the marker press.
    rig.gestures.dragChanged(QPointF(xOf(500), 13), {0, 3}, rig.geom);
    EXPECT_FALSE(rig.interaction.pressedMarker);
    EXPECT_EQ(rig.target.take(), (Calls{"reviewSeek(500)"}));
    // Finishes the drag so that no press is left open in the rig.
    rig.gestures.dragEnded(QPointF(xOf(500), 13), {0, 3}, rig.geom, false);
}

TEST(TimelineGestures, markerHitsTakeTheNearestWithinTheRadiusAndTheFirstOnATie) {
    const TimelineGeom geom{28, 0, 1};
    const ReplayMarker near4 = markerAt(504), far5 = markerAt(495), twinA = markerAt(600), twinB = markerAt(600),
                       far7 = markerAt(707);
    // The marker 5 points away is stored before the one 4 points away, so taking the first within
    // reach would give the wrong one.
    const std::vector<ReplayMarker> markers{far5, near4, twinA, twinB, far7};
    const auto hit = [&](double x, double y) { return TimelineHits::marker(QPointF(x, y), geom, markers, 6); };
    ASSERT_TRUE(hit(xOf(500), 10));
    EXPECT_EQ(hit(xOf(500), 10)->id, near4.id);
    ASSERT_TRUE(hit(xOf(600), 10));
    EXPECT_EQ(hit(xOf(600), 10)->id, twinA.id);  // markers sharing a frame: the first stored
    EXPECT_FALSE(hit(xOf(700), 10));             // 7 points away
    // Exactly 6 points from the marker at 707 and on row 24: both limits are included.
    EXPECT_TRUE(hit(xOf(701), 24));              // the zone's lowest row
    EXPECT_FALSE(hit(xOf(707), 24.5));
    EXPECT_FALSE(hit(nanEdit, 10));
}

TEST(TimelineGestures, onlyEdgesProgramHasNotReachedAreOfferedOutsideTheMarkerZone) {
    const TimelineGeom geom{28, 0, 1};
    const std::vector<HalfOpenFrameRange> one{{300, 400}};
    const auto edge = [&](double frame, TimelineHits::EdgeInputs in, const std::vector<HalfOpenFrameRange>& ranges,
                          double y = 60) { return TimelineHits::cutEdge(QPointF(xOf(frame), y), geom, in, ranges); };
    TimelineHits::EdgeInputs in;
    in.programFrame = 100;
    // An edge is caught up to 5 points away: 305 still finds the start at 300, 306 does not.
    EXPECT_EQ(edge(305, in, one), (TimelineTrim{{300, 400}, CutEdge::start}));
    EXPECT_EQ(edge(395, in, one), (TimelineTrim{{300, 400}, CutEdge::end}));
    EXPECT_FALSE(edge(306, in, one));
    EXPECT_FALSE(edge(305, in, one, 24));  // the marker zone
    in.programFrame = 350;                 // Program inside: only the end
    EXPECT_FALSE(edge(300, in, one));
    EXPECT_EQ(edge(400, in, one), (TimelineTrim{{300, 400}, CutEdge::end}));
    // The range ends before 400, so 399 is its last frame and its end has aired too.
    in.programFrame = 399;  // Program on the last removed frame: nothing left to trim
    EXPECT_FALSE(edge(400, in, one));
    in.programFrame = 100;

    struct Refused {
        const char* name;
        TimelineHits::EdgeInputs in;
    };
    std::vector<Refused> refused;
    // The inputs are Vazaro focus, tool, archive and Program frame. Each entry changes one thing
    // from a case that is accepted, so a refusal can only come from that.
    for (const EditTool tool : {EditTool::range, EditTool::blade}) refused.push_back({"tool", {false, tool, false, 100}});
    refused.push_back({"Vazaro focus", {true, EditTool::pointer, false, 100}});
    refused.push_back({"archive", {false, EditTool::pointer, true, 100}});
    refused.push_back({"no Program", {false, EditTool::pointer, false, std::nullopt}});
    for (const Refused& r : refused) EXPECT_FALSE(edge(300, r.in, one)) << r.name;

    // An end and the next start equally near: the earlier (the end) wins.
    const std::vector<HalfOpenFrameRange> two{{300, 400}, {410, 500}};
    // 405 is 5 points from both edges. At 406 the end at 400 is out of reach and only the start at
    // 410 is left.
    EXPECT_EQ(edge(405, in, two), (TimelineTrim{{300, 400}, CutEdge::end}));
    EXPECT_EQ(edge(406, in, two), (TimelineTrim{{410, 500}, CutEdge::start}));

    // A thousand ranges: the right one, found in one pass.
    std::vector<HalfOpenFrameRange> many;
    for (int64_t i = 0; i < 1000; ++i) many.push_back({i * 100 + 10, i * 100 + 60});
    const TimelineGeom wide{28, 0, 1};
    // Frame 77710 is the start of the range at index 777.
    EXPECT_EQ(TimelineHits::cutEdge(QPointF(xOf(77710), 60), wide, in, many), (TimelineTrim{{77710, 77760}, CutEdge::start}));
}

TEST(TimelineGestures, aTrimFollowsTheSnappedFrameAndCommitsOnlyAfterTwoPoints) {
    Rig rig;
    rig.target.program = 100;
    rig.target.removed = {{300, 400}};
    rig.target.snapStep = 5;
    // Press on the start edge: the trim begins and the resize cursor shows.
    const QPointF start(xOf(302), 60);
    rig.gestures.dragChanged(start, {0, 0}, rig.geom);
    EXPECT_EQ(rig.interaction.trim(), (TimelineTrim{{300, 400}, CutEdge::start}));
    // The target starts at the edge itself, not at the pressed frame 302, so a press alone doesn't
    // shift the cut.
    EXPECT_EQ(rig.interaction.trimTo(), 300);
    EXPECT_EQ(rig.cursor, (Calls{"push"}));
    // The recorder's snapping in steps of 5 takes 333 down to 330.
    rig.gestures.dragChanged(QPointF(xOf(333), 60), {31, 0}, rig.geom);
    EXPECT_EQ(rig.interaction.trimTo(), 330);
    // While dragging only the interaction changes, for the guide to show. The target hears of the
    // trim once, at the release.
    EXPECT_TRUE(rig.target.calls.empty());
    rig.gestures.dragEnded(QPointF(xOf(333), 200), {31, 140}, rig.geom, false);  // y may be anywhere
    EXPECT_EQ(rig.target.take(), (Calls{"trimRemoval(300..400,start,330)"}));
    EXPECT_FALSE(rig.interaction.trim());
    EXPECT_FALSE(rig.interaction.trimTo());
    EXPECT_EQ(rig.cursor, (Calls{"push", "pop"}));

    // Released after less than 2 points: nothing changes.
    rig.cursor.clear();
    // The pointer moves 1.5 points, which counts as a click on the edge. The cursor is still
    // pushed and popped.
    rig.drag({xOf(399), xOf(400.5)});
    EXPECT_TRUE(rig.target.take().empty());
    EXPECT_EQ(rig.cursor, (Calls{"push", "pop"}));
    // Exactly 2 points.
    rig.drag({xOf(400), xOf(402)});
    // 402 snaps back to 400, so the edge stays in place. The trim is committed all the same,
    // because the distance moved decides and not the result.
    EXPECT_EQ(rig.target.take(), (Calls{"trimRemoval(300..400,end,400)"}));
}

TEST(TimelineGestures, trimGuideSaysRestoreAllAtOrPastTheOppositeEdge) {
    const FrameRate fps30{1, 30};
    const TimelineTrim start{{300, 390}, CutEdge::start}, end{{300, 390}, CutEdge::end};
    // The guide gives what stays removed: 330 to 390 is 60 frames, or 2.0 s at 30 per second. For
    // the end edge it is 300 to 345, 45 frames or 1.5 s.
    EXPECT_EQ(trimGuideText(start, 330, fps30), "Cut 2.0 s");
    EXPECT_EQ(trimGuideText(start, 390, fps30), "Restore all");
    EXPECT_EQ(trimGuideText(start, 500, fps30), "Restore all");
    EXPECT_EQ(trimGuideText(end, 345, fps30), "Cut 1.5 s");
    EXPECT_EQ(trimGuideText(end, 300, fps30), "Restore all");
    // The opposite edge is checked without needing a length, so a rate of zero does no harm here.
    EXPECT_EQ(trimGuideText(end, 250, FrameRate{0, 0}), "Restore all");
}

// Pushes and pops must pair up, or the resize cursor would stay on after the pointer has left. The
// interaction's flag remembers whether one is shown.
TEST(TimelineGestures, hoverFollowsTheFrameAndEveryResizeCursorShownIsTakenBackOnce) {
    Rig rig;
    rig.target.program = 100;
    rig.target.removed = {{300, 400}};
    rig.gestures.hover(QPointF(xOf(250), 60), rig.geom);
    EXPECT_EQ(rig.interaction.hoverFrame(), 250);
    rig.gestures.hover(QPointF(xOf(301), 60), rig.geom);
    rig.gestures.hover(QPointF(xOf(299), 60), rig.geom);  // still on the edge: no second push
    EXPECT_EQ(rig.cursor, (Calls{"push"}));
    rig.gestures.hover(QPointF(20, 60), rig.geom);  // the label column
    EXPECT_FALSE(rig.interaction.hoverFrame());
    EXPECT_EQ(rig.cursor, (Calls{"push", "pop"}));
    rig.gestures.hover(QPointF(xOf(300), 60), rig.geom);  // back onto the edge
    rig.gestures.hover(std::nullopt, rig.geom);           // left the canvas
    // Leaving twice must not pop a second time.
    rig.gestures.hover(std::nullopt, rig.geom);
    EXPECT_EQ(rig.cursor, (Calls{"push", "pop", "push", "pop"}));
    EXPECT_FALSE(rig.interaction.resizeCursor);

    // During a trim the cursor stays until the trim ends, wherever the pointer goes.
    rig.cursor.clear();
    rig.gestures.hover(QPointF(xOf(300), 60), rig.geom);
    // The hover has already pushed the cursor, so the press on the same edge doesn't push again.
    rig.gestures.dragChanged(QPointF(xOf(300), 60), {0, 0}, rig.geom);
    rig.gestures.hover(QPointF(10, 60), rig.geom);
    rig.gestures.hover(std::nullopt, rig.geom);
    EXPECT_EQ(rig.cursor, (Calls{"push"}));
    // The release is in the label column and gives no frame, so the trim keeps its last target,
    // 300.
    rig.gestures.dragEnded(QPointF(5, 60), QPointF(-323, 0), rig.geom, false);
    EXPECT_EQ(rig.cursor, (Calls{"push", "pop"}));
    EXPECT_EQ(rig.target.take(), (Calls{"trimRemoval(300..400,start,300)"}));  // the last target, not the pointer

    // A drag abandoned mid-trim (its release never came) commits nothing and shows no cursor.
    rig.cursor.clear();
    rig.gestures.dragChanged(QPointF(xOf(400), 60), {0, 0}, rig.geom);
    rig.gestures.dragChanged(QPointF(xOf(420), 60), {20, 0}, rig.geom);
    // Clears the trim and takes the cursor back as a release would, but drops the target reached
    // at 420.
    rig.gestures.dragAbandoned();
    EXPECT_EQ(rig.cursor, (Calls{"push", "pop"}));
    EXPECT_FALSE(rig.interaction.trim());
    EXPECT_TRUE(rig.target.take().empty());
}

TEST(TimelineGestures, theCutMenuRestoresAWholeRangeOnlyWhileSomeOfItIsYetToAir) {
    Rig rig;
    rig.target.removed = {{300, 400}, {500, 600}};
    rig.target.program = 350;
    // Program is inside the range, and still the whole of 300 to 400 is offered, not just the part
    // after 350.
    EXPECT_EQ(rig.gestures.restorableAt(320), (HalfOpenFrameRange{300, 400}));  // partly aired
    EXPECT_EQ(rig.gestures.restorableAt(599), (HalfOpenFrameRange{500, 600}));
    EXPECT_FALSE(rig.gestures.restorableAt(450));  // no removal there
    // The end is exclusive, so 600 no longer belongs to the removal, while 599 does.
    EXPECT_FALSE(rig.gestures.restorableAt(600));
    EXPECT_FALSE(rig.gestures.restorableAt(std::nullopt));
    rig.target.program = 399;  // fully aired
    EXPECT_FALSE(rig.gestures.restorableAt(320));
    // Without a Program frame it can't be told what has aired, so nothing is offered.
    rig.target.program.reset();
    EXPECT_FALSE(rig.gestures.restorableAt(520));
    rig.target.program = 100;
    rig.target.replay = true;
    EXPECT_FALSE(rig.gestures.restorableAt(320));
    rig.target.replay = false;
    rig.target.archive = FrameRange{0, 1000};
    EXPECT_FALSE(rig.gestures.restorableAt(320));
}

TEST(TimelineThumbnails, theStepsOfTheVisibleAvailableFramesAreAskedLatestFirst) {
    // Frames lie on multiples of the step. The first is the one at or before the window's start,
    // 20 * 48 = 960, so that the picture covering the left edge is asked for too, and the range to
    // keep begins there.
    const auto request = thumbnailRequest({1000, 1190}, {0, 5000}, 48);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->keep, (FrameRange{960, 1190}));
    EXPECT_EQ(request->frames, (std::vector<int64_t>{1152, 1104, 1056, 1008, 960}));
    // The available frames cut the window.
    EXPECT_EQ(thumbnailRequest({0, 1000}, {900, 950}, 48)->frames, (std::vector<int64_t>{912, 864}));
    EXPECT_FALSE(thumbnailRequest({0, 100}, {200, 300}, 48));  // the window outside
    // A step that is not positive counts as 1; a huge window asks for a bounded number.
    EXPECT_EQ(thumbnailRequest({5, 7}, {0, 10}, 0)->frames, (std::vector<int64_t>{7, 6, 5}));
    // Without the bound this request would list about 2^40 frames.
    EXPECT_LE(thumbnailRequest({0, int64_t(1) << 40}, {0, int64_t(1) << 40}, 1)->frames.size(), 4096u);
}

TEST(TimelineMarkerJump, saysWhereTheJumpWentOrThatThereWasNone) {
    const FrameRate fps30{1, 30};
    const ReplayMarker goalDefault = markerAt(300, MarkerCategory::goal, "GOAL");
    const ReplayMarker goalEmpty = markerAt(330, MarkerCategory::goal, "");
    const ReplayMarker goalNamed = markerAt(360, MarkerCategory::goal, "Header by 9");
    const ReplayMarker moment = markerAt(390, MarkerCategory::bigMoment, "BIG MOMENT");
    const std::vector<ReplayMarker> markers{goalDefault, goalEmpty, goalNamed, moment};
    const auto tc = [&](int64_t f) { return TimeFormatter::timecode(f, fps30); };
    struct Case {
        int direction;
        std::optional<Uuid> before, after;
        std::string expected;
    };
    // The selection before and after the jump tells whether it went anywhere: an unchanged, empty
    // or unknown one means it did not. Only a direction above 0 says "next". A label that is empty
    // or the category's default is left out, so "GOAL" is not spoken after "Goal".
    const std::vector<Case> cases{
        {-1, std::nullopt, std::nullopt, "No previous marker"},
        {1, std::nullopt, std::nullopt, "No next marker"},
        {0, goalDefault.id, goalDefault.id, "No previous marker"},
        {1, goalDefault.id, goalDefault.id, "No next marker"},
        {1, std::nullopt, Uuid::random(), "No next marker"},  // selected marker no longer stored
        {1, std::nullopt, goalDefault.id, "Goal, " + tc(300)},
        {1, std::nullopt, goalEmpty.id, "Goal, " + tc(330)},
        {1, std::nullopt, goalNamed.id, "Goal, Header by 9, " + tc(360)},
        {-1, goalNamed.id, moment.id, "Big Moment, " + tc(390)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(markerJumpAnnouncement(c.direction, c.before, c.after, markers, fps30), c.expected) << c.expected;
}

const FrameRate canvasRate{1, 30};

TEST(TimelineCanvas, aMarkerJumpIsSpoken) {
    std::vector<std::string> spoken;
    test::SpokenLines voice(spoken);
    test::TimelineEditRecorder target;
    ReplayMarker goal;
    goal.id = Uuid::random();
    goal.frame = 450;
    goal.category = MarkerCategory::goal;
    goal.label = "";
    target.markerList = {goal};
    // jumpSelects is still empty, so the jump leaves the selection as it was and the absence of a
    // marker is spoken.
    jumpToMarkerSpoken(target, -1);
    // From here the recorder selects this marker when asked to jump, and the announcement picks up
    // the new selection.
    target.jumpSelects = goal.id;
    jumpToMarkerSpoken(target, 1);
    EXPECT_EQ(spoken, (std::vector<std::string>{"No previous marker", "Goal, " + TimeFormatter::timecode(450, canvasRate)}));
}

TEST(TimelineActions, bladeAtPlayheadPostsTheRefusalElseBladesAtTheEditCursor) {
    test::TimelineEditRecorder target;
    const auto blade = [&] {
        performTimelineAction(TimelineAction::bladeAtPlayhead, target, nullptr);
        return target.take();
    };
    target.cursor = 700;
    // The cursor at 700 is valid, but a refusal comes first: it is posted and nothing is cut.
    target.refusal = std::make_pair(std::string("Can't Blade Here"), std::string("Program passed it."));
    EXPECT_EQ(blade(), (Calls{"postRefusal(Can't Blade Here)"}));
    target.refusal.reset();
    EXPECT_EQ(blade(), (Calls{"blade(700)"}));
    target.cursor.reset();
    // Without an edit cursor there is no frame to cut at, and no refusal is posted either.
    EXPECT_TRUE(blade().empty());

    std::optional<TimelineFraming> chosen;
    // Framing belongs to the view, so this action answers through the callback instead of calling
    // the target.
    performTimelineAction(TimelineAction::latestFraming, target, [&](TimelineFraming f) { chosen = f; });
    EXPECT_EQ(chosen, TimelineFraming::live);
    for (const auto& [action, call] : std::vector<std::pair<TimelineAction, std::string>>{
             {TimelineAction::setIn, "deckSetIn"},
             {TimelineAction::setOut, "deckSetOut"},
             {TimelineAction::goTo, "deckGoTo"},
             {TimelineAction::nextMarker, "jumpToMarker(1)"},
             {TimelineAction::previousMarker, "jumpToMarker(-1)"},
             {TimelineAction::removeSelection, "rippleDeleteSelection"}}) {
        // These actions don't use the framing callback, so none is given, and each must lead to
        // exactly one call.
        performTimelineAction(action, target, nullptr);
        EXPECT_EQ(target.take(), (Calls{call}));
    }
}

}  // namespace
}  // namespace velmorant
