#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "base/DispatchGroup.h"
#include "base/MainExecutor.h"
#include "base/RepeatingTimer.h"
#include "base/SerialQueue.h"
#include "support/TestSupport.h"

using namespace velmorant;

TEST(SerialQueue, RunsWorkInOrderOnOneNamedThread) {
    SerialQueue queue("com.torvanel.Ombrel.writer");
    std::vector<int> order;
    std::atomic<int> onQueue{0};
    for (int i = 0; i < 100; ++i)
        queue.async([&, i] {
            order.push_back(i);
            if (queue.isCurrent()) onQueue++;
        });
    queue.drain();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[size_t(i)], i);
    EXPECT_EQ(onQueue.load(), 100);
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_EQ(SerialQueue::threadName("com.torvanel.Ombrel.programrec.writer"), "writer");
    EXPECT_EQ(SerialQueue::threadName("com.example.averyveryverylongsuffix"), "averyveryverylo");
}

TEST(SerialQueue, SyncFromItsOwnQueueIsRefusedInsteadOfDeadlocking) {
    SerialQueue queue("test.sync");
    bool innerRan = false;
    bool accepted = true;
    ASSERT_TRUE(queue.sync([&] { accepted = queue.sync([&] { innerRan = true; }); }));
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(innerRan);
    auto value = queue.syncResult([] { return 42; });
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, 42);
}

