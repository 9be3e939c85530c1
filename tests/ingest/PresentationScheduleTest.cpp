// The pace a network source's output is handed on at: bursts become a steady cadence by the
// stamps, a late item moves the schedule once, a jump starts it again, and a sender whose
// clock runs fast does not make the wait grow without bound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "ingest/PresentationSchedule.h"

namespace velmorant {
namespace {

constexpr int64_t milli = 1'000'000;
constexpr int64_t oneSecond = 1'000'000'000;

int64_t periodOf(int64_t duration, int64_t timescale) { return duration * oneSecond / timescale; }

struct Burst {
    const char* name;
    int64_t period;   // between the stamps
    int perBurst;     // pictures that arrive together
    int64_t jitter;   // each burst's arrival, up to this much later
};

class Bursts : public ::testing::TestWithParam<Burst> {};

TEST_P(Bursts, ArePacedByTheirStampsAndNeverDueBeforeTheyArrive) {
    const Burst b = GetParam();
    PresentationSchedule schedule;
    std::mt19937 random(7);
    std::uniform_int_distribution<int64_t> late(0, b.jitter);
    std::vector<int64_t> due;
    const int64_t start = 100 * oneSecond;
    int64_t burstArrival = 0;
    for (int k = 0; k < 60 * 30; ++k) {
        const int64_t stamp = k * b.period;
        if (k % b.perBurst == 0) burstArrival = start + stamp + (b.perBurst - 1) * b.period + late(random);
        // The pictures of a burst come 1 ms apart, as a decoder gives them.
        const int64_t arrival = burstArrival + (k % b.perBurst) * milli;
        const int64_t d = schedule.due(stamp, arrival);
        ASSERT_GE(d, arrival) << "picture " << k;
        due.push_back(d);
    }
    // The wait settles within the first bursts; from then on the pictures leave one stamp
    // period apart: the offset moved at most by the margin of a rare later burst, and back by
    // small steps where the first seconds' wider margin was not needed.
    int raised = 0;
    for (size_t k = 120; k < due.size(); ++k) {
        const int64_t step = due[k] - due[k - 1];
        if (step > b.period) {
            ++raised;
            EXPECT_LE(step - b.period, b.jitter + PresentationSchedule::marginNs) << "picture " << k;
        }
        EXPECT_GE(step, b.period - PresentationSchedule::maxTakeBackNs) << "picture " << k;
    }
    EXPECT_LE(raised, 3);
    EXPECT_LE(due.back() - (start + int64_t(due.size() - 1) * b.period),
              b.perBurst * b.period + b.jitter + PresentationSchedule::startMarginNs)
        << "the wait stays about one burst";
}

INSTANTIATE_TEST_SUITE_P(Rates, Bursts,
                         ::testing::Values(Burst{"p5994", periodOf(1001, 60000), 10, 3 * milli},
                                           Burst{"p2997", periodOf(1001, 30000), 5, 3 * milli},
                                           Burst{"p50", periodOf(1, 50), 8, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PresentationSchedule, ALateItemMovesTheScheduleOnceAndTheRestFollowIt) {
    const int64_t period = periodOf(1001, 60000);
    const int64_t t0 = 5 * oneSecond;
    struct Case {
        const char* name;
        int steady;  // items on time before the late one
        int64_t margin;
    } cases[] = {{"in the first seconds", 10, PresentationSchedule::startMarginNs},
                 {"once settled", 300, PresentationSchedule::marginNs}};
    for (const Case& c : cases) {
        PresentationSchedule schedule;
        for (int k = 0; k < c.steady; ++k) ASSERT_EQ(schedule.due(k * period, t0 + k * period), t0 + k * period);
        // The next picture comes 40 ms after its time: it goes a margin after it came, and so
        // do the ones after it.
        const int64_t late = c.steady;
        const int64_t lateArrival = t0 + late * period + 40 * milli;
        const int64_t moved = schedule.due(late * period, lateArrival);
        EXPECT_EQ(moved, lateArrival + c.margin) << c.name;
        for (int64_t k = late + 1; k < late + 10; ++k)
            EXPECT_EQ(schedule.due(k * period, t0 + k * period), moved + (k - late) * period)
                << c.name << ", picture " << k;
    }
}

TEST(PresentationSchedule, TheFirstSoundsLateStartAndItsSpreadMoveTheScheduleOnce) {
    // A transport stream's sound comes 85 ms late against its first picture, and from then on
    // up to 15 ms later still. Every raise after the sound has started costs a picture, as
    // the switcher pulls its sound back into line, so the spread must not need a second one.
    PresentationSchedule schedule;
    const int64_t period = periodOf(1001, 60000);
    std::mt19937 random(11);
    std::uniform_int_distribution<int64_t> spread(0, 15 * milli);
    int raises = 0;
    for (int k = 0; k < 60 * 60; ++k) {
        const int64_t stamp = k * period;
        const int64_t arrival = oneSecond + stamp;
        const std::optional<int64_t> before = schedule.offset();
        schedule.due(stamp, arrival);
        if (k > 0) schedule.due(stamp, arrival + (k == 1 ? 85 * milli : 85 * milli + spread(random)));
        if (before && *schedule.offset() > *before) ++raises;
    }
    EXPECT_EQ(raises, 1);
}

TEST(PresentationSchedule, AJumpOfTheStampsOrAWaitTooLongStartsAgainFromThatItem) {
    const int64_t period = periodOf(1, 25);
    struct Case {
        const char* name;
        int64_t stamp;  // of the item after ten steady ones, stamped 0 … 9 periods
    } cases[] = {{"back", -30 * oneSecond}, {"ahead", 9 * period + 3 * oneSecond}};
    for (const Case& c : cases) {
        PresentationSchedule schedule;
        for (int k = 0; k < 10; ++k) schedule.due(k * period, k * period);
        const int64_t arrival = 10 * period;
        EXPECT_EQ(schedule.due(c.stamp, arrival), arrival) << c.name;
        EXPECT_EQ(schedule.due(c.stamp + period, arrival + period), arrival + period) << c.name;
    }
    PresentationSchedule reset;
    reset.due(0, 0);
    reset.reset();
    EXPECT_EQ(reset.due(50 * oneSecond, 7 * oneSecond), 7 * oneSecond) << "a reset forgets the sender's clock";
}

TEST(PresentationSchedule, TheRareLatestArrivalDoesNotMoveTheScheduleOnceItWasSeen) {
    // Sound packets of a sender mostly come 40 ms before the latest one does, which comes
    // every 12 s: the schedule keeps room for it instead of taking it back in between.
    PresentationSchedule schedule;
    const int64_t period = periodOf(1001, 60000);
    std::vector<int64_t> offsets;
    for (int k = 0; k < 60 * 120; ++k) {
        const int64_t stamp = k * period;
        const int64_t arrival = oneSecond + stamp + (k % (60 * 12) == 300 ? 0 : -40 * milli);
        schedule.due(stamp, arrival);
        if (k > 60 * 13) offsets.push_back(*schedule.offset());
    }
    EXPECT_EQ(offsets.front(), offsets.back()) << "moved by " << (offsets.back() - offsets.front()) / milli << " ms";
}

TEST(PresentationSchedule, ASenderWhoseClockRunsFastDoesNotMakeTheWaitGrow) {
    // The stamps run 200 ppm fast against the host: each item comes a little earlier than the
    // schedule wants, which would add 12 ms a minute of wait if the schedule never gave it back.
    PresentationSchedule schedule;
    const int64_t period = periodOf(1001, 60000);
    int64_t wait = 0;
    for (int k = 0; k < 60 * 60 * 10; ++k) {
        const int64_t stamp = k * period;
        const int64_t arrival = oneSecond + stamp - stamp / 5000;
        wait = schedule.due(stamp, arrival) - arrival;
    }
    EXPECT_LT(wait, 4 * PresentationSchedule::marginNs) << "after ten minutes";
}

}  // namespace
}  // namespace velmorant
