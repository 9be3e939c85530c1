/*
 * Checks how TimelineCuts tells automatic ranges apart, picks automatic removals out of a list of
 * decisions and finds the segment around a frame. The tests feed tables of plain values to static
 * functions, so no state passes from one case to the next. Two kinds of range meet here:
 * HalfOpenFrameRange leaves its end out, while the window given as FrameRange includes its upper
 * bound.
 */
#include <gtest/gtest.h>

#include "timeline/TimelineCuts.h"

namespace velmorant {
namespace {

using Ranges = std::vector<HalfOpenFrameRange>;

EditDecision decision(int64_t start, int64_t end, EditAction action, bool automatic) {
    EditDecision d;
    d.sourceStart = start;
    d.sourceEnd = end;
    d.action = action;
    d.isAutomatic = automatic;
    return d;
}

// The overlap lengths are added without merging the stretches and compared with the length of the
// range. For 100 to 160 that length is 60: {90, 130} and {140, 200} give 30 + 20 = 50 and fall
// short, while {100, 130} listed twice gives 60 and passes.
TEST(TimelineCuts, IsAutomaticSumsTheOverlapsOfEveryAutomaticStretch) {
    struct Case {
        const char* what;
        HalfOpenFrameRange range;
        Ranges automatic;
        bool expected;
    };
    const Case cases[] = {
        {"no automatic stretch", {100, 160}, {}, false},
        {"empty range, non-empty list", {100, 100}, {{0, 1}}, true},
        {"half by one, half by another", {100, 160}, {{90, 130}, {130, 200}}, true},
        {"covered in part", {100, 160}, {{90, 130}, {140, 200}}, false},
        {"one stretch covering all", {100, 160}, {{100, 160}}, true},
        {"overlapping stretches each count", {100, 160}, {{100, 130}, {100, 130}}, true},
        {"touching only at the edge", {100, 160}, {{160, 200}, {0, 100}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(TimelineCuts::isAutomatic(c.range, c.automatic), c.expected) << c.what;
}

TEST(TimelineCuts, AutomaticRangesTakeAutomaticRemovalsTouchingTheWindowInTheirOrder) {
    const std::vector<EditDecision> decisions{
        decision(500, 520, EditAction::remove(), true),   // after the window
        decision(300, 340, EditAction::remove(), true),
        decision(200, 250, EditAction::remove(), false),  // the operator's
        decision(150, 210, EditAction::remove(), true),
        decision(220, 230, EditAction::cut(), true),       // not a removal
        decision(50, 100, EditAction::remove(), true),     // ends at the window's lower bound
        decision(100, 101, EditAction::remove(), true),    // ends just inside it
        decision(400, 400, EditAction::remove(), true),    // starts at the upper bound, empty
    };
    // An edit counts when its end is above 100 and its start is at most 400. The result follows
    // the order of the decisions, not of their starts.
    EXPECT_EQ(TimelineCuts::automaticRanges(decisions, FrameRange{100, 400}),
              (Ranges{{300, 340}, {150, 210}, {100, 101}, {400, 400}}));
}

TEST(TimelineCuts, AnAutomaticEditEndingBeforeItStartsIsTheEmptyStretchAtItsStart) {
    struct Case {
        int64_t start, end;
        bool kept;
    };
    // Kept only when lower bound < start ≤ upper bound.
    const Case cases[] = {{150, 120, true}, {100, 90, false}, {200, 10, true}, {201, 10, false}, {99, 50, false}};
    for (const Case& c : cases) {
        // The edit is judged as if its end were its start: {100, 90} acts as {100, 100}, whose end
        // is not above the lower bound, while {200, 10} acts as {200, 200} and stays.
        const Ranges got =
            TimelineCuts::automaticRanges({decision(c.start, c.end, EditAction::remove(), true)}, FrameRange{100, 200});
        EXPECT_EQ(got, (c.kept ? Ranges{{c.start, c.start}} : Ranges{})) << c.start << " " << c.end;
    }
}

TEST(TimelineCuts, SegmentLiesBetweenTheBoundariesAroundTheFrame) {
    struct Case {
        const char* what;
        int64_t frame;
        std::vector<int64_t> cuts;
        Ranges removed;
        int64_t end;
        std::optional<HalfOpenFrameRange> expected;
    };
    // At 250 the lower boundary is 200, the greatest of 100 and the removed end 200, and the upper
    // one is 300. Where only one side has a boundary, 0 or end + 1 stands in for the other. The
    // bounds of a removed range around the frame do not count, so 130 reaches out to the cuts.
    const Case cases[] = {
        {"no boundaries", 50, {}, {}, 1000, std::nullopt},
        {"on a cut point", 100, {100, 200}, {}, 1000, HalfOpenFrameRange{100, 200}},
        {"before the first cut", 50, {100}, {}, 1000, HalfOpenFrameRange{0, 100}},
        {"at a removed upper bound", 160, {}, {{100, 160}}, 1000, HalfOpenFrameRange{160, 1001}},
        {"inside a removed range", 130, {50, 300}, {{100, 160}}, 1000, HalfOpenFrameRange{50, 300}},
        {"inside a removed range without cuts", 130, {}, {{100, 160}}, 1000, std::nullopt},
        {"cut before, nothing after", 700, {600}, {}, 1000, HalfOpenFrameRange{600, 1001}},
        {"frame past the end", 1200, {600}, {}, 1000, HalfOpenFrameRange{600, 1001}},
        {"that cut after the end", 1200, {1100}, {}, 1000, std::nullopt},
        {"order of the lists", 250, {400, 100, 300}, {{500, 600}, {150, 200}}, 1000, HalfOpenFrameRange{200, 300}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimelineCuts::segment(c.frame, c.cuts, c.removed, c.end), c.expected) << c.what;
}

}  // namespace
}  // namespace velmorant
