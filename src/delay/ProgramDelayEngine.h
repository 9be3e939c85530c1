#pragma once
// Airs the recording of one series a set number of frames late, through the edit list.
//
// A replay clock at the recording's frame rate (times a play rate) says which recorded frame is
// due; a strict timer ticks twice per frame period on the engine's serial queue; each tick keeps
// Program out of footage the rolling buffer has dropped, jumps over removed ranges, holds
// Program when it would come closer to live than the safety buffer allows, and shows the due
// frame through the Playhead (decoded once, the next two ahead on its decode thread, kept in an
// 8-frame cache, published into the output VideoFrameStore and to the output listeners).
//
// The delay can be armed to wait until enough is recorded, and then for Go To Program; it can
// be held by the operator, an emergency cut or media on Program, and follows a target delay.
//
// Make it with `create`: it is never destroyed on its own queue. Every operation is queued on
// the engine's queue and returns at once; the work runs in call order. Listeners are called on
// the queue, never under the status lock; connecting, disconnecting, `status`, the safety
// accessors and `shutdown` work from any thread. The status lock is always taken before the
// timeline's own lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/Connection.h"
#include "base/SerialQueue.h"
#include "capture/CaptureFormat.h"
#include "capture/DisplayFrame.h"
#include "capture/VideoFrameStore.h"
#include "delay/ProgramDelayState.h"
#include "delay/ProgramDelayStatus.h"
#include "delay/ProgramTimeline.h"
#include "delay/SafetyBuffer.h"
#include "replay/FrameDecoder.h"
#include "replay/FrameLocator.h"
#include "replay/Playhead.h"
#include "replay/PlayoutOptions.h"
#include "replay/ReplayClock.h"

namespace velmorant {

class ProgramDelayEngine {
public:
    using Event = ProgramDelayEvent;

    using Options = PlayoutOptions;

    static constexpr const char* queueLabel = "com.torvanel.Velmorant.programdelay";
    static constexpr size_t decodedCacheLimit = 8;

    /// Off, showing nothing, play rate 1, clock stopped at frame 0.
    static std::shared_ptr<ProgramDelayEngine> create(std::shared_ptr<FrameLocator> locator,
                                                      std::shared_ptr<ProgramTimeline> timeline,
                                                      std::shared_ptr<VideoFrameStore> output, CaptureFormat format,
                                                      SafetyBuffer safety, Options options = {});
    /// Calls `shutdown`: no tick runs once this returns.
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

    /// Stops the timer for good, lets queued operations run, then ends every connection and
    /// drops the live provider. Operations after it do nothing. Idempotent.
    void shutdown();

    /// A copy of the published status, from any thread.
    ProgramDelayStatus status() const;
    /// The safety settings in force, from any thread; the next tick uses a replacement.
    SafetyBuffer safety() const;
    void setSafety(SafetyBuffer safety);

    /// The live head as the coordinator knows it; the locator's newest frame when unset or none.
    /// Called on the queue during a tick; takes effect on the queue, in call order with the
    /// operations.
    void setLiveFrameProvider(std::function<std::optional<int64_t>()> provider);

    // Listeners, called on the queue.
    [[nodiscard]] Connection connectEvent(std::function<void(const Event&)> listener);
    /// Every picture shown, as published into the output store.
    [[nodiscard]] Connection connectOutput(std::function<void(const DisplayFrame&)> listener);
    /// After every picture shown (after the output listeners).
    [[nodiscard]] Connection connectFrameShown(std::function<void(int64_t frame)> listener);
    /// After every change of state.
    [[nodiscard]] Connection connectStateChange(std::function<void(const ProgramDelayState&)> listener);

    SerialQueue& queue() { return playhead_.queue(); }
    /// One step at the host clock's current time. Runs on the queue (the timer calls it; tests
    /// call it through `queue().sync`).
    void tick();

    // State owned by the queue: read these on the queue only.
    const ProgramDelayState& state() const { return state_; }
    const ReplayClock& clock() const { return playhead_.clock(); }
    std::optional<int64_t> shownFrame() const { return playhead_.shownFrame(); }
    std::optional<int64_t> pendingDelayIncrease() const { return pendingDelayIncrease_; }
    bool awaitingGo() const { return awaitingGo_; }
    bool readyForGo() const { return readyForGo_; }
    double playRate() const { return playRate_; }
    bool hasTimer() const { return playhead_.timer().active(); }
    bool isCached(int64_t frame) const { return playhead_.isCached(frame); }
    /// Waits for the frames being decoded ahead and caches them.
    void finishDecoding() { playhead_.finishDecoding(); }
    const FrameDecoder& decoder() const { return playhead_.decoder(); }

private:
    // Only `create` makes an engine.
    struct Private {
        explicit Private() = default;
    };

public:
    ProgramDelayEngine(Private, std::shared_ptr<FrameLocator> locator, std::shared_ptr<ProgramTimeline> timeline,
                       std::shared_ptr<VideoFrameStore> output, CaptureFormat format, SafetyBuffer safety,
                       Options options);

private:
    MediaTime now() const { return playhead_.now(); }
    int64_t liveHead() const;
    std::optional<int64_t> providedLive() const;
    int64_t oldestReadable() const;
    void freeze(const MediaTime& t);
    void playFrom(int64_t frame, const MediaTime& t);
    /// Plays from `frame` from now on, it and the frame after it decoded before the clock starts.
    void startPlaying(int64_t frame);
    void parkAt(int64_t frame, const MediaTime& t);
    void setState(ProgramDelayState state);
    void publishStatus(std::optional<int64_t> live);
    void publishStatus();
    void show(int64_t frame);
    /// Before `kept` goes out: the kept frames after the one on show that a late tick found
    /// already past and that are decoded ahead or decoding, when the clock ran on by time alone
    /// and at most `longestCatchUp` of them.
    void showPassed(int64_t kept);

    /// Frames a late tick hands on before the due one rather than leave out; a longer stall
    /// passes them as before.
    static constexpr int64_t longestCatchUp = 2;

    // First member: its queue goes last, after every closure that may still be queued.
    Playhead playhead_;
    FrameLocator& locator_;
    ReplayClock& clock_;
    std::shared_ptr<ProgramTimeline> timeline_;

    ProgramDelayState state_ = ProgramDelayState::off();
    std::optional<int64_t> pendingDelayIncrease_;
    bool awaitingGo_ = false;
    bool readyForGo_ = false;
    double playRate_ = 1.0;
    /// The frame the previous tick on air showed; forgotten by every move of the clock other
    /// than by time (started, frozen, parked, skipped over expired footage), since frames passed
    /// by such a move were passed on purpose.
    std::optional<int64_t> lastTickFrame_;
    std::function<std::optional<int64_t>()> liveFrameProvider_;

    mutable std::mutex statusLock_;
    ProgramDelayStatus status_;
    SafetyBuffer safety_;

    Signal<const Event&> events_;
    Signal<int64_t> framesShown_;
    Signal<const ProgramDelayState&> stateChanges_;
};

}  // namespace velmorant
