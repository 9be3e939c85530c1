#pragma once
// Turns the recording of one series into a moving picture addressed by frame number.
//
// A replay clock says which frame is due at any host time; a strict timer ticks twice per
// frame period on the engine's serial queue; each tick finds the due frame through the
// FrameLocator, decodes it with the FrameDecoder (or takes it from a 12-frame cache of decoded
// pictures), publishes it into the output VideoFrameStore and hands it to the callbacks.
//
// Modes: live (idle, no timer), replay (the operator's transport: speeds forward and reverse,
// pause, step, seek, a play range that plays once or loops, and skipping removed ranges while
// a cut is reviewed) and delayedLive (each tick shows live minus a fixed number of frames).
//
// Every operation is queued on the engine's queue and returns at once; the work runs in call
// order. Callbacks run on the queue, inside the tick. `status` and `previewSkip` may be used
// from any thread; the other callbacks and providers are set once, before the first operation.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/HostTime.h"
#include "base/PixelBuffer.h"
#include "base/SerialQueue.h"
#include "capture/CaptureFormat.h"
#include "capture/DisplayFrame.h"
#include "capture/VideoFrameStore.h"
#include "replay/DecodedFrameCache.h"
#include "replay/FrameDecoder.h"
#include "replay/FrameLocator.h"
#include "replay/PlayoutOptions.h"
#include "replay/PlayoutTimer.h"
#include "replay/ProgramMode.h"
#include "replay/ReplayClock.h"
#include "replay/ReplayEngineStatus.h"

namespace velmorant {

class ReplayEngine {
public:
    struct Event {
        enum class Kind { missingFrame, reachedLive, reachedOldest };
        Kind kind = Kind::missingFrame;
        /// The frame that could not be shown (missingFrame only).
        int64_t frame = 0;

        static Event missingFrame(int64_t frame) { return {Kind::missingFrame, frame}; }
        static Event reachedLive() { return {Kind::reachedLive, 0}; }
        static Event reachedOldest() { return {Kind::reachedOldest, 0}; }
        bool operator==(const Event&) const = default;
    };

    struct PlayRange {
        FrameRange range;  // both ends included
        bool loops = false;
        bool operator==(const PlayRange&) const = default;
    };

    using Options = PlayoutOptions;

    static constexpr const char* queueLabel = "com.torvanel.Ombrel.replay";
    static constexpr size_t decodedCacheLimit = 12;

    /// Starts nothing: mode live, clock stopped at frame 0, speed 1.
    ReplayEngine(std::shared_ptr<FrameLocator> locator, std::shared_ptr<VideoFrameStore> output, CaptureFormat format);
    ReplayEngine(std::shared_ptr<FrameLocator> locator, std::shared_ptr<VideoFrameStore> output, CaptureFormat format,
                 Options options);
    ~ReplayEngine();
    ReplayEngine(const ReplayEngine&) = delete;
    ReplayEngine& operator=(const ReplayEngine&) = delete;

    // Operations, queued.
    void enter(int64_t atFrame, bool paused);
    void enterReplay(int64_t delayFrames, bool paused);
    void enterDelayedLive(int64_t delayFrames);
    void setDelay(int64_t frames);
    void exitToLive();
    void play();
    void pause();
    void setSpeed(double speed);
    void play(int64_t from, int64_t to, bool loops);
    void step(int64_t frames);
    void seek(int64_t toFrame);

    /// A copy of the status, from any thread.
    ReplayEngineStatus status() const;
    /// The removal under review; while set, replay jumps over it and the committed removals.
    std::optional<HalfOpenFrameRange> previewSkip() const;
    void setPreviewSkip(std::optional<HalfOpenFrameRange> skip);

    /// The removals already committed to the edit list; called on the queue during a tick.
    std::function<std::vector<HalfOpenFrameRange>()> committedSkips;
    /// The coordinator's live frame; the locator's newest frame when unset or none.
    std::function<std::optional<int64_t>()> liveFrameProvider;
    std::function<void(const Event&)> onEvent;
    /// After every picture shown: its frame and the clock's rate.
    std::function<void(int64_t frame, double rate)> onFrameShown;
    std::function<void(const DisplayFrame&)> onOutput;

    SerialQueue& queue() { return queue_; }
    /// One tick: finds the due frame and shows it. Runs on the queue (the timer calls it; tests
    /// call it through `queue().sync`).
    void tick();

    // State owned by the queue: read these on the queue only.
    const ReplayClock& clock() const { return clock_; }
    std::optional<int64_t> shownFrame() const { return shownFrame_; }
    std::optional<PlayRange> playRange() const { return playRange_; }
    bool hasTimer() const { return timer_.active(); }
    bool isCached(int64_t frame) const { return decodedCache_.contains(frame); }

private:
    MediaTime now() const;
    std::optional<int64_t> liveFrame() const;
    int64_t clamp(int64_t frame) const;
    void anchorAt(int64_t frame, const MediaTime& hostTime);
    void pauseClock(const MediaTime& hostTime);
    void show(int64_t frame);
    void publishStatus();
    void emit(const Event& event);
    template <class F>
    void inReplay(F&& work);

    std::shared_ptr<FrameLocator> locator_;
    std::shared_ptr<VideoFrameStore> output_;
    CaptureFormat format_;
    HostClock& hostClock_;
    FrameDecoder decoder_;

    ReplayClock clock_;
    ProgramMode mode_ = ProgramMode::live;
    double speed_ = 1.0;
    int64_t delayFrames_ = 0;
    std::optional<int64_t> shownFrame_;
    DecodedFrameCache decodedCache_{decodedCacheLimit};
    int64_t consecutiveMisses_ = 0;
    std::optional<PlayRange> playRange_;
    PlayoutTimer timer_;

    mutable std::mutex statusLock_;
    ReplayEngineStatus status_;
    mutable std::mutex skipLock_;
    std::optional<HalfOpenFrameRange> previewSkip_;

    // Last member: destroyed first, so queued work still finds every other member alive.
    SerialQueue queue_;
};

}  // namespace velmorant
