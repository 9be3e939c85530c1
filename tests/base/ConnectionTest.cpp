#include "base/Connection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <thread>
#include <vector>

using namespace velmorant;
using namespace std::chrono_literals;

TEST(Connection, CallsListenersInOrderUntilDisconnected) {
    Signal<int> signal;
    std::vector<std::pair<char, int>> heard;
    auto a = signal.connect([&](int v) { heard.emplace_back('a', v); });
    Connection b = signal.connect([&](int v) { heard.emplace_back('b', v); });
    signal.emit(1);
    b.disconnect();
    EXPECT_FALSE(b.connected());
    signal.emit(2);
    {
        auto moved = std::move(a);
        signal.emit(3);
    }
    signal.emit(4);  // the moved-to connection is gone
    EXPECT_EQ(heard, (std::vector<std::pair<char, int>>{{'a', 1}, {'b', 1}, {'a', 2}, {'a', 3}}));
    EXPECT_TRUE(signal.empty());
}

TEST(Connection, AListenerMayDisconnectItselfAndConnectOthersDuringACall) {
    Signal<> signal;
    int selfCalls = 0, lateCalls = 0;
    Connection self, late;
    self = signal.connect([&] {
        ++selfCalls;
        self.disconnect();  // must not wait for this very call
        late = signal.connect([&] { ++lateCalls; });
    });
    signal.emit();
    EXPECT_EQ(lateCalls, 0) << "a listener connected during a call is not called by it";
    signal.emit();
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(lateCalls, 1);
}

TEST(Connection, DisconnectFromAnotherThreadWaitsForTheRunningCall) {
    Signal<> signal;
    std::latch entered(1);
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> callReturned{false};
    auto connection = signal.connect([&] {
        entered.count_down();
        released.wait();
        callReturned = true;
    });
    std::thread emitter([&] { signal.emit(); });
    entered.wait();
    auto disconnecting = std::async(std::launch::async, [&] { connection.disconnect(); });
    EXPECT_EQ(disconnecting.wait_for(50ms), std::future_status::timeout)
        << "disconnect returned while the listener was still running";
    release.set_value();
    disconnecting.get();
    EXPECT_TRUE(callReturned);
    emitter.join();
}

TEST(Connection, OutlivesItsSignal) {
    Connection connection;
    {
        Signal<int> signal;
        connection = signal.connect([](int) {});
        EXPECT_TRUE(connection.connected());
    }
    EXPECT_FALSE(connection.connected());
    connection.disconnect();
}

TEST(Connection, TheListenersCapturesDieOnTheDisconnectingThread) {
    struct Probe {
        std::thread::id* diedOn;
        ~Probe() { *diedOn = std::this_thread::get_id(); }
    };
    Signal<> signal;
    std::thread::id diedOn;
    auto probe = std::make_shared<Probe>(Probe{&diedOn});
    auto connection = signal.connect([probe] {});
    probe.reset();
    std::thread emitter([&] { signal.emit(); });
    emitter.join();
    std::thread closer([&] { connection.disconnect(); });
    const auto closerId = closer.get_id();
    closer.join();
    EXPECT_EQ(diedOn, closerId);
}

TEST(Connection, NoCallStartsAfterDisconnectReturnsUnderConcurrentEmits) {
    Signal<> signal;
    std::atomic<bool> stop{false};
    std::vector<std::thread> emitters;
    for (int i = 0; i < 4; ++i)
        emitters.emplace_back([&] {
            while (!stop) signal.emit();
        });
    for (int round = 0; round < 200; ++round) {
        std::atomic<bool> closed{false};
        std::atomic<int> lateCalls{0};
        auto connection = signal.connect([&] {
            if (closed) ++lateCalls;
        });
        std::this_thread::yield();
        connection.disconnect();
        closed = true;
        // Give the emitters time to make a call that would break the rule.
        for (int spin = 0; spin < 50; ++spin) std::this_thread::yield();
        ASSERT_EQ(lateCalls, 0) << "round " << round;
    }
    stop = true;
    for (auto& thread : emitters) thread.join();
}

TEST(Connection, DisconnectAllEndsEveryConnectionAndBagsDisconnectTogether) {
    Signal<int> signal;
    int calls = 0;
    ConnectionBag bag;
    bag.add(signal.connect([&](int) { ++calls; }));
    bag.add(signal.connect([&](int) { ++calls; }));
    auto kept = signal.connect([&](int) { ++calls; });
    signal.emit(0);
    EXPECT_EQ(calls, 3);
    bag.clear();
    signal.emit(0);
    EXPECT_EQ(calls, 4);
    signal.disconnectAll();
    EXPECT_FALSE(kept.connected());
    signal.emit(0);
    EXPECT_EQ(calls, 4);
}
