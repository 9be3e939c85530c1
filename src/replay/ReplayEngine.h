#pragma once
// Turns the recording of one series into a moving picture addressed by frame number.
//
// A replay clock says which frame is due at any host time; a strict timer ticks twice per
// frame period on the engine's serial queue; each tick finds the due frame through the
// FrameLocator and shows it through the Playhead (decoded once, kept in a 12-frame cache of
// decoded pictures, published into the output VideoFrameStore and to the output listeners).
//
// Modes: live (idle, no timer), replay (the operator's transport: speeds forward and reverse,
// pause, step, seek, a play range that plays once or loops, and skipping removed ranges while
// a cut is reviewed) and delayedLive (each tick shows live minus a fixed number of frames).
//
// Make it with `create`: it is never destroyed on its own queue. Every operation is queued on
// the engine's queue and returns at once; the work runs in call order. Listeners are called on
// the queue, inside the tick; connecting, disconnecting, `status`, `previewSkip` and `shutdown`
// work from any thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/Connection.h"
#include "base/FrameRange.h"
#include "base/SerialQueue.h"
#include "capture/CaptureFormat.h"
#include "capture/DisplayFrame.h"
#include "capture/VideoFrameStore.h"
#include "replay/FrameLocator.h"
#include "replay/Playhead.h"
#include "replay/PlayoutOptions.h"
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
    static std::shared_ptr<ReplayEngine> create(std::shared_ptr<FrameLocator> locator,
                                                std::shared_ptr<VideoFrameStore> output, CaptureFormat format,
                                                Options options = {});
    /// Calls `shutdown`.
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

    /// Stops the timer for good, lets queued operations run, then ends every connection and
    /// drops the providers. Operations after it do nothing. Idempotent.
    void shutdown();

    /// A copy of the status, from any thread.
    ReplayEngineStatus status() const;
    /// The removal under review; while set, replay jumps over it and the committed removals.
    std::optional<HalfOpenFrameRange> previewSkip() const;
    void setPreviewSkip(std::optional<HalfOpenFrameRange> skip);

    // Providers, called on the queue during a tick. Each setter takes effect on the queue, in
    // call order with the operations.
    /// The removals already committed to the edit list.
    void setCommittedSkips(std::function<std::vector<HalfOpenFrameRange>()> provider);
    /// The coordinator's live frame; the locator's newest frame when unset or none.
    void setLiveFrameProvider(std::function<std::optional<int64_t>()> provider);

    // Listeners, called on the queue inside the tick.
    [[nodiscard]] Connection connectEvent(std::function<void(const Event&)> listener);
    /// After every picture shown: its frame and the clock's rate (after the output listeners).
    [[nodiscard]] Connection connectFrameShown(std::function<void(int64_t frame, double rate)> listener);
    /// Every picture shown, as published into the output store.
    [[nodiscard]] Connection connectOutput(std::function<void(const DisplayFrame&)> listener);

    SerialQueue& queue() { return playhead_.queue(); }
    /// One tick: finds the due frame and shows it. Runs on the queue (the timer calls it; tests
    /// call it through `queue().sync`).
    void tick();

    // State owned by the queue: read these on the queue only.
    const ReplayClock& clock() const { return playhead_.clock(); }
    std::optional<int64_t> shownFrame() const { return playhead_.shownFrame(); }
    std::optional<PlayRange> playRange() const { return playRange_; }
    bool hasTimer() const { return playhead_.timer().active(); }
    bool isCached(int64_t frame) const { return playhead_.isCached(frame); }

private:
    // Only `create` makes an engine.
    struct Private {
        explicit Private() = default;
    };

public:
    ReplayEngine(Private, std::shared_ptr<FrameLocator> locator, std::shared_ptr<VideoFrameStore> output,
                 CaptureFormat format, Options options);

private:
    MediaTime now() const { return playhead_.now(); }
    std::optional<int64_t> liveFrame() const;
    int64_t clamp(int64_t frame) const;
    void anchorAt(int64_t frame, const MediaTime& hostTime);
    void pauseClock(const MediaTime& hostTime);
    void show(int64_t frame);
    void publishStatus();
    void emit(const Event& event);
    template <class F>
    void inReplay(F&& work);

    // First member: its queue goes last, after every closure that may still be queued.
    Playhead playhead_;
    FrameLocator& locator_;
    ReplayClock& clock_;

    ProgramMode mode_ = ProgramMode::live;
    double speed_ = 1.0;
    int64_t delayFrames_ = 0;
    int64_t consecutiveMisses_ = 0;
    /// The frame of the last miss, and how many misses of a run fell on another frame than
    /// the one before: a paused engine misses the same frame at every tick.
    std::optional<int64_t> lastMissedFrame_;
    int64_t movedMisses_ = 0;
    std::optional<PlayRange> playRange_;
    std::function<std::vector<HalfOpenFrameRange>()> committedSkips_;
    std::function<std::optional<int64_t>()> liveFrameProvider_;

    mutable std::mutex statusLock_;
    ReplayEngineStatus status_;
    mutable std::mutex skipLock_;
    std::optional<HalfOpenFrameRange> previewSkip_;

    Signal<const Event&> events_;
    Signal<int64_t, double> framesShown_;
};

}  // namespace velmorant
