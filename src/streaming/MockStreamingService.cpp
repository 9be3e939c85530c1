/*
 * Plays the life of a stream on a timer. start and reconnect enter the connecting state and
 * schedule a step on the service's own queue; a step either uses up one planned failure and
 * schedules the next, or goes live, and from then on didTick counts what arrives. One mutex guards
 * the shared state, and listeners are told after it is released, so they may call back into the
 * service. The walk number ties a scheduled step to the start or reconnect that asked for it.
 */
#include "streaming/MockStreamingService.h"

#include <algorithm>

#include "base/EngineOwnership.h"

namespace velmorant {

// Steps reach the service through weak_from_this, which needs a shared owner; the private
// constructor keeps creation to this path.
std::shared_ptr<MockStreamingService> MockStreamingService::create(StreamDestinationKind kind, HostClock& clock) {
    auto* service = new MockStreamingService(kind, clock);
    return shareEngine(service, service->queue_);
}

MockStreamingService::MockStreamingService(StreamDestinationKind kind, HostClock& clock)
    : kind_(kind), queue_(queueLabel, SerialQueue::Priority::utility, clock) {}

MockStreamingService::~MockStreamingService() { shutdown(); }

void MockStreamingService::shutdown() {
    {
        std::lock_guard g(lock_);
        // A second call ends here, so the destructor can follow an explicit shutdown.
        if (shutDown_) return;
        shutDown_ = true;
        ++walk_;
    }
    // Outside the lock, because a step on the queue takes lock_ too and waiting for it here while
    // holding the lock could deadlock.
    queue_.drain();
    stateSignal_.disconnectAll();
}

StreamState MockStreamingService::state() const {
    std::lock_guard g(lock_);
    return state_;
}

StreamHealth MockStreamingService::health() const {
    std::lock_guard g(lock_);
    // The live figures are worked out on a copy at each call; health_ itself keeps the targets and
    // the reconnect count. A target of 6,000,000 reads as 5,880,000 measured while live and 0
    // otherwise.
    StreamHealth health = health_;
    const bool live = state_.kind == StreamState::Kind::live;
    health.quality = live ? StreamConnectionQuality::excellent : StreamConnectionQuality::offline;
    health.measuredBitrate = live ? 0.98 * health.targetBitrate : 0;
    health.encoderFPS = live ? frameRate_ : 0;
    health.audioOK = live;
    health.framesSent = framesReceived_;
    return health;
}

std::optional<StreamPreset> MockStreamingService::activePreset() const {
    std::lock_guard g(lock_);
    return activePreset_;
}

void MockStreamingService::setState(const StreamState& state) {
    {
        std::lock_guard g(lock_);
        state_ = state;
    }
    stateSignal_.emit(state);
}

void MockStreamingService::scheduleStep(uint64_t walk) {
    // The weak pointer lets the service go away while a step is pending; that step then does
    // nothing.
    queue_.asyncAfter(HostTime::fromSeconds(connectDelay_), [weak = weak_from_this(), walk] {
        if (auto self = weak.lock()) self->step(walk);
    });
}

void MockStreamingService::start(StreamPreset preset, std::string, std::optional<CaptureFormat>) {
    {
        std::lock_guard g(lock_);
        if (state_.isActive() || shutDown_) return;
        // The preset is read before it is moved into activePreset_ below.
        frameRate_ = preset.frameRate.fps();
        startCount_ += 1;
        attempt_ = 0;
        health_ = StreamHealth{};
        health_.targetBitrate = double(preset.videoBitrate + preset.audioBitrate);
        health_.targetFPS = frameRate_;
        // These two counts restart with each accepted start, while receivedFrameIndices_ and
        // receivedAudioFrames_ run on across starts.
        framesReceived_ = audioPacketsReceived_ = 0;
        activePreset_ = std::move(preset);
        // Entered here, under the lock, so that a second start cannot slip in before it.
        state_ = StreamState::connecting();
        scheduleStep(++walk_);
    }
    stateSignal_.emit(StreamState::connecting());
}

void MockStreamingService::step(uint64_t walk) {
    StreamState next;
    {
        std::lock_guard g(lock_);
        // If start made walk 1 and a reconnect made walk 2, the step left over from walk 1 stops
        // here.
        if (walk != walk_) return;
        if (state_.kind == StreamState::Kind::failed || state_.kind == StreamState::Kind::offline) return;
        // With two failures planned and a delay of 0.3 s, the states are reconnecting(1) at 0.3 s,
        // reconnecting(2) at 0.6 s and live at 0.9 s.
        if (failConnectsRemaining_ > 0) {
            failConnectsRemaining_ -= 1;
            attempt_ += 1;
            health_.reconnects += 1;
            next = StreamState::reconnecting(int(attempt_));
            scheduleStep(walk);
        } else {
            // The time of going live survives a reconnect; stop clears it.
            if (!liveSince_) liveSince_ = std::chrono::system_clock::now();
            next = StreamState::live(*liveSince_);
        }
        state_ = next;
    }
    stateSignal_.emit(next);
}

void MockStreamingService::reconnect() {
    {
        std::lock_guard g(lock_);
        // stop keeps the preset, so this also works after a stop. attempt_ is not reset here, so
        // the attempt numbers carry on.
        if (!activePreset_ || shutDown_) return;
        state_ = StreamState::connecting();
        scheduleStep(++walk_);
    }
    stateSignal_.emit(StreamState::connecting());
}

void MockStreamingService::stop() {
    {
        std::lock_guard g(lock_);
        liveSince_.reset();
        ++walk_;
    }
    setState(StreamState::offline());
}

void MockStreamingService::testConnection(StreamPreset, std::string streamKey, TestCompletion completion) {
    double delay;
    {
        std::lock_guard g(lock_);
        delay = connectDelay_;
    }
    // Captures whether the key is empty, not the key. The stream's state plays no part in the
    // result.
    queue_.asyncAfter(HostTime::fromSeconds(delay), [empty = streamKey.empty(), completion = std::move(completion)] {
        completion(empty ? StreamTestResult(RTMPError::rejected("empty stream key")) : std::nullopt);
    });
}

void MockStreamingService::didTick(ProgramClock&, const ProgramTick& tick) {
    std::lock_guard g(lock_);
    if (state_.kind != StreamState::Kind::live || !tick.frame) return;
    framesReceived_ += 1;
    // The cap bounds the memory of a long run; frames beyond it are still counted in
    // framesReceived_.
    if (tick.isNewFrame && receivedFrameIndices_.size() < maximumFrameIndices)
        receivedFrameIndices_.push_back(tick.frame->frameIndex);
    // An all-zero buffer is not counted as a packet, but its length still adds to
    // receivedAudioFrames_. Two samples make one frame: 1600 samples add 800.
    if (std::any_of(tick.audio.begin(), tick.audio.end(), [](float s) { return s != 0; })) audioPacketsReceived_ += 1;
    receivedAudioFrames_ += int64_t(tick.audio.size() / 2);
}

void MockStreamingService::setConnectDelay(double seconds) {
    std::lock_guard g(lock_);
    connectDelay_ = seconds;
}

void MockStreamingService::setFailConnectsRemaining(int64_t count) {
    std::lock_guard g(lock_);
    failConnectsRemaining_ = count;
}

int64_t MockStreamingService::framesReceived() const {
    std::lock_guard g(lock_);
    return framesReceived_;
}

int64_t MockStreamingService::audioPacketsReceived() const {
    std::lock_guard g(lock_);
    return audioPacketsReceived_;
}

int64_t MockStreamingService::startCount() const {
    std::lock_guard g(lock_);
    return startCount_;
}

std::vector<std::optional<int64_t>> MockStreamingService::receivedFrameIndices() const {
    std::lock_guard g(lock_);
    return receivedFrameIndices_;
}

int64_t MockStreamingService::receivedAudioFrames() const {
    std::lock_guard g(lock_);
    return receivedAudioFrames_;
}

}  // namespace velmorant
