#include "support/ConnectionContract.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <thread>

namespace velmorant::test {

void expectSelfDisconnectEndsCalls(const ListenerSource& source) {
    SCOPED_TRACE(source.name);
    std::atomic<int> calls{0};
    Connection connection;
    connection = source.connect([&] {
        ++calls;
        connection.disconnect();  // must not wait for this very call
    });
    source.trigger();
    source.settle();
    source.trigger();
    source.settle();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_FALSE(connection.connected());
}

void expectDisconnectWaitsForTheRunningCall(const ListenerSource& source) {
    SCOPED_TRACE(source.name);
    std::atomic<int> calls{0};
    std::atomic<bool> firstReturned{false};
    std::latch entered(1);
    std::promise<void> release;
    auto released = release.get_future().share();
    Connection connection = source.connect([&] {
        if (calls++ != 0) return;
        entered.count_down();
        released.wait();
        firstReturned = true;
    });
    std::thread emitter([&] { source.trigger(); });
    entered.wait();
    auto disconnecting = std::async(std::launch::async, [&] { connection.disconnect(); });
    EXPECT_EQ(disconnecting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
        << "disconnect returned while the listener was still running";
    release.set_value();
    disconnecting.get();
    EXPECT_TRUE(firstReturned);
    emitter.join();
    source.settle();
    const int before = calls.load();
    source.trigger();
    source.settle();
    EXPECT_EQ(calls.load(), before) << "a call started after disconnect returned";
}

}  // namespace velmorant::test
