#pragma once
// A stand-in stream that encodes and sends nothing: it walks through the states on a timer
// (`connectDelay` apart, failing `failConnectsRemaining` steps first) and counts what Program
// gives it while live. Its operations run on the caller's thread, its steps and test
// completions on a queue of its own, its reception on the Program clock's queue.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/HostTime.h"
#include "base/SerialQueue.h"
#include "streaming/StreamingService.h"

namespace velmorant {

class MockStreamingService final : public StreamingService,
                                   public std::enable_shared_from_this<MockStreamingService> {
public:
    static constexpr const char* queueLabel = "com.torvanel.Velmorant.stream.mock";
    static constexpr size_t maximumFrameIndices = 200'000;

    static std::shared_ptr<MockStreamingService> create(StreamDestinationKind kind,
                                                        HostClock& clock = HostClock::system());
    ~MockStreamingService() override;

    StreamDestinationKind kind() const { return kind_; }

    StreamState state() const override;
    StreamHealth health() const override;
    std::optional<StreamPreset> activePreset() const override;
    Connection connectStateChange(StateListener listener) override { return stateSignal_.connect(std::move(listener)); }

    void start(StreamPreset preset, std::string streamKey, std::optional<CaptureFormat> sourceFormat) override;
    void stop() override;
    void reconnect() override;
    void testConnection(StreamPreset preset, std::string streamKey, TestCompletion completion) override;
    void shutdown() override;
    void didTick(ProgramClock& clock, const ProgramTick& tick) override;

    void setConnectDelay(double seconds);
    void setFailConnectsRemaining(int64_t count);

    int64_t framesReceived() const;
    int64_t audioPacketsReceived() const;
    int64_t startCount() const;
    std::vector<std::optional<int64_t>> receivedFrameIndices() const;
    int64_t receivedAudioFrames() const;

private:
    MockStreamingService(StreamDestinationKind kind, HostClock& clock);
    /// Stores the state, then tells the listeners on the calling thread.
    void setState(const StreamState& state);
    /// Schedules a connection step of walk `walk`; under `lock_`.
    void scheduleStep(uint64_t walk);
    void step(uint64_t walk);

    const StreamDestinationKind kind_;

    mutable std::mutex lock_;
    StreamState state_;
    StreamHealth health_;
    std::optional<StreamPreset> activePreset_;
    int64_t framesReceived_ = 0;
    int64_t audioPacketsReceived_ = 0;
    int64_t startCount_ = 0;
    std::vector<std::optional<int64_t>> receivedFrameIndices_;
    int64_t receivedAudioFrames_ = 0;
    double frameRate_ = 60.0;
    double connectDelay_ = 0.3;
    int64_t failConnectsRemaining_ = 0;
    std::optional<Date> liveSince_;
    int64_t attempt_ = 0;
    /// Raised by every start, reconnect and stop: a step of an earlier walk finds it changed.
    uint64_t walk_ = 0;
    bool shutDown_ = false;

    Signal<const StreamState&> stateSignal_;
    // Declared last, so destroyed first.
    SerialQueue queue_;
};

}  // namespace velmorant
