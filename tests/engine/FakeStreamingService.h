#pragma once
// A streaming service that sends nothing: tests set its state and health, make it report a
// state from a thread of its own, and read what the coordinator asked of it.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/Connection.h"
#include "streaming/StreamingService.h"

namespace velmorant::test {

class FakeStreamingService final : public StreamingService {
public:
    explicit FakeStreamingService(StreamDestinationKind kind) : kind(kind) {}

    const StreamDestinationKind kind;

    StreamState state() const override {
        std::lock_guard guard(lock_);
        return state_;
    }
    StreamHealth health() const override {
        std::lock_guard guard(lock_);
        return health_;
    }
    std::optional<StreamPreset> activePreset() const override {
        std::lock_guard guard(lock_);
        return preset_;
    }
    Connection connectStateChange(StateListener listener) override { return signal_.connect(std::move(listener)); }

    void start(StreamPreset preset, std::string streamKey, std::optional<CaptureFormat>) override {
        std::lock_guard guard(lock_);
        preset_ = std::move(preset);
        key_ = std::move(streamKey);
        calls_.push_back("start");
    }
    void stop() override { record("stop"); }
    void reconnect() override { record("reconnect"); }
    void testConnection(StreamPreset, std::string streamKey, TestCompletion completion) override {
        record("test " + streamKey);
        std::lock_guard guard(lock_);
        testCompletion_ = std::move(completion);
    }
    void shutdown() override { record("shutdown"); }
    void didTick(ProgramClock&, const ProgramTick&) override {}

    /// Sets the state without telling anyone (what the getter answers).
    void setState(StreamState state) {
        std::lock_guard guard(lock_);
        state_ = std::move(state);
    }
    void setHealth(StreamHealth health) {
        std::lock_guard guard(lock_);
        health_ = std::move(health);
    }
    /// Enters `state` and reports it from a thread of its own, as the real services do.
    void report(StreamState state) {
        setState(state);
        std::thread([this, state] { signal_.emit(state); }).join();
    }
    /// Ends a pending connection test with `result`, from a thread of its own.
    void finishTest(StreamTestResult result) {
        TestCompletion completion;
        {
            std::lock_guard guard(lock_);
            completion.swap(testCompletion_);
        }
        if (completion) std::thread([completion, result] { completion(result); }).join();
    }
    std::vector<std::string> calls() const {
        std::lock_guard guard(lock_);
        return calls_;
    }
    std::string key() const {
        std::lock_guard guard(lock_);
        return key_;
    }

private:
    void record(std::string call) {
        std::lock_guard guard(lock_);
        calls_.push_back(std::move(call));
    }

    mutable std::mutex lock_;
    StreamState state_;
    StreamHealth health_;
    std::optional<StreamPreset> preset_;
    std::string key_;
    std::vector<std::string> calls_;
    TestCompletion testCompletion_;
    Signal<const StreamState&> signal_;
};

/// Makes fake services and keeps every one made, in order.
struct FakeStreamFactory {
    std::vector<std::shared_ptr<FakeStreamingService>> made;

    std::function<std::shared_ptr<StreamingService>(const StreamPreset&)> maker() {
        return [this](const StreamPreset& preset) -> std::shared_ptr<StreamingService> {
            made.push_back(std::make_shared<FakeStreamingService>(preset.destination));
            return made.back();
        };
    }
};

}  // namespace velmorant::test
