#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "base/RowWorkers.h"

using namespace velmorant;

TEST(RowWorkers, EveryRowIsWorkedOnceInContiguousBands) {
    RowWorkers workers(3);
    struct Case { int rows, slices, expectedBands; };
    for (auto c : {Case{1080, 4, 4}, Case{7, 3, 3}, Case{2, 4, 2}, Case{1, 1, 1}, Case{100, 1, 1}, Case{5, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows in " << c.slices);
        std::vector<std::atomic<int>> hits(size_t(c.rows));
        std::vector<std::pair<int, int>> bands(size_t(std::max(c.slices, 1)), {-1, -1});
        std::atomic<int> calls{0};
        workers.run(c.rows, c.slices, [&](int slice, int begin, int end) {
            bands[size_t(slice)] = {begin, end};
            for (int r = begin; r < end; ++r) hits[size_t(r)]++;
            calls++;
        });
        EXPECT_EQ(calls.load(), c.expectedBands);
        for (auto& h : hits) EXPECT_EQ(h.load(), 1);
        for (int s = 1; s < c.expectedBands; ++s) EXPECT_EQ(bands[size_t(s)].first, bands[size_t(s - 1)].second);
    }
    workers.run(0, 4, [](int, int, int) { FAIL() << "no rows, no call"; });
}

TEST(RowWorkers, SeveralCallersShareThePool) {
    RowWorkers workers(2);
    std::atomic<long> total{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                workers.run(64, 4, [&](int, int begin, int end) { total += end - begin; });
        });
    for (auto& c : callers) c.join();
    EXPECT_EQ(total.load(), 4L * 50 * 64);
}

TEST(RowWorkers, WithoutThreadsTheCallerWorksAlone) {
    RowWorkers workers(0);
    const auto caller = std::this_thread::get_id();
    int calls = 0;
    workers.run(10, 4, [&](int slice, int begin, int end) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        EXPECT_EQ(slice, 0);
        EXPECT_EQ(end - begin, 10);
        ++calls;
    });
    EXPECT_EQ(calls, 1);
}

TEST(RowWorkers, TheCallerTakesTheBandsOfABusyPool) {
    // The only worker is held inside a band of another caller; a second caller then finishes
    // all of its bands itself instead of waiting for the worker.
    RowWorkers workers(1);
    std::atomic<bool> workerHeld{false}, release{false};
    std::thread holder([&] {
        const auto holderId = std::this_thread::get_id();
        workers.run(2, 2, [&](int, int, int) {
            if (std::this_thread::get_id() == holderId) {
                while (!workerHeld) std::this_thread::yield();  // until the worker has the other band
            } else {
                workerHeld = true;
                while (!release) std::this_thread::yield();
            }
        });
    });
    while (!workerHeld) std::this_thread::yield();
    std::atomic<int> rows{0};
    auto second = std::async(std::launch::async, [&] {
        workers.run(100, 4, [&](int, int begin, int end) { rows += end - begin; });
    });
    const bool finished = second.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    release = true;
    holder.join();
    second.wait();
    EXPECT_TRUE(finished) << "the second caller waited for the busy worker";
    EXPECT_EQ(rows.load(), 100);
}
