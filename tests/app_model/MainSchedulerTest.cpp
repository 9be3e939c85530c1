/*
 * Moves a ManualScheduler's clock by hand and checks that repeating and one-shot work run in order
 * of their due times, that now() reads as the due time while work runs, and that cancelled work is
 * neither run nor counted as pending.
 */
#include "app/MainScheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmorant {
namespace {

TEST(ManualSchedulerTest, RepeatingWorkRunsAtEachMultipleInOrderWithOneShotsUntilCancelled) {
    ManualScheduler scheduler;
    std::vector<std::string> runs;
    auto ticking = scheduler.every(0.05, [&] { runs.push_back("tick@" + std::to_string(scheduler.now())); });
    auto once = scheduler.after(0.12, [&] { runs.push_back("once"); });
    scheduler.advance(0.2);
    EXPECT_EQ(runs, (std::vector<std::string>{"tick@0.050000", "tick@0.100000", "once", "tick@0.150000",
                                              "tick@0.200000"}));
    EXPECT_EQ(scheduler.pending(), 1u);

    ticking->cancel();
    EXPECT_EQ(scheduler.pending(), 0u);
    scheduler.advance(1.0);
    EXPECT_EQ(runs.size(), 5u);
}

TEST(ManualSchedulerTest, RepeatingWorkMayCancelItselfWhileRunning) {
    ManualScheduler scheduler;
    int runs = 0;
    std::unique_ptr<ScheduledWork> handle;
    handle = scheduler.every(0.1, [&] {
        // The handle is dropped from inside its own callback, so the scheduler has to survive
        // losing the work it is running.
        if (++runs == 2) handle.reset();
    });
    scheduler.advance(1.0);
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace velmorant
