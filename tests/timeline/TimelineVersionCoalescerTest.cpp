/*
 * Checks, with a clock moved by hand, that a report starts a wait and that further reports within
 * it neither raise again nor prolong it.
 */
#include <gtest/gtest.h>

#include "timeline/TimelineVersionCoalescer.h"

namespace velmorant {
namespace {

TEST(TimelineVersionCoalescer, RaisesOncePerWaitHoweverManyReportsArrive) {
    ManualScheduler scheduler;
    int version = 0;
    TimelineVersionCoalescer coalescer(scheduler, [&] { ++version; });
    for (int i = 0; i < 5; ++i) {
        coalescer.report();
        scheduler.advance(0.02);
    }
    EXPECT_EQ(version, 0) << "still in the first wait";
    scheduler.advance(0.03);
    EXPECT_EQ(version, 1);
    scheduler.advance(1);
    EXPECT_EQ(version, 1) << "nothing more without reports";

    coalescer.report();
    scheduler.advance(0.1);
    coalescer.report();
    // 0.1 has passed since the first report and nothing since the second, yet the raise comes 0.03
    // later.
    EXPECT_EQ(version, 1);
    scheduler.advance(0.03);
    EXPECT_EQ(version, 2);
    coalescer.report();
    scheduler.advance(0.13);
    EXPECT_EQ(version, 3) << "a report after a raise starts a new wait";
}

}  // namespace
}  // namespace velmorant