TEST(SerialQueue, AsyncAfterRunsWhenTheInjectedClockReachesTheDeadline) {
    TestHostClock clock;
    SerialQueue queue("test.delayed", SerialQueue::Priority::utility, clock);
    std::vector<int> ran;
    std::mutex m;
    queue.asyncAfter(2'000'000, [&] { std::lock_guard g(m); ran.push_back(2); });
    queue.asyncAfter(1'000'000, [&] { std::lock_guard g(m); ran.push_back(1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    { std::lock_guard g(m); EXPECT_TRUE(ran.empty()); }
    clock.advance(1'500'000);
    ASSERT_TRUE(test::waitFor([&] { std::lock_guard g(m); return ran.size() == 1; }));
    clock.advance(1'000'000);
    ASSERT_TRUE(test::waitFor([&] { std::lock_guard g(m); return ran.size() == 2; }));
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(RepeatingTimer, EmitsDueTicksOnAbsoluteDeadlinesWithoutDrift) {
    // On its own thread, and as delayed work of a queue timed by the same clock.
    for (bool onQueue : {false, true}) {
        SCOPED_TRACE(onQueue ? "queue" : "thread");
        TestHostClock clock(0);
        SerialQueue queue("test.timerqueue", SerialQueue::Priority::userInteractive, clock);
        std::atomic<uint64_t> total{0};
        std::vector<uint64_t> calls;
        std::mutex m;
        // 1001/30000 s: deadlines are exact multiples, not a sum of rounded steps.
        RepeatingTimer timer("test.timer", 1001, 30000, 250'000, [&](uint64_t due) {
            // Never early: the clock has reached the deadline of every tick handed over.
            EXPECT_GE(clock.now(), timer.deadline(total.load() + due));
            std::lock_guard g(m);
            calls.push_back(due);
            total += due;
        }, clock, onQueue ? &queue : nullptr);
        timer.start();
        EXPECT_EQ(timer.deadline(30000), 1001'000'000'000);  // 30000 ticks = exactly 1001 s
        // Step through 10 deadlines one at a time, each first a nanosecond short.
        for (uint64_t n = 1; n <= 10; ++n) {
            clock.set(timer.deadline(n) - 1);
            queue.drain();
            EXPECT_EQ(total.load(), n - 1);
            clock.set(timer.deadline(n));
            ASSERT_TRUE(test::waitFor([&] { return total.load() == n; }));
        }
        // Jump 5 deadlines at once: one call carrying 5 due ticks.
        clock.set(timer.deadline(15) + 10);
        ASSERT_TRUE(test::waitFor([&] { return total.load() == 15; }));
        timer.stop();
        std::lock_guard g(m);
        EXPECT_EQ(calls.back(), 5u);
        EXPECT_EQ(timer.lateTicks(), 4u);
        EXPECT_EQ(timer.ticksEmitted(), 15u);
    }
}

// A call queued for a far deadline does not keep what the handler holds once the timer stops.
TEST(RepeatingTimer, StoppingReleasesTheHandlerWithoutWaitingForTheNextDeadline) {
    SerialQueue queue("test.release");
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watch = held;
    auto timer = std::make_unique<RepeatingTimer>("test.release", 3600, 1, 0, [held](uint64_t) {}, HostClock::system(),
                                                  &queue);
    held.reset();
    timer->start();
    timer->stop();
    EXPECT_FALSE(watch.expired());  // the timer keeps its own handler for a restart
    timer.reset();
    queue.drain();
    EXPECT_TRUE(watch.expired());
}

TEST(RepeatingTimer, RunsItsHandlerOnTheGivenQueueAndCanBeStoppedFromIt) {
    SerialQueue queue("test.clock");
    std::atomic<int> calls{0};
    std::atomic<bool> onQueue{true};
    RepeatingTimer* self = nullptr;
    RepeatingTimer timer("test.t", 1, 1000, 100'000, [&](uint64_t) {
        if (!queue.isCurrent()) onQueue = false;
        if (++calls == 3) self->stop();
    }, HostClock::system(), &queue);
    self = &timer;
    timer.start();
    ASSERT_TRUE(test::waitFor([&] { return calls.load() >= 3; }));
    queue.drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    queue.drain();
    EXPECT_EQ(calls.load(), 3);
    EXPECT_TRUE(onQueue.load());
}

TEST(RepeatingTimer, StartAndStopAreSafeInAnyOrderFromAnyThreadAndFromTheHandler) {
    SerialQueue queue("test.order");
    for (SerialQueue* on : {static_cast<SerialQueue*>(nullptr), &queue}) {
        std::atomic<int> calls{0};
        std::atomic<RepeatingTimer*> self{nullptr};
        std::atomic<int> action{0};  // 1: the handler stops the timer, 2: restarts it
        RepeatingTimer timer("test.order", 1, 2000, 0, [&](uint64_t) {
            calls++;
            int a = action.exchange(0);
            if (a == 1) self.load()->stop();
            if (a == 2) self.load()->start();
        }, HostClock::system(), on);
        self = &timer;
        timer.stop();  // never started
        timer.start();
        timer.start();  // restart while running
        ASSERT_TRUE(test::waitFor([&] { return calls.load() >= 2; }));
        action = 2;
        ASSERT_TRUE(test::waitFor([&] { return action.load() == 0; }));
        int before = calls.load();
        ASSERT_TRUE(test::waitFor([&] { return calls.load() > before + 2; }));  // running again
        EXPECT_TRUE(timer.isRunning());
        action = 1;
        ASSERT_TRUE(test::waitFor([&] { return !timer.isRunning(); }));
        // Several threads stop it at once; none returns while a call still runs.
        std::vector<std::thread> stoppers;
        for (int i = 0; i < 4; ++i) stoppers.emplace_back([&] { timer.stop(); });
        for (auto& t : stoppers) t.join();
        int settled = calls.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(calls.load(), settled);
        // Threads starting and stopping it at once leave one run or none, never a stray thread.
        std::vector<std::thread> togglers;
        for (int i = 0; i < 4; ++i)
            togglers.emplace_back([&, i] {
                for (int n = 0; n < 20; ++n) (n + i) % 2 ? timer.start() : timer.stop();
            });
        for (auto& t : togglers) t.join();
        timer.stop();
        settled = calls.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(calls.load(), settled);
    }
}

TEST(RepeatingTimer, CanBeDestroyedByItsOwnHandler) {
    SerialQueue queue("test.selfdelete");
    for (SerialQueue* on : {static_cast<SerialQueue*>(nullptr), &queue}) {
        std::atomic<int> calls{0};
        std::atomic<bool> deleted{false};
        RepeatingTimer* timer = nullptr;
        timer = new RepeatingTimer("test.selfdelete", 1, 2000, 0, [&](uint64_t) {
            if (calls++ > 0) return;
            delete timer;
            deleted = true;
        }, HostClock::system(), on);
        timer->start();
        ASSERT_TRUE(test::waitFor([&] { return deleted.load(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        queue.drain();
        EXPECT_EQ(calls.load(), 1);  // no call after its own stop
    }
}

TEST(DispatchGroup, NotifiesOnceEveryMemberLeft) {
    DispatchGroup group;
    ManualExecutor main;
    int notified = 0;
    group.enter();
    group.enter();
    group.notify(nullptr, [&] { main.post([&] { ++notified; }); });
    group.leave();
    EXPECT_EQ(main.drain(), 0u);
    EXPECT_FALSE(group.wait(1'000'000));
    group.leave();
    EXPECT_TRUE(group.wait(0));
    EXPECT_EQ(main.drain(), 1u);
    EXPECT_EQ(notified, 1);
}

TEST(SerialQueue, CanBeDestroyedByWorkRunningOnIt) {
    auto* queue = new SerialQueue("test.selfdestroy");
    std::atomic<bool> after{false}, go{false};
    queue->async([queue, &go] {
        while (!go) std::this_thread::yield();
        delete queue;
    });
    // Work queued before the destruction still runs, on the worker's own copy of the state.
    queue->async([&] { after = true; });
    go = true;
    ASSERT_TRUE(test::waitFor([&] { return after.load(); }));
}
