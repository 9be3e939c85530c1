/*
 * Checks how a store turns a stream of frame numbers and signal flags into two lists: closed runs
 * of frames without signal and half-open runs of frames that did not come. The table cases go
 * through one helper that fills a fresh store and asks for the whole range, so each case compares
 * both lists at once. The other tests drive a store directly to check its limit on runs, queries
 * for part of the range, the reset, and recording on one thread while another reads. The order of
 * the recorded frames matters, because a frame that is not newer than the last one is ignored.
 */
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "recording/SignalGapStore.h"

using namespace velmorant;

namespace {

using Gaps = SignalGapStore::Gaps;
// Both bounds are inclusive, so a query with this range touches even a run that lies on the
// smallest or largest frame number.
constexpr FrameRange everything{std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};

/// Frames recorded in order: (index, has signal).
Gaps afterRecording(const std::vector<std::pair<int64_t, bool>>& frames) {
    SignalGapStore store;
    for (auto [frame, signal] : frames) store.record(frame, signal);
    return store.gaps(everything);
}

}  // namespace

TEST(SignalGapStore, RunsOfMissingAndSignallessFrames) {
    struct Case {
        const char* name;
        std::vector<std::pair<int64_t, bool>> frames;
        Gaps gaps;
    };
    // A skip needs at least two missing frames: 100 then 103 leaves out 101 and 102, giving [101,
    // 103), while 100 then 102 gives nothing. A single missing frame still ends a no-signal run,
    // as it is not known to lack signal. In the extreme case the distance between the two frames
    // does not fit in an int64_t, so it must not be found by plain signed subtraction.
    const Case cases[] = {
        {"first frame alone", {{100, true}}, {}},
        {"one frame missing is no skip", {{100, true}, {102, true}}, {}},
        {"two frames missing", {{100, true}, {103, true}}, {{}, {{101, 103}}}},
        {"consecutive frames without signal", {{10, false}, {11, false}, {12, false}}, {{{10, 12}}, {}}},
        {"one missing frame splits a no-signal run", {{10, false}, {12, false}}, {{{10, 10}, {12, 12}}, {}}},
        {"signal returns", {{10, false}, {11, true}, {12, false}}, {{{10, 10}, {12, 12}}, {}}},
        {"repeat and older frames ignored whatever their signal",
         {{10, true}, {12, true}, {12, false}, {11, false}, {5, false}, {13, true}},
         {}},
        {"older frame does not reopen a run",
         {{10, false}, {11, true}, {10, false}, {12, false}},
         {{{10, 10}, {12, 12}}, {}}},
        {"skip and no signal together",
         {{0, true}, {5, false}, {6, false}, {20, true}},
         {{{5, 6}}, {{1, 5}, {7, 20}}}},
        {"negative frame numbers", {{-10, false}, {-9, false}, {-3, true}}, {{{-10, -9}}, {{-8, -3}}}},
        {"extreme frame numbers",
         {{std::numeric_limits<int64_t>::min(), false}, {std::numeric_limits<int64_t>::max(), false}},
         {{{std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min()},
           {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max()}},
          {{std::numeric_limits<int64_t>::min() + 1, std::numeric_limits<int64_t>::max()}}}},
    };
    for (const auto& c : cases) {
        auto gaps = afterRecording(c.frames);
        EXPECT_EQ(gaps.noSignal, c.gaps.noSignal) << c.name;
        EXPECT_EQ(gaps.skipped, c.gaps.skipped) << c.name;
    }
}

TEST(SignalGapStore, KeepsTheNewestRunsOfEachList) {
    SignalGapStore store;
    // The frames are 0, 10, up to 20010, so each step leaves nine missing, and the odd n have no
    // signal.
    for (int64_t n = 0; n <= 2001; ++n) store.record(n * 10, n % 2 == 0);  // 2001 skips, 1001 no-signal runs
    auto gaps = store.gaps(everything);
    ASSERT_EQ(gaps.skipped.size(), 2000u);
    EXPECT_EQ(gaps.skipped.front(), (HalfOpenFrameRange{11, 20}));  // the oldest, [1, 10), is gone
    EXPECT_EQ(gaps.skipped.back(), (HalfOpenFrameRange{20001, 20010}));
    EXPECT_EQ(gaps.noSignal.size(), 1001u);

    // Adds 2999 no-signal runs to the 1001 there, 4000 in all, of which the newest 2000 stay.
    for (int64_t n = 2002; n <= 5000; ++n) store.record(n * 10, false);
    gaps = store.gaps(everything);
    EXPECT_EQ(gaps.noSignal.size(), 2000u);
    EXPECT_EQ(gaps.noSignal.back(), (FrameRange{50000, 50000}));
    // By now 5000 skips were seen, starting at 1, 11, 21 and so on; dropping the oldest 3000
    // leaves 30001 in front.
    EXPECT_EQ(gaps.skipped.front().lowerBound, 30001);
}

TEST(SignalGapStore, GapsTouchingARange) {
    SignalGapStore skipStore;  // frames 2 and 5 arrived: [3, 5) never did
    skipStore.record(2, true);
    skipStore.record(5, true);
    SignalGapStore noSignalStore;  // 3, 4 and 5 without signal
    for (int64_t f : {3, 4, 5}) noSignalStore.record(f, false);

    EXPECT_TRUE(skipStore.gaps({5, 9}).skipped.empty());  // the exclusive end 5 is not above 5
    EXPECT_EQ(noSignalStore.gaps({5, 9}).noSignal, (std::vector<FrameRange>{{3, 5}}));
    // The whole run comes back, not cut to the part inside the query.
    EXPECT_EQ(skipStore.gaps({4, 9}).skipped, (std::vector<HalfOpenFrameRange>{{3, 5}}));
    EXPECT_EQ(skipStore.gaps({0, 3}).skipped, (std::vector<HalfOpenFrameRange>{{3, 5}}));
    EXPECT_TRUE(skipStore.gaps({0, 2}).skipped.empty());
    EXPECT_TRUE(noSignalStore.gaps({6, 9}).noSignal.empty());
    EXPECT_TRUE(noSignalStore.gaps({0, 2}).noSignal.empty());
    EXPECT_TRUE(noSignalStore.gaps({5, 3}).noSignal.empty());  // a reversed range touches nothing
}

TEST(SignalGapStore, ResetForgetsEverything) {
    SignalGapStore store;
    store.record(10, false);
    store.record(20, false);
    store.reset();
    EXPECT_EQ(store.gaps(everything), Gaps{});
    store.record(5, false);  // below the frame before the reset, and no skip against it
    store.record(6, false);
    EXPECT_EQ(store.gaps(everything), (Gaps{{{5, 6}}, {}}));
}

TEST(SignalGapStore, CaptureAndMainThreadsTogether) {
    SignalGapStore store;
    std::thread capture([&] {
        // Frame numbers go up in threes, so two are missing before each new frame and every call
        // after the first adds a skip.
        for (int64_t f = 0; f < 20000; ++f) store.record(f * 3, f % 7 != 0);
    });
    for (int i = 0; i < 200; ++i) {
        // The last frame is 59997, so this query covers all that the other thread records.
        // Whatever moment it catches, the skips must be in order and must not overlap.
        auto gaps = store.gaps({0, 60000});
        for (size_t k = 1; k < gaps.skipped.size(); ++k)
            ASSERT_LE(gaps.skipped[k - 1].upperBound, gaps.skipped[k].lowerBound);
    }
    capture.join();
    // 19999 skips were recorded, so the limit holds here as well.
    EXPECT_EQ(store.gaps(everything).skipped.size(), 2000u);
}
