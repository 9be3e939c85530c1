/*
 * Lets a test stand in for the network. Calls from the connection are stored under one mutex,
 * while bytes and states reach it through two signals. Signals and completions run after the mutex
 * is released, since it is not recursive and a callback may call straight back into the transport.
 */
#pragma once
// A scripted transport for the connection tests: records what the connection writes, delivers
// what the test plays as the server, and completes sends at once or when the test says.
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "streaming/StreamTransport.h"

namespace velmorant::test {

class FakeTransport final : public StreamTransport {
public:
    struct ConnectCall {
        std::string host;
        int port = 0;
        bool tls = false;
        bool operator==(const ConnectCall&) const = default;
    };

    Connection connectReceive(ReceiveListener listener) override { return received_.connect(std::move(listener)); }
    Connection connectStateChange(StateListener listener) override { return states_.connect(std::move(listener)); }

    // Only the connecting state is emitted here; any later state has to come from the test through
    // report().
    void connect(std::string host, int port, bool tls) override {
        {
            std::lock_guard lock(mutex_);
            connects_.push_back({std::move(host), port, tls});
        }
        states_.emit(StreamTransportState::connecting());
    }

    // The write is recorded before the outcome is decided, so writes() also lists sends that fail.
    // While holding, the completion is queued and the configured send error is not used.
    void send(Bytes bytes, SendCompletion completion) override {
        std::optional<StreamTransportError> error;
        {
            std::lock_guard lock(mutex_);
            writes_.push_back(std::move(bytes));
            if (hold_) {
                held_.push_back(std::move(completion));
                return;
            }
            error = sendError_;
        }
        if (completion) completion(error);
    }

    // Completions still held stay queued: only completeHeld() or shutdown() runs them.
    void cancel() override {
        {
            std::lock_guard lock(mutex_);
            ++cancels_;
        }
        states_.emit(StreamTransportState::cancelled());
    }

    void shutdown() override {
        // Held completions get their error first, then the listeners are dropped, so no send stays
        // unanswered.
        completeHeld(StreamTransportError{"RTMP", -1, "not connected"});
        received_.disconnectAll();
        states_.disconnectAll();
    }

    // The test's side.
    void deliver(const Bytes& bytes) { received_.emit(ByteView(bytes)); }
    void report(const StreamTransportState& state) { states_.emit(state); }
    // Turning the hold off affects later sends only; those already queued wait for completeHeld().
    void holdCompletions(bool hold) {
        std::lock_guard lock(mutex_);
        hold_ = hold;
    }
    void failSends(std::optional<StreamTransportError> error) {
        std::lock_guard lock(mutex_);
        sendError_ = std::move(error);
    }
    // Runs the queue oldest first, giving every completion the same error, or success for nullopt.
    // The swap empties the queue beforehand, so a send made from a completion while holding waits
    // for the next call.
    void completeHeld(std::optional<StreamTransportError> error) {
        std::deque<SendCompletion> held;
        {
            std::lock_guard lock(mutex_);
            held.swap(held_);
        }
        for (auto& completion : held)
            if (completion) completion(error);
    }
    // Returns a copy, so the test can inspect it while other threads keep sending.
    std::vector<Bytes> writes() const {
        std::lock_guard lock(mutex_);
        return writes_;
    }
    size_t writeCount() const {
        std::lock_guard lock(mutex_);
        return writes_.size();
    }
    std::vector<ConnectCall> connects() const {
        std::lock_guard lock(mutex_);
        return connects_;
    }
    int cancels() const {
        std::lock_guard lock(mutex_);
        return cancels_;
    }

private:
    Signal<ByteView> received_;
    Signal<StreamTransportState> states_;
    mutable std::mutex mutex_;
    std::vector<Bytes> writes_;
    std::vector<ConnectCall> connects_;
    std::deque<SendCompletion> held_;
    std::optional<StreamTransportError> sendError_;
    bool hold_ = false;
    int cancels_ = 0;
};

}  // namespace velmorant::test
