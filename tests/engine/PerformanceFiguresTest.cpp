#include <cmath>

#include <gtest/gtest.h>

#include "CoordinatorFixture.h"
#include "engine/EngineCoordinator.h"

namespace velmorant {
namespace {

class PerformanceFiguresTest : public test::CoordinatorFixture {};

// Once a second the status tick publishes the performance monitor's figures, rounded, and takes
// a system-statistics sample on its own queue that the following diagnostics carry.
TEST_F(PerformanceFiguresTest, TheOnceASecondTickPublishesRoundedFiguresAndASystemSample) {
    build();
    executor.drain();
    for (int tick = 0; tick < 20; ++tick) coordinator->publishStatus();
    const PerfSnapshot perf = state->perf();
    EXPECT_GT(perf.footprintMB, 0);
    EXPECT_EQ(perf, perf.rounded());

    // The sample comes back to the main thread and shows in the next diagnostics published.
    ASSERT_TRUE(drainUntil([&] {
        coordinator->publishStatus();
        return state->diagnostics().memoryBytes > 0;
    }));
    EXPECT_GE(state->diagnostics().cpuUsage, 0);
}

}  // namespace
}  // namespace velmorant
