#include "base/MainHop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "base/MainExecutor.h"

using namespace velmorant;

TEST(MainHop, RunsTasksPostedFromAnyThreadOnTheDrainingThreadInOrder) {
    ManualExecutor main;
    MainHop hop(main);
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    hop.post([&] {
        ran.push_back(1);
        threads.push_back(std::this_thread::get_id());
    });
    std::thread engine([&, handle = hop.handle()] {
        handle.post([&] {
            ran.push_back(2);
            threads.push_back(std::this_thread::get_id());
        });
        hop.post([&] {
            ran.push_back(3);
            threads.push_back(std::this_thread::get_id());
        });
    });
    engine.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs before the main thread drains";
    EXPECT_EQ(main.drain(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    for (const auto& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_FALSE(hop.ended());
}

TEST(MainHop, DropsQueuedAndLaterTasksOnceEndedAndReleasesWhatTheyHeld) {
    ManualExecutor main;
    MainHop hop(main);
    const MainHop::Handle handle = hop.handle();
    int ran = 0;
    auto held = std::make_shared<int>(0);
    hop.post([&ran, held] { ++ran; });
    handle.post([&ran, held] { ++ran; });
    hop.end();
    EXPECT_TRUE(hop.ended());
    hop.post([&ran, held] { ++ran; });
    handle.post([&ran, held] { ++ran; });
    EXPECT_EQ(main.drain(), 4u);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(held.use_count(), 1) << "a dropped task's captures go with it";
}

TEST(MainHop, DropsTasksOnceItsOwnerIsGone) {
    ManualExecutor main;
    struct Owner {
        explicit Owner(MainExecutor& main) : hop(main) {}
        int ran = 0;
        MainHop hop;
    };
    auto owner = std::make_unique<Owner>(main);
    const MainHop::Handle handle = owner->hop.handle();
    Owner* raw = owner.get();
    // The tasks touch the owner through a raw pointer: dropped, they never read freed memory.
    owner->hop.post([raw] { ++raw->ran; });
    handle.post([raw] { ++raw->ran; });
    main.drain();
    EXPECT_EQ(owner->ran, 2);
    owner->hop.post([raw] { ++raw->ran; });
    handle.post([raw] { ++raw->ran; });
    owner.reset();
    std::thread late([handle] { handle.post([] { FAIL() << "posted after the owner went"; }); });
    late.join();
    EXPECT_EQ(main.drain(), 3u);
}

TEST(MainHop, EndingIsIdempotentAndATaskMayEndItsOwnHop) {
    ManualExecutor main;
    MainHop hop(main);
    std::vector<int> ran;
    hop.post([&] {
        ran.push_back(1);
        hop.end();  // must not wait for this very task
        hop.end();
        ran.push_back(2);
    });
    hop.post([&] { ran.push_back(3); });
    EXPECT_EQ(main.drain(), 2u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_TRUE(hop.ended());
    hop.end();
    hop.post([&] { ran.push_back(4); });
    main.drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_TRUE(hop.ended());
}

TEST(MainHop, EndFromAnotherThreadWaitsForTheRunningTaskAndNoTaskRunsAfterIt) {
    ManualExecutor main;
    auto hop = std::make_unique<MainHop>(main);
    const MainHop::Handle handle = hop->handle();
    std::atomic<bool> endReturned{false}, endStarting{false}, stop{false};
    std::atomic<int> ran{0}, ranAfterEnd{0};
    std::latch enough(1);

    // An engine thread posts without pause while the hop ends.
    std::thread engine([&] {
        for (int posted = 0; !stop; ++posted) {
            const bool blocking = posted == 100;
            handle.post([&, blocking] {
                if (endReturned) ++ranAfterEnd;
                ++ran;
                if (!blocking) return;
                enough.count_down();
                // Stays running while the ending thread is inside `end()`: an end that did
                // not wait would return and be seen from here.
                while (!endStarting) std::this_thread::yield();
                for (int spin = 0; spin < 20000 && !endReturned; ++spin) std::this_thread::yield();
                if (endReturned) ++ranAfterEnd;
            });
        }
    });
    std::thread draining([&] {
        while (!stop) main.drain();
    });

    enough.wait();
    endStarting = true;
    hop->end();
    endReturned = true;
    const int ranAtEnd = ran;
    hop.reset();
    stop = true;
    engine.join();
    draining.join();
    main.drain();

    EXPECT_GE(ranAtEnd, 101);
    EXPECT_EQ(ran.load(), ranAtEnd) << "a task ran after its hop ended";
    EXPECT_EQ(ranAfterEnd.load(), 0);
}
