#include "support/ListenerContract.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace velmorant::test {

void expectSelfDisconnectEndsCalls(ListenedOutput& output) {
    std::atomic<int> calls{0};
    Connection connection;
    connection = output.connect([&] {
        ++calls;
        connection.disconnect();  // must not wait for this very call
    });
    output.produce();
    output.produce();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_FALSE(connection.connected());
}

void expectDisconnectWaitsForTheRunningCall(ListenedOutput& output) {
    std::atomic<int> calls{0};
    std::promise<void> entered, release;
    auto released = release.get_future().share();
    std::atomic<bool> callReturned{false};
    Connection connection = output.connect([&] {
        if (calls++ > 0) return;
        entered.set_value();
        released.wait();
        callReturned = true;
    });
    std::thread producer([&] { output.produce(); });
    entered.get_future().wait();

    std::atomic<bool> disconnected{false};
    std::thread disconnector([&] {
        connection.disconnect();
        disconnected = true;
    });
    // A correct disconnect cannot return before the release below; give a wrong one the time to.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(disconnected.load()) << "disconnect returned while the listener was running";
    release.set_value();
    disconnector.join();
    EXPECT_TRUE(callReturned.load());
    const int atDisconnect = calls.load();
    producer.join();

    output.produce();
    EXPECT_EQ(calls.load(), atDisconnect) << "a call started after the disconnect returned";
}

}  // namespace velmorant::test
