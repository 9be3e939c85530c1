// The arithmetic of edits on the delayed Program: what of a removal, restore or kill is left
// once what aired is trimmed and the live edge reached, the delay a cut leaves, and the pause
// catch-up's removals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "EngineTestSupport.h"
#include "media/WaveformStore.h"
#include "delay/ProgramTimeline.h"
#include "delaychannel/DelayEditPlan.h"

namespace velmorant {
namespace {

constexpr int64_t most = std::numeric_limits<int64_t>::max();
constexpr int64_t least = std::numeric_limits<int64_t>::min();
const FrameRate fps25{1, 25};
const FrameRate fps2997{1001, 30000};

TEST(DelayEditPlan, ARemovalIsTrimmedToWhatHasNotAiredAndToTheLiveEdge) {
    struct Case {
        const char* name;
        int64_t from, to;
        std::optional<int64_t> program;
        int64_t live;
        int64_t start, end;
        bool trimmed, nothing;
    };
    const Case cases[] = {
        {"already aired in part", 100, 200, 150, 1000, 151, 200, true, false},
        {"all aired", 100, 200, 250, 1000, 251, 200, true, true},
        {"beyond live", 900, 2000, 800, 1000, 900, 1001, false, false},
        {"no live frame yet", 900, 2000, std::nullopt, -1, 900, 2000, false, false},
        {"empty request", 300, 300, std::nullopt, 1000, 300, 300, false, true},
        {"Program at the limit", 0, most, most, most, most, most, true, true},
        {"live at the limit", 10, most, 5, most, 10, most, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan = DelayEditPlan::removal(c.from, c.to, c.program, c.live);
        EXPECT_EQ(plan.from, c.start);
        EXPECT_EQ(plan.end, c.end);
        EXPECT_EQ(plan.trimmedAired, c.trimmed);
        EXPECT_EQ(plan.nothingLeft, c.nothing);
    }
}

TEST(DelayEditPlan, TheDelayLeftAfterACutCountsFromProgramToLive) {
    // 25 fps: Program 1000, live 1150 (6 s), a cut of 90 frames leaves 2.4 s.
    auto plan = DelayEditPlan::removal(1010, 1100, 1000, 1150);
    EXPECT_NEAR(DelayEditPlan::delayLeftSeconds(plan, 1100, 1000, 1150, fps25), 2.4, 1e-9);
    // Without a live frame the request's end stands for it; less than a frame is none.
    plan = DelayEditPlan::removal(10, 100, std::nullopt, -1);
    EXPECT_NEAR(DelayEditPlan::delayLeftSeconds(plan, 100, std::nullopt, -1, fps2997), 10 / fps2997.fps(), 1e-9);
    plan = DelayEditPlan::removal(0, 100, std::nullopt, -1);
    EXPECT_EQ(DelayEditPlan::delayLeftSeconds(plan, 100, std::nullopt, -1, fps2997), 0);
}

TEST(DelayEditPlan, AKillTakesTheLastSecondsThatHaveNotAired) {
    struct Case {
        const char* name;
        double seconds;
        FrameRate rate;
        std::optional<int64_t> program;
        int64_t live;
        std::optional<HalfOpenFrameRange> span;
    };
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"ten seconds raised past Program", 10, fps25, 900, 1000, HalfOpenFrameRange{901, 1001}},
        {"two seconds", 2, fps25, 900, 1000, HalfOpenFrameRange{951, 1001}},
        {"two seconds at 29.97", 2, fps2997, std::nullopt, 1000, HalfOpenFrameRange{941, 1001}},
        {"everything aired", 10, fps25, 1000, 1000, std::nullopt},
        {"no live frame", 10, fps25, std::nullopt, -1, std::nullopt},
        {"zero seconds", 0, fps25, 900, 1000, std::nullopt},
        // Refused: not a number, endless or negative seconds change nothing.
        {"not a number", nan, fps25, 900, 1000, std::nullopt},
        {"endless", inf, fps25, 900, 1000, std::nullopt},
        {"negative", -5, fps25, 900, 1000, std::nullopt},
        // Huge but finite: everything after Program, without overflowing.
        {"huge", 1e300, fps25, 900, 1000, HalfOpenFrameRange{901, 1001}},
        {"live at the limit", 1, fps25, std::nullopt, most, HalfOpenFrameRange{most - 24, most}},
        {"Program at the limit", 1, fps25, most, most, std::nullopt},
        {"huge with Program far back", 1e300, fps25, least, 5, HalfOpenFrameRange{6 - (int64_t(1) << 62), 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DelayEditPlan::killSpan(c.seconds, c.rate, c.program, c.live), c.span);
    }
    EXPECT_EQ(DelayEditPlan::killReason(10), "Kill 10 s");
    EXPECT_EQ(DelayEditPlan::killReason(2.9), "Kill 2 s");
    EXPECT_EQ(DelayEditPlan::killReason(1e300), "Kill 9000000000000000000 s");
}

TEST(DelayEditPlan, PausesAreShortenedAQuarterSecondInAtMostTwoSecondsEach) {
    // 25 fps, 3 s over target: a 6 s pause gives 2 s from 6 frames in, the next the last 1 s.
    std::vector<FrameRange> pauses{{1000, 1149}, {2000, 2149}, {3000, 3149}};
    auto removals = DelayEditPlan::pauseRemovals(pauses, 75, fps25, nullptr);
    EXPECT_EQ(removals, (std::vector<HalfOpenFrameRange>{{1006, 1056}, {2006, 2031}}));

    // At 29.97 the pad is 7 frames and the most per pause 60.
    removals = DelayEditPlan::pauseRemovals({{0, 299}}, 500, fps2997, nullptr);
    EXPECT_EQ(removals, (std::vector<HalfOpenFrameRange>{{7, 67}}));

    // A pause too short for its pads, and one already cut, are passed over.
    removals = DelayEditPlan::pauseRemovals({{100, 111}, {200, 260}, {400, 460}}, 500, fps25,
                                            [](int64_t frame) { return frame >= 200 && frame < 300; });
    EXPECT_EQ(removals, (std::vector<HalfOpenFrameRange>{{406, 455}}));

    // Nothing over target, nothing removed.
    EXPECT_TRUE(DelayEditPlan::pauseRemovals(pauses, 0, fps25, nullptr).empty());
}

TEST(DelayEditPlan, TheCatchUpSearchesFromTwoSecondsAfterProgramToOneBeforeLive) {
    EXPECT_EQ(DelayEditPlan::catchUpWindow(1000, 2000, fps25), (FrameRange{1050, 1975}));
    EXPECT_EQ(DelayEditPlan::catchUpWindow(1000, 1075, fps25), std::nullopt);
    EXPECT_EQ(DelayEditPlan::catchUpWindow(1000, 1076, fps25), (FrameRange{1050, 1051}));
    EXPECT_EQ(DelayEditPlan::catchUpWindow(most - 10, most, fps2997), std::nullopt);
}

/// Sound at 25 fps for frames 0…2999: loud, with silences over `quiet` (closed ranges).
std::shared_ptr<WaveformStore> soundWith(const std::vector<FrameRange>& quiet, FrameRate rate = fps25) {
    auto store = std::make_shared<WaveformStore>(rate, 600);
    for (int64_t frame = 0; frame < 3000; ++frame) {
        const bool silent = std::any_of(quiet.begin(), quiet.end(), [&](const FrameRange& r) { return r.contains(frame); });
        store->ingest(test::stereoPacket(480, silent ? 0.0 : 0.5).packet, rate.time(frame));
    }
    return store;
}

TEST(DelayEditPlan, TheCatchUpFindsItsPausesInTheUnairedSound) {
    const auto sound = soundWith({{1200, 1349}, {1600, 1649}, {2980, 2999}});
    ProgramTimeline timeline(fps25);
    // 3 s over: 2 s from the 6 s pause, the last second from the next; the newest second is
    // left alone.
    EXPECT_EQ(DelayEditPlan::catchUpRemovals(*sound, timeline, 1000, 2999, 75, fps25),
              (std::vector<HalfOpenFrameRange>{{1206, 1256}, {1606, 1631}}));
    // Half a second over is not enough.
    EXPECT_TRUE(DelayEditPlan::catchUpRemovals(*sound, timeline, 1000, 2999, 13, fps25).empty());
    // Within 2 s of airing nothing is touched.
    EXPECT_EQ(DelayEditPlan::catchUpRemovals(*sound, timeline, 1300, 2999, 75, fps25),
              (std::vector<HalfOpenFrameRange>{{1606, 1644}}));
    // A pause the operator already cut is passed over.
    EditDecision cut;
    cut.sourceStart = 1200;
    cut.sourceEnd = 1300;
    cut.action = EditAction::remove();
    timeline.apply(cut);
    EXPECT_EQ(DelayEditPlan::catchUpRemovals(*sound, timeline, 1000, 2999, 75, fps25),
              (std::vector<HalfOpenFrameRange>{{1606, 1644}}));
}

}  // namespace
}  // namespace velmorant
