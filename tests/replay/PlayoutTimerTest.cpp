/*
 * Runs a real timer on a serial queue at two broadcast rates and records the deadline and the
 * current time at each tick. The test thread waits for twelve entries, stops the timer and then
 * checks the spacing. Timer calls go through the queue, while the mutex guards the recorded list.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/HostTime.h"
#include "base/SerialQueue.h"
#include "capture/FrameRate.h"
#include "replay/PlayoutTimer.h"

using namespace velmorant;

// The engines lay their frames out on the ticks' grid, whenever a tick actually runs: each tick
// tells the deadline it stands for, never one still to come, on steps of half a frame.
TEST(PlayoutTimer, EachTickTellsItsDeadlineOnTheHalfFrameGrid) {
    for (const FrameRate rate : {FrameRate(1001, 60000), FrameRate(1001, 30000)}) {
        SCOPED_TRACE(rate.timescale);
        HostClock& clock = HostClock::system();
        SerialQueue queue("test.playout");
        std::mutex mutex;
        std::condition_variable done;
        std::vector<std::pair<int64_t, int64_t>> seen;  // (deadline, now) per tick
        // Empty at first so that the callback can capture it by reference and ask the timer it
        // belongs to.
        std::optional<PlayoutTimer> timer;
        timer.emplace("test.playout.timer", rate, clock, queue, true, [&] {
            const auto deadline = timer->lastDeadline();
            std::lock_guard lock(mutex);
            if (deadline) seen.emplace_back(*deadline, clock.now());
            done.notify_all();
        });
        EXPECT_FALSE(queue.syncResult([&] { return timer->lastDeadline().has_value(); }).value());
        queue.sync([&] { timer->start(); });
        {
            std::unique_lock lock(mutex);
            // A timeout is not reported here; the size check after stopping catches it.
            done.wait_for(lock, std::chrono::seconds(10), [&] { return seen.size() >= 12; });
        }
        queue.sync([&] { timer->stop(); });
        // Stopping clears the last deadline, as before the start.
        EXPECT_FALSE(queue.syncResult([&] { return timer->lastDeadline().has_value(); }).value());

        std::lock_guard lock(mutex);
        ASSERT_GE(seen.size(), 12u);
        // In nanoseconds: 1001/60000 s per frame gives about 8341666.67.
        const double half = 0.5e9 * double(rate.duration) / double(rate.timescale);
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_LE(seen[i].first, seen[i].second) << "tick " << i;
            if (i == 0) continue;
            const double steps = double(seen[i].first - seen[i - 1].first) / half;
            // Late ticks may skip grid points, giving 2 or 3 steps, but a deadline may not repeat
            // or go back.
            EXPECT_GE(steps, 0.999) << "tick " << i;
            EXPECT_NEAR(steps, std::round(steps), 1e-6) << "tick " << i;
        }
    }
}
