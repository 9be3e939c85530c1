/*
 * Drives ProgramTimeline through operator and automatic edits and checks what it derives from
 * them: the removed ranges, the cut points, the undo and redo state, the log lines and the change
 * callback. Results are compared with hand-written ranges and with slow reference versions that
 * work frame by frame or range by range. Two further tests pin the locking rule that callbacks and
 * log lines come after the timeline's lock is released, and one pins that the per-frame queries do
 * not allocate. Removed ranges are half-open while FrameRange queries include both ends, so many
 * expected numbers turn on that one-frame difference.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "AllocationCounter.h"
#include "delay/ProgramTimeline.h"
#include "support/TestSupport.h"

using namespace velmorant;

namespace {

// One date for all the helpers' decisions. The parse result is dereferenced unchecked during
// static initialisation, so the literal has to stay parseable.
const Date fixedDate = *Json::parseDate("2025-03-01T18:30:05Z");

// Every call draws a new id, so two calls with the same frames give unequal decisions. A test that
// compares later must keep the decision it applied.
EditDecision remove(int64_t start, int64_t end, std::string reason = "Remove") {
    return EditDecision{Uuid::random(), start, end, EditAction::remove(), std::move(reason), fixedDate, false};
}
EditDecision keep(int64_t start, int64_t end, std::string reason = "Restore") {
    return EditDecision{Uuid::random(), start, end, EditAction::keep(), std::move(reason), fixedDate, false};
}
// The trailing true marks the decision as automatic, which is what undo goes by when it passes
// over an entry.
EditDecision automaticRemove(int64_t start, int64_t end) {
    return EditDecision{Uuid::random(), start, end, EditAction::remove(), "Catch-up", fixedDate, true};
}

// Each pair is a start and an exclusive end: {100, 200} covers frames 100 to 199.
std::vector<HalfOpenFrameRange> ranges(std::initializer_list<std::pair<int64_t, int64_t>> list) {
    std::vector<HalfOpenFrameRange> out;
    for (auto [s, e] : list) out.push_back({s, e});
    return out;
}

/// The rebuild as first described: apply each decision to a set of frames in list order.
std::vector<HalfOpenFrameRange> referenceRemoved(const std::vector<EditDecision>& decisions) {
    // Costs one set operation per frame, so it suits only short ranges like those of the random
    // test.
    std::set<int64_t> frames;
    for (const auto& d : decisions) {
        for (int64_t f = d.sourceStart; f < d.sourceEnd; ++f) {
            // Replace and cut match neither branch and leave the set alone. A decision whose start
            // is not below its end never enters the loop.
            if (d.action == EditAction::remove()) frames.insert(f);
            else if (d.action == EditAction::keep()) frames.erase(f);
        }
    }
    std::vector<HalfOpenFrameRange> out;
    for (int64_t f : frames) {
        // The set iterates in ascending order, so a frame equal to the last exclusive end extends
        // that range. Frames 3, 4 and 7 become {3, 5} and {7, 8}.
        if (!out.empty() && out.back().upperBound == f) ++out.back().upperBound;
        else out.push_back({f, f + 1});
    }
    return out;
}

// The queries exactly as a walk over every range, to hold the binary searches against.
int64_t walkNextKept(const std::vector<HalfOpenFrameRange>& removed, int64_t f) {
    // Needs the ranges in ascending order, so that a frame moved to the end of one range is still
    // tested against the next. A frame already at an upper bound is set to itself.
    for (const auto& r : removed)
        if (r.lowerBound <= f && f <= r.upperBound) f = r.upperBound;
    return f;
}
int64_t walkPreviousKept(const std::vector<HalfOpenFrameRange>& removed, int64_t f) {
    // Walks from the last range down, the mirror of the walk above, because each hit moves the
    // frame to a lower number that an earlier range may contain.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        if (it->lowerBound <= f && f < it->upperBound) f = it->lowerBound - 1;
    return f;
}
int64_t walkRemovedIn(const std::vector<HalfOpenFrameRange>& removed, int64_t a, int64_t b) {
    int64_t n = 0;
    for (const auto& r : removed) {
        // The query includes both ends, so the last removed frame is upperBound - 1. For {100,
        // 300} and the query 250 to 350, lo is 250 and hi is 299, which gives 50. A reversed query
        // leaves lo above hi and adds nothing.
        int64_t lo = std::max(r.lowerBound, a), hi = std::min(r.upperBound - 1, b);
        if (lo <= hi) n += hi - lo + 1;
    }
    return n;
}

}  // namespace

TEST(ProgramTimeline, RebuildAppliesRemovalsAndRestoresInListOrder) {
    struct Case {
        const char* name;
        std::vector<EditDecision> decisions;
        std::vector<HalfOpenFrameRange> removed;
    };
    // Order decides the result: the same pair of ranges gives {100, 200} when the removal comes
    // last and nothing when a covering restore does. Touching or overlapping removals must come
    // out as one range.
    const Case cases[] = {
        {"restore inside a removal splits it", {remove(100, 200), keep(150, 160)}, ranges({{100, 150}, {160, 200}})},
        {"a later removal wins over a restore", {keep(100, 200), remove(100, 200)}, ranges({{100, 200}})},
        {"touching removals join", {remove(100, 200), remove(200, 300)}, ranges({{100, 300}})},
        {"overlapping removals join", {remove(250, 300), remove(100, 260)}, ranges({{100, 300}})},
        {"restore of the whole range", {remove(100, 200), keep(90, 210)}, ranges({})},
        {"restore over the start", {remove(100, 200), keep(50, 120)}, ranges({{120, 200}})},
        {"removal after a restore re-removes", {remove(100, 200), keep(100, 200), remove(150, 160)},
         ranges({{150, 160}})},
        {"start not below end does nothing", {remove(200, 100), remove(50, 50), keep(300, 300)}, ranges({})},
        {"replace and cut remove nothing",
         {EditDecision{Uuid::random(), 10, 20, EditAction::replace(Uuid::random()), "Ad", fixedDate, false},
          EditDecision{Uuid::random(), 30, 30, EditAction::cut(), "Blade", fixedDate, false}},
         ranges({})},
        {"negative frames", {remove(-20, -10), remove(-10, 5)}, ranges({{-20, 5}})},
    };
    for (const auto& c : cases) {
        ProgramTimeline timeline(FrameRate(1, 30));
        for (const auto& d : c.decisions) timeline.apply(d);
        EXPECT_EQ(timeline.removedRanges(), c.removed) << c.name;
        // Entries that remove nothing count as well, for instance the reversed and empty ranges
        // above.
        EXPECT_EQ(timeline.editCount(), int64_t(c.decisions.size())) << c.name << ": every decision stays listed";
        EXPECT_EQ(timeline.edits(), c.decisions) << c.name;
    }
}

TEST(ProgramTimeline, RebuildMatchesApplyingEveryDecisionFrameByFrame) {
    // The fixed seed makes each run draw the same decisions, so a round number in a failure can be
    // reproduced.
    std::mt19937_64 random(7);
    for (int round = 0; round < 200; ++round) {
        ProgramTimeline timeline(FrameRate(1, 25));
        std::vector<EditDecision> decisions;
        // Gives 0 to 11 decisions, so an unedited timeline is among the rounds.
        int count = int(random() % 12);
        for (int i = 0; i < count; ++i) {
            // The ends are drawn independently, so many pairs are reversed or empty and must have
            // no effect in either version.
            int64_t a = int64_t(random() % 60), b = int64_t(random() % 60);
            // Two removals to one restore on average, which leaves enough removed for the restores
            // to split.
            decisions.push_back(random() % 3 ? remove(a, b) : keep(a, b));
            // The table test above goes through apply. This one takes the automatic path, so both
            // entry points are held to the same rebuild rule.
            timeline.applyAutomatic(decisions.back());
        }
        auto expected = referenceRemoved(decisions);
        ASSERT_EQ(timeline.removedRanges(), expected) << "round " << round;
        int64_t total = 0;
        for (const auto& r : expected) total += r.upperBound - r.lowerBound;
        EXPECT_EQ(timeline.removedFrames(), total);
        // Runs past both ends of the drawn frames 0 to 59, so frames before the first range and
        // after the last are asked for too.
        for (int64_t f = -2; f < 63; ++f) {
            ASSERT_EQ(timeline.nextKept(f), walkNextKept(expected, f)) << f;
            ASSERT_EQ(timeline.previousKept(f), walkPreviousKept(expected, f)) << f;
            // A query from f to f counts a single frame, so the reference answers 1 when it is
            // removed and 0 when it is kept.
            ASSERT_EQ(timeline.isRemoved(f), walkRemovedIn(expected, f, f) == 1) << f;
            // The end lies between f - 3 and f + 16, so reversed queries occur as well as ones
            // that span several ranges.
            int64_t b = f + int64_t(random() % 20) - 3;
            ASSERT_EQ(timeline.removedFrames(FrameRange{f, b}), walkRemovedIn(expected, f, b)) << f << "..." << b;
        }
    }
}

TEST(ProgramTimeline, QueriesAroundARemovedRange) {
    ProgramTimeline timeline(FrameRate(1, 30));
    timeline.apply(remove(100, 300));
    struct Case { int64_t frame, next, previous; bool removed; };
    // With 100 to 299 removed, 300 is the first frame kept after the gap and 99 the last kept
    // before it. The rows sit on both sides of each border, where an off-by-one would show.
    const Case cases[] = {
        {150, 300, 99, true}, {300, 300, 300, false}, {99, 99, 99, false},
        {100, 300, 99, true}, {299, 300, 99, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timeline.nextKept(c.frame), c.next) << c.frame;
        EXPECT_EQ(timeline.previousKept(c.frame), c.previous) << c.frame;
        EXPECT_EQ(timeline.isRemoved(c.frame), c.removed) << c.frame;
    }
    // Frames 250 to 299 are the removed part of this query. Frame 300 is already kept.
    EXPECT_EQ(timeline.removedFrames(FrameRange{250, 350}), 50);
    EXPECT_EQ(timeline.removedFrames(FrameRange{0, 99}), 0);
    // A reversed query counts zero, not a negative number.
    EXPECT_EQ(timeline.removedFrames(FrameRange{300, 200}), 0);
    EXPECT_EQ(timeline.removedFrames(), 200);
}

TEST(ProgramTimeline, AnEmptyTimelineAirsEverything) {
    ProgramTimeline timeline(FrameRate(1, 30));
    // The smallest int64_t checks that a kept frame is returned as it is: a previousKept that
    // stepped back by one would overflow here.
    for (int64_t f : {int64_t(-1), int64_t(0), int64_t(12345), std::numeric_limits<int64_t>::min()}) {
        EXPECT_EQ(timeline.nextKept(f), f);
        EXPECT_EQ(timeline.previousKept(f), f);
        EXPECT_FALSE(timeline.isRemoved(f));
    }
    EXPECT_EQ(timeline.removedFrames(), 0);
    EXPECT_EQ(timeline.undo(), std::nullopt);
    EXPECT_EQ(timeline.redo(100), std::nullopt);
    EXPECT_FALSE(timeline.canUndo());
    EXPECT_FALSE(timeline.canRedo());
}

TEST(ProgramTimeline, ExtremeFrameNumbersNeitherOverflowNorWrap) {
    constexpr int64_t lo = std::numeric_limits<int64_t>::min(), hi = std::numeric_limits<int64_t>::max();
    ProgramTimeline timeline(FrameRate(1, 30));
    timeline.apply(remove(lo, hi));
    // The range holds 2^64 - 1 frames, more than int64_t can express, so the count stops at the
    // largest value instead of wrapping to a negative one.
    EXPECT_EQ(timeline.removedFrames(), hi);
    EXPECT_EQ(timeline.removedFrames(FrameRange{lo, hi}), hi);
    // The frame before the range would be lo - 1, which does not exist, so the answer stops at lo
    // even though lo itself is removed.
    EXPECT_EQ(timeline.previousKept(0), lo);
    EXPECT_EQ(timeline.nextKept(0), hi);
}

TEST(ProgramTimeline, CutAtAnExistingCutPointChangesNothing) {
    // Lies two hours from fixedDate, so a matching createdAt can only have come from the clock
    // handed to the constructor.
    const Date cutDate = fixedDate + std::chrono::hours(2);
    ProgramTimeline timeline(FrameRate(1, 30), [&] { return cutDate; });
    int notifications = 0;
    timeline.setOnChange([&](const std::vector<EditDecision>&) { ++notifications; });
    // A cut is stored as a decision whose start and end are equal. It marks a border and takes no
    // frames out.
    auto first = timeline.cut(500);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->sourceStart, 500);
    EXPECT_EQ(first->sourceEnd, 500);
    EXPECT_EQ(first->action, EditAction::cut());
    EXPECT_EQ(first->reason, "Blade");
    EXPECT_EQ(first->createdAt, cutDate);
    EXPECT_FALSE(first->isAutomatic);
    // The repeat returns nothing, adds no entry and sends no notification, which the two counts
    // after it confirm.
    EXPECT_EQ(timeline.cut(500), std::nullopt);
    EXPECT_EQ(timeline.editCount(), 1);
    EXPECT_EQ(notifications, 1);
    timeline.cut(200);
    // Cut points come back in ascending order, although 500 was cut before 200.
    EXPECT_EQ(timeline.cutPoints(), (std::vector<int64_t>{200, 500}));
    EXPECT_EQ(timeline.removedFrames(), 0);
}

TEST(ProgramTimeline, UndoPassesOverAutomaticDecisions) {
    ProgramTimeline timeline(FrameRate(1, 30));
    auto a = remove(100, 200, "A");
    auto b = automaticRemove(300, 400);
    timeline.apply(a);
    timeline.applyAutomatic(b);
    // The automatic removal is the newest entry, yet the target is the operator's edit before it.
    EXPECT_EQ(timeline.undoTarget(), a);
    EXPECT_EQ(timeline.undo(), a);
    // Undo takes its entry out of the middle of the list. The automatic one stays and its range
    // still applies.
    EXPECT_EQ(timeline.edits(), std::vector<EditDecision>{b});
    EXPECT_EQ(timeline.removedRanges(), ranges({{300, 400}}));
    // With nothing but an automatic decision left, there is nothing to undo.
    EXPECT_FALSE(timeline.canUndo());
    EXPECT_EQ(timeline.undo(), std::nullopt);
    EXPECT_TRUE(timeline.canRedo());
    EXPECT_EQ(timeline.redoTarget(), a);
}

TEST(ProgramTimeline, OnlyOperatorEditsEmptyTheRedoStack) {
    ProgramTimeline timeline(FrameRate(1, 30));
    timeline.apply(remove(100, 200));
    timeline.undo();
    // The engine may add a catch-up at any moment, and that must not cost the operator a pending
    // redo.
    timeline.applyAutomatic(automaticRemove(500, 600));
    EXPECT_TRUE(timeline.canRedo());
    timeline.apply(remove(700, 800));
    EXPECT_FALSE(timeline.canRedo());
    EXPECT_EQ(timeline.redo(), std::nullopt);

    // Fills the redo stack again, so that the cut below has something to empty.
    timeline.undo();
    EXPECT_TRUE(timeline.canRedo());
    timeline.cut(10);  // a blade is an operator edit too
    EXPECT_FALSE(timeline.canRedo());
}

TEST(ProgramTimeline, RedoTrimsToWhatHasNotAiredSince) {
    struct Case {
        const char* name;
        EditDecision decision;
        std::optional<int64_t> notBefore;
        std::optional<int64_t> redoneStart;  // none: dropped
    };
    // A trimmed start is the later of the decision's start and the limit. From 100 to 200, a limit
    // of 150 starts it at 150, 199 leaves one frame, and 200 leaves none, so it is dropped. Cuts
    // and replacements ignore the limit, even at 900.
    const Case cases[] = {
        {"nothing aired", remove(100, 200), 50, 100},
        {"no limit", remove(100, 200), std::nullopt, 100},
        {"part aired", remove(100, 200), 150, 150},
        {"restore part aired", keep(100, 200), 199, 199},
        {"all aired", remove(100, 200), 200, std::nullopt},
        {"all aired long ago", keep(100, 200), 900, std::nullopt},
        {"a cut is redone unchanged",
         EditDecision{Uuid::random(), 100, 100, EditAction::cut(), "Blade", fixedDate, false}, 900, 100},
        {"a replace is redone unchanged",
         EditDecision{Uuid::random(), 100, 200, EditAction::replace(Uuid::random()), "Ad", fixedDate, false}, 900,
         100},
    };
    for (const auto& c : cases) {
        ProgramTimeline timeline(FrameRate(1, 30));
        timeline.apply(c.decision);
        timeline.undo();
        int notifications = 0;
        // Connected after the apply and the undo, so the count covers the redo alone.
        timeline.setOnChange([&](const std::vector<EditDecision>&) { ++notifications; });
        test::LogCapture log;
        auto redone = timeline.redo(c.notBefore);
        EXPECT_FALSE(timeline.canRedo()) << c.name;  // popped either way
        if (!c.redoneStart) {
            EXPECT_EQ(redone, std::nullopt) << c.name;
            EXPECT_EQ(timeline.editCount(), 0) << c.name;
            EXPECT_EQ(notifications, 0) << c.name;
            EXPECT_TRUE(log.contains("Redo skipped: " + c.decision.reason + " has aired since")) << c.name;
            continue;
        }
        ASSERT_TRUE(redone) << c.name;
        auto expected = c.decision;
        // The start is the one field a trim may change. Everything else is compared with the
        // decision as first applied.
        expected.sourceStart = *c.redoneStart;
        EXPECT_EQ(*redone, expected) << c.name << ": same id, reason and date";
        EXPECT_EQ(timeline.edits(), std::vector<EditDecision>{expected}) << c.name;
        EXPECT_EQ(notifications, 1) << c.name;
    }
}

TEST(ProgramTimeline, RedoKeepsTheRestOfTheStack) {
    ProgramTimeline timeline(FrameRate(1, 30));
    auto first = remove(100, 200, "first"), second = remove(300, 400, "second");
    timeline.apply(first);
    timeline.apply(second);
    // The second undo puts the older edit on top of the stack, so redo brings the edits back in
    // their first order.
    timeline.undo();
    timeline.undo();
    EXPECT_EQ(timeline.redoTarget(), first);
    EXPECT_EQ(timeline.redo(), first);
    EXPECT_EQ(timeline.redoTarget(), second);
    // The limit of 350 falls inside the second edit and trims it to 350 to 400. The first, redone
    // without a limit, is untouched.
    EXPECT_EQ(timeline.redo(350), std::optional(EditDecision{second.id, 350, 400, second.action, second.reason,
                                                              second.createdAt, false}));
    EXPECT_EQ(timeline.removedRanges(), ranges({{100, 200}, {350, 400}}));
}

TEST(ProgramTimeline, LogsEveryEdit) {
    ProgramTimeline timeline(FrameRate(1, 30));
    test::LogCapture log;
    timeline.apply(remove(100, 200, "Swearing"));
    timeline.applyAutomatic(automaticRemove(400, 430));
    timeline.cut(500);
    timeline.apply(remove(900, 800, "Backwards"));
    timeline.undo();
    auto entries = log.entries();
    std::vector<std::string> messages;
    for (const auto& e : entries) {
        // Other categories may log during the capture, so they are left out before the whole list
        // is compared.
        if (e.category != LogCategory::replay) continue;
        EXPECT_EQ(e.level, LogLevel::notice) << e.message;
        messages.push_back(e.message);
    }
    // The seconds are the frame count times the frame duration: 100 frames at 30 per second make
    // 3.33 s. Automatic entries show no seconds, a reversed range shows 0.00 s, and such an edit
    // can still be undone.
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Program edit: Remove frames 100\u2013200 (3.33 s) \u2014 Swearing",
                            "Program edit (automatic): Remove frames 400\u2013430 \u2014 Catch-up",
                            "Program edit: Blade frames 500\u2013500 (0.00 s) \u2014 Blade",
                            "Program edit: Remove frames 900\u2013800 (0.00 s) \u2014 Backwards",
                            "Program edit undone: Backwards",
                        }));
    // At 1001/30000 s a frame, 30000 frames last 1001 s. A duration worked out from a rounded 30
    // fps would give 1000.
    ProgramTimeline ntsc(FrameRate(1001, 30000));
    test::LogCapture ntscLog;
    ntsc.apply(keep(0, 30000, "Back in"));
    EXPECT_TRUE(ntscLog.contains("Program edit: Restore frames 0\u201330000 (1001.00 s) \u2014 Back in"));
}

TEST(ProgramTimeline, NotifiesWithTheNewListAfterReleasingTheLock) {
    auto timeline = std::make_shared<ProgramTimeline>(FrameRate(1, 30));
    std::vector<std::vector<EditDecision>> seen;
    std::vector<bool> canUndoSeen;
    // The callback calls back into the timeline: with the lock still held it would deadlock.
    timeline->setOnChange([&, t = timeline.get()](const std::vector<EditDecision>& decisions) {
        // The callback captures the raw pointer. A shared_ptr held by the timeline's own callback
        // would keep the timeline alive past the reset at the end.
        seen.push_back(decisions);
        canUndoSeen.push_back(t->canUndo());
        EXPECT_EQ(t->edits(), decisions);
        t->removedFrames(FrameRange{0, 1000});
    });
    // Log observers run in the logging thread too; the log line must also come after the unlock.
    std::weak_ptr<ProgramTimeline> weak = timeline;
    std::atomic<int> observed{0};
    AppLog::shared().addObserver([weak, &observed](const LogEntry& entry) {
        if (!entry.message.starts_with("Program edit")) return;
        // The weak pointer is tried before observed is touched. Observed is a local of this test,
        // and once the timeline is gone the observer must not reach the increment.
        if (auto t = weak.lock()) {
            t->nextKept(150);
            ++observed;
        }
    });

    auto a = remove(100, 200);
    timeline->apply(a);
    timeline->applyAutomatic(automaticRemove(300, 400));
    timeline->undo();
    timeline->redo();
    timeline->cut(10);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], std::vector<EditDecision>{a});
    EXPECT_EQ(seen[2].size(), 1u);  // after undo only the automatic one
    // One entry per change: apply, automatic, undo, redo, cut. It is false only after the undo,
    // when the automatic decision is the one left.
    EXPECT_EQ(canUndoSeen, (std::vector<bool>{true, true, false, true, true}));
    // The apply, the automatic edit, the undo and the cut each log a line with this prefix, which
    // makes four. Anything the redo logs is left open.
    EXPECT_GE(observed.load(), 4);
    timeline.reset();  // the observer stays registered; it must find nothing from now on
}

// The delay engine holds its status lock while it asks the timeline; whoever edits must never
// hold the timeline's lock while the callback takes the status lock. Run under ThreadSanitizer,
// an inverted order is reported even when this run does not happen to deadlock.
TEST(ProgramTimeline, StatusLockBeforeTimelineLockNeverInverts) {
    ProgramTimeline timeline(FrameRate(1, 30));
    std::mutex statusLock;
    int64_t published = 0;
    timeline.setOnChange([&](const std::vector<EditDecision>& decisions) {
        // Runs on the editing thread inside apply, undo and redo, so it meets the engine thread's
        // use of the same lock.
        std::lock_guard guard(statusLock);
        published = int64_t(decisions.size());
    });
    std::atomic<bool> stop{false};
    std::thread engine([&] {
        int64_t frame = 0;
        while (!stop) {
            // Held across all four queries, which gives the order status lock first, then the
            // timeline's own lock. It is released at the end of each pass, so the editing thread
            // gets its turn.
            std::lock_guard guard(statusLock);
            frame = timeline.nextKept(frame + 1);
            timeline.previousKept(frame);
            timeline.removedFrames(FrameRange{frame, frame + 900});
            timeline.canUndo();
        }
    });
    for (int i = 0; i < 300; ++i) {
        timeline.apply(remove(i * 10, i * 10 + 5));
        if (i % 3 == 0) timeline.undo();
        // Has something to redo only when i is a multiple of 15. At other multiples of 5 the apply
        // just above has emptied the stack and no undo has filled it since.
        if (i % 5 == 0) timeline.redo(i * 10);
    }
    stop = true;
    // The join comes before the locals go out of scope, since the thread refers to the timeline,
    // the lock and the flag.
    engine.join();
    std::lock_guard guard(statusLock);
    // Notifications arrive on the editing thread before each edit returns, so the last one must
    // already carry the final list.
    EXPECT_EQ(published, timeline.editCount());
}

TEST(ProgramTimeline, PerFrameQueriesDoNotAllocate) {
    ProgramTimeline timeline(FrameRate(1, 30));
    // The removals leave 60 frames between them and cannot join, so the queries face 1000 separate
    // ranges.
    for (int64_t i = 0; i < 1000; ++i) timeline.applyAutomatic(automaticRemove(i * 100, i * 100 + 40));
    // Collects each result, so the calls are not dropped as unused and the run can be shown to
    // have returned real numbers.
    int64_t sink = 0;
    auto allocations = test::allocationsDuring([&] {
        for (int64_t f = 0; f < 100'000; f += 7) {
            sink += timeline.nextKept(f);
            sink += timeline.previousKept(f);
            sink += timeline.removedFrames(FrameRange{f, f + 900});
            sink += timeline.isRemoved(f);
            sink += timeline.removedFrames() + timeline.editCount() + timeline.canUndo() + timeline.canRedo();
        }
    });
    EXPECT_EQ(allocations, 0);
    EXPECT_NE(sink, 0);
    EXPECT_GT(test::allocationsDuring([&] { sink += int64_t(timeline.edits().size()); }), 0);  // the counter counts
}

TEST(ProgramTimeline, MapperUsesTheCurrentRangesAndCuts) {
    ProgramTimeline timeline(FrameRate(1, 30));
    timeline.apply(remove(100, 200));
    timeline.cut(500);
    // The query includes frame 999, so the last segment ends at 1000. The borders 100, 200 and 500
    // split the range into four segments.
    auto mapper = timeline.mapper(FrameRange{0, 999});
    EXPECT_EQ(mapper, TimelineMapper(FrameRange{0, 999}, ranges({{100, 200}}), std::vector<int64_t>{500}));
    EXPECT_EQ(mapper.segments.size(), 4u);
}
