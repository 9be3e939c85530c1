#pragma once
// Airs the recording of one series a set number of frames late, through the edit list.
//
// A replay clock at the recording's frame rate (times a play rate) says which recorded frame is
// due; a strict timer ticks twice per frame period on the engine's serial queue; each tick keeps
// Program out of footage the rolling buffer has dropped, jumps over removed ranges, holds
// Program when it would come closer to live than the safety buffer allows, and publishes the
// due frame (decoded once, kept in an 8-frame cache) into the output VideoFrameStore.
//
// The delay can be armed to wait until enough is recorded, and then for Go To Program; it can
// be held by the operator, an emergency cut or media on Program, and follows a target delay.
//
// Every operation is queued on the engine's queue and returns at once; the work runs in call
// order. Callbacks run on the queue, never under the status lock. `status` and the safety
// accessors may be used from any thread; the callbacks are set once, before the first
// operation. The status lock is always taken before the timeline's own lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/HostTime.h"
#include "base/PixelBuffer.h"
#include "base/SerialQueue.h"
#include "capture/CaptureFormat.h"
#include "capture/DisplayFrame.h"
#include "capture/VideoFrameStore.h"
#include "delay/ProgramDelayState.h"
#include "delay/ProgramDelayStatus.h"
#include "delay/ProgramTimeline.h"
#include "delay/SafetyBuffer.h"
#include "replay/DecodedFrameCache.h"
#include "replay/FrameDecoder.h"
#include "replay/FrameLocator.h"
#include "replay/PlayoutOptions.h"
#include "replay/PlayoutTimer.h"
#include "replay/ReplayClock.h"

namespace velmorant {

class ProgramDelayEngine {
public:
    using Event = ProgramDelayEvent;

    using Options = PlayoutOptions;

    static constexpr const char* queueLabel = "com.torvanel.Velmorant.programdelay";
    static constexpr size_t decodedCacheLimit = 8;

    /// Off, showing nothing, play rate 1, clock stopped at frame 0.
    ProgramDelayEngine(std::shared_ptr<FrameLocator> locator, std::shared_ptr<ProgramTimeline> timeline,
                       std::shared_ptr<VideoFrameStore> output, CaptureFormat format, SafetyBuffer safety);
    ProgramDelayEngine(std::shared_ptr<FrameLocator> locator, std::shared_ptr<ProgramTimeline> timeline,
                       std::shared_ptr<VideoFrameStore> output, CaptureFormat format, SafetyBuffer safety,
                       Options options);
    /// Cancels the timer and waits for a tick in progress: no tick runs once this returns.
    ~ProgramDelayEngine();
    ProgramDelayEngine(const ProgramDelayEngine&) = delete;
    ProgramDelayEngine& operator=(const ProgramDelayEngine&) = delete;

    // Operations, queued.
    void start(int64_t delayFrames, bool waitForGo);
    void stop();
    void hold(HoldReason reason);
    /// Only on air: holds behind media on Program; `held` is then called on the queue.
    void holdForMedia(std::optional<int64_t> lastAired, std::function<void()> held);
    void resumeAfterMedia();
    void resume();
    void goToProgram();
    void setConfiguredDelay(int64_t frames, bool holdToReach);
    void setPlaybackRate(double rate);

    /// A copy of the published status, from any thread.
    ProgramDelayStatus status() const;
    /// The safety settings in force, from any thread; the next tick uses a replacement.
    SafetyBuffer safety() const;
    void setSafety(SafetyBuffer safety);

    /// The live head as the coordinator knows it; the locator's newest frame when unset or none.
    std::function<std::optional<int64_t>()> liveFrameProvider;
    std::function<void(const Event&)> onEvent;
    std::function<void(const DisplayFrame&)> onOutput;
    std::function<void(int64_t frame)> onFrameShown;
    std::function<void(const ProgramDelayState&)> onStateChange;

    SerialQueue& queue() { return queue_; }
    /// One step at the host clock's current time. Runs on the queue (the timer calls it; tests
    /// call it through `queue().sync`).
    void tick();

    // State owned by the queue: read these on the queue only.
    const ProgramDelayState& state() const { return state_; }
    const ReplayClock& clock() const { return clock_; }
    std::optional<int64_t> shownFrame() const { return shownFrame_; }
    std::optional<int64_t> pendingDelayIncrease() const { return pendingDelayIncrease_; }
    bool awaitingGo() const { return awaitingGo_; }
    bool readyForGo() const { return readyForGo_; }
    double playRate() const { return playRate_; }
    bool hasTimer() const { return timer_.active(); }
    bool isCached(int64_t frame) const { return decodedCache_.contains(frame); }
    const FrameDecoder& decoder() const { return decoder_; }

private:
    MediaTime now() const;
    int64_t liveHead() const;
    std::optional<int64_t> providedLive() const;
    int64_t oldestReadable() const;
    void freeze(const MediaTime& t);
    void playFrom(int64_t frame, const MediaTime& t);
    void parkAt(int64_t frame, const MediaTime& t);
    void setState(ProgramDelayState state);
    void publishStatus(std::optional<int64_t> live);
    void publishStatus();
    void show(int64_t frame);

    std::shared_ptr<FrameLocator> locator_;
    std::shared_ptr<ProgramTimeline> timeline_;
    std::shared_ptr<VideoFrameStore> output_;
    CaptureFormat format_;
    HostClock& hostClock_;
    FrameDecoder decoder_;

    ReplayClock clock_;
    ProgramDelayState state_ = ProgramDelayState::off();
    std::optional<int64_t> shownFrame_;
    DecodedFrameCache decodedCache_{decodedCacheLimit};
    std::optional<int64_t> pendingDelayIncrease_;
    bool awaitingGo_ = false;
    bool readyForGo_ = false;
    double playRate_ = 1.0;
    PlayoutTimer timer_;

    mutable std::mutex statusLock_;
    ProgramDelayStatus status_;
    SafetyBuffer safety_;

    // Last member: destroyed first, so queued work still finds every other member alive.
    SerialQueue queue_;
};

}  // namespace velmorant
