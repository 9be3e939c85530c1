/*
 * Carries out the transport of a replay: operations change mode, clock anchor and rate on the
 * playhead's serial queue, and `tick` turns that state into one target frame and shows it when it
 * differs from the picture already up. The clock is moved by re-anchoring it, so a jump, a loop or
 * a stop at either end of the recording holds from the next tick on. Mode, speed, delay and play
 * range belong to the queue and need no lock; the status and the preview skip are shared with
 * other threads, each under its own mutex. Listeners are called with neither mutex held, so they
 * may read both.
 */
#include "replay/ReplayEngine.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/EngineOwnership.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

namespace {

// A double as the log lines write speeds: "0.5", "-2.0", "1.0".
std::string decimal(double value) {
    // A whole number may come out without a point, so 2 becomes "2.0". The "n" in the search set
    // keeps "inf" and "nan" from getting a suffix, and "e" does the same for exponents.
    std::string text = fmt::format("{}", value);
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

int64_t orMinusOne(std::optional<int64_t> frame) { return frame.value_or(-1); }

}  // namespace

std::shared_ptr<ReplayEngine> ReplayEngine::create(std::shared_ptr<FrameLocator> locator,
                                                   std::shared_ptr<VideoFrameStore> output, CaptureFormat format,
                                                   Options options) {
    auto* engine = new ReplayEngine(Private{}, std::move(locator), std::move(output), format, std::move(options));
    return shareEngine(engine, engine->queue());
}

// `locator_` and `clock_` are references into `playhead_`, so it has to be constructed before
// them. The tick callback captures `this`, and nothing runs it until an enter operation starts the
// timer.
ReplayEngine::ReplayEngine(Private, std::shared_ptr<FrameLocator> locator, std::shared_ptr<VideoFrameStore> output,
                           CaptureFormat format, Options options)
    : playhead_(queueLabel, std::move(locator), std::move(output), format, decodedCacheLimit, std::move(options),
                [this] { tick(); }),
      locator_(playhead_.locator()),
      clock_(playhead_.clock()) {}

ReplayEngine::~ReplayEngine() { shutdown(); }

void ReplayEngine::shutdown() {
    playhead_.shutdown([this] {
        committedSkips_ = nullptr;
        liveFrameProvider_ = nullptr;
    });
    events_.disconnectAll();
    framesShown_.disconnectAll();
}

void ReplayEngine::setCommittedSkips(std::function<std::vector<HalfOpenFrameRange>()> provider) {
    // The provider is stored on the queue because `tick` calls it there without a lock.
    playhead_.async([this, provider = std::move(provider)]() mutable { committedSkips_ = std::move(provider); });
}

void ReplayEngine::setLiveFrameProvider(std::function<std::optional<int64_t>()> provider) {
    playhead_.async([this, provider = std::move(provider)]() mutable { liveFrameProvider_ = std::move(provider); });
}

Connection ReplayEngine::connectEvent(std::function<void(const Event&)> listener) {
    return events_.connect(std::move(listener));
}

Connection ReplayEngine::connectFrameShown(std::function<void(int64_t, double)> listener) {
    return framesShown_.connect(std::move(listener));
}

Connection ReplayEngine::connectOutput(std::function<void(const DisplayFrame&)> listener) {
    return playhead_.connectOutput(std::move(listener));
}

// A provider that is set but returns nothing falls through to the newest recorded frame.
std::optional<int64_t> ReplayEngine::liveFrame() const {
    if (liveFrameProvider_)
        if (auto live = liveFrameProvider_()) return live;
    return locator_.newestFrame();
}

// With nothing recorded yet there is no range, and the frame comes back unchanged.
int64_t ReplayEngine::clamp(int64_t frame) const {
    auto range = locator_.availableRange();
    if (!range) return frame;
    return std::min(std::max(frame, range->lowerBound), range->upperBound);
}

// Leaves the rate alone: a running clock goes on from `frame` at its old speed, a stopped one
// holds it.
void ReplayEngine::anchorAt(int64_t frame, const MediaTime& hostTime) {
    clock_.anchorHost = hostTime;
    clock_.anchorPosition = double(frame);
}

// The frame must be read before the rate is zeroed, because both position and rounding depend on
// the rate. At position 10.4 a forward clock stops on 10 and a reverse clock on 11.
void ReplayEngine::pauseClock(const MediaTime& hostTime) {
    anchorAt(clock_.frame(hostTime), hostTime);
    clock_.rate = 0;
}

template <class F>
void ReplayEngine::inReplay(F&& work) {
    // The mode is tested when the work runs, not when it is queued. So `enter` followed at once by
    // `play` works, while a `play` that runs in another mode is dropped silently.
    playhead_.async([this, work = std::forward<F>(work)]() mutable {
        if (mode_ == ProgramMode::replay) work();
    });
}

// MARK: operations

void ReplayEngine::enter(int64_t atFrame, bool paused) {
    playhead_.async([this, atFrame, paused] {
        mode_ = ProgramMode::replay;
        // Forgetting the shown frame makes the tick below show its target even if that number was
        // up before.
        playhead_.setShownFrame(std::nullopt);
        auto t = now();
        anchorAt(clamp(atFrame), t);
        speed_ = 1.0;
        // Uses the same `t` as the anchor: if the clock was still running, `setRate` recomputes
        // the position at `t`, and zero elapsed time gives back exactly the anchored frame.
        clock_.setRate(paused ? 0 : 1, t);
        playhead_.timer().start();
        tick();
    });
}

void ReplayEngine::enterReplay(int64_t delayFrames, bool paused) {
    playhead_.async([this, delayFrames, paused] {
        playhead_.setShownFrame(std::nullopt);
        delayFrames_ = delayFrames;
        mode_ = ProgramMode::replay;
        int64_t live = liveFrame().value_or(0);
        // Live 1000 with a delay of 300 starts at 700, or at 850 if that is the oldest frame left.
        // With no range the delay is not applied.
        int64_t start = locator_.availableRange() ? clamp(live - delayFrames) : live;
        auto t = now();
        anchorAt(start, t);
        speed_ = 1.0;
        clock_.setRate(paused ? 0 : 1, t);
        playhead_.timer().start();
        tick();
        AppLog::shared().notice(LogCategory::replay, [&] {
            return fmt::format("Vazaro entered at frame {} (live {}, delay {} frames)", start, live, delayFrames);
        });
    });
}

void ReplayEngine::enterDelayedLive(int64_t delayFrames) {
    playhead_.async([this, delayFrames] {
        playhead_.setShownFrame(std::nullopt);
        delayFrames_ = delayFrames;
        mode_ = ProgramMode::delayedLive;
        speed_ = 1.0;
        // The clock is held because in this mode the target comes from the live frame, not from
        // the clock.
        clock_.setRate(0, now());
        playhead_.timer().start();
        tick();
        AppLog::shared().notice(LogCategory::replay,
                                [&] { return fmt::format("Delayed live entered, delay {} frames", delayFrames); });
    });
}

void ReplayEngine::setDelay(int64_t frames) {
    // Read by `tick` in delayed live, so a new delay shows at the next tick there and leaves a
    // running replay where it is.
    playhead_.async([this, frames] { delayFrames_ = frames; });
}

void ReplayEngine::exitToLive() {
    playhead_.async([this] {
        // Logged before the mode changes, so that the line names the mode being left.
        AppLog::shared().debug(LogCategory::replay, [&] {
            return fmt::format("exitToLive (was {}, shown {})", toString(mode_), orMinusOne(shownFrame()));
        });
        mode_ = ProgramMode::live;
        clock_.setRate(0, now());
        playhead_.timer().stop();
        locator_.closeAll();
        // Ticks return early in live mode, so the status has to be published here.
        publishStatus();
    });
}

void ReplayEngine::play() {
    inReplay([this] {
        AppLog::shared().debug(LogCategory::replay, [&] { return fmt::format("play at {}", orMinusOne(shownFrame())); });
        // A remembered speed of 0 would leave the clock standing, so playing then falls back to 1.
        clock_.setRate(speed_ != 0 ? speed_ : 1.0, now());
        publishStatus();
    });
}

void ReplayEngine::pause() {
    inReplay([this] {
        AppLog::shared().debug(LogCategory::replay, [&] { return fmt::format("pause at {}", orMinusOne(shownFrame())); });
        pauseClock(now());
        publishStatus();
    });
}

void ReplayEngine::setSpeed(double speed) {
    inReplay([this, speed] {
        AppLog::shared().debug(LogCategory::replay, [&] {
            return fmt::format("setSpeed {} at {}", decimal(speed), orMinusOne(shownFrame()));
        });
        speed_ = speed;
        // While paused the speed is just remembered for the next `play`; changing it does not
        // start the clock.
        if (clock_.rate != 0) clock_.setRate(speed_, now());
        publishStatus();
    });
}

void ReplayEngine::play(int64_t from, int64_t to, bool loops) {
    inReplay([this, from, to, loops] {
        if (from >= to) return;
        int64_t lo = clamp(from), hi = clamp(to);
        // Clamping can collapse a valid request: with frames 500 to 900 available, 100 to 400
        // becomes 500 to 500 and is ignored, leaving the current playback as it was.
        if (lo >= hi) return;
        playRange_ = PlayRange{{lo, hi}, loops};
        if (!(speed_ > 0)) speed_ = 1.0;  // a play range always plays forward
        auto t = now();
        anchorAt(lo, t);
        clock_.setRate(speed_, t);
        tick();
        publishStatus();
        AppLog::shared().notice(LogCategory::replay, [&] {
            return fmt::format("Vazaro {} frames {}\u2013{}", loops ? "loops" : "plays", lo, hi);
        });
    });
}

void ReplayEngine::step(int64_t frames) {
    inReplay([this, frames] {
        playRange_.reset();
        auto t = now();
        pauseClock(t);
        // Steps count from the picture on screen, which can lag the clock when frames are missing;
        // the clock's frame serves when nothing has been shown.
        int64_t base = shownFrame() ? *shownFrame() : clock_.frame(t);
        AppLog::shared().debug(LogCategory::replay, [&] { return fmt::format("step {} from {}", frames, base); });
        int64_t target = locator_.availableRange() ? clamp(base + frames) : base;
        anchorAt(target, t);
        tick();
    });
}

void ReplayEngine::seek(int64_t toFrame) {
    inReplay([this, toFrame] {
        // A seek inside the play range keeps it, so looping goes on from the new place; a seek
        // outside ends it. The rate is untouched either way.
        if (playRange_ && !playRange_->range.contains(toFrame)) playRange_.reset();
        AppLog::shared().debug(LogCategory::replay, [&] { return fmt::format("seek to {}", toFrame); });
        anchorAt(clamp(toFrame), now());
        tick();
    });
}

// MARK: cross-thread properties

ReplayEngineStatus ReplayEngine::status() const {
    std::lock_guard guard(statusLock_);
    return status_;
}

std::optional<HalfOpenFrameRange> ReplayEngine::previewSkip() const {
    std::lock_guard guard(skipLock_);
    return previewSkip_;
}

// Not queued, unlike the provider setters: a tick that reads the skip after this returns sees the
// new value.
void ReplayEngine::setPreviewSkip(std::optional<HalfOpenFrameRange> skip) {
    std::lock_guard guard(skipLock_);
    previewSkip_ = skip;
}

// MARK: tick and show

void ReplayEngine::tick() {
    if (mode_ == ProgramMode::live || playhead_.stopped()) return;
    FrameLocator::Scope scope(locator_);  // one index for the whole tick
    const auto range = locator_.availableRange();
    auto clampIntoRange = [&](int64_t f) {
        return range ? std::min(std::max(f, range->lowerBound), range->upperBound) : f;
    };
    int64_t target = 0;
    if (mode_ == ProgramMode::delayedLive) {
        auto live = liveFrame();
        // Without a live frame there is nothing to subtract the delay from, so the tick ends and
        // the picture stays.
        if (!live) return;
        target = clampIntoRange(*live - delayFrames_);
    } else {
        auto t = now();
        target = clock_.frame(t);
        const double rate = clock_.rate;

        // Committed removals are skipped only while a preview skip is set and the clock runs, so a
        // paused operator can still look at frames inside a removal.
        if (auto skip = previewSkip(); skip && rate != 0) {
            std::vector<HalfOpenFrameRange> skips = committedSkips_ ? committedSkips_() : std::vector<HalfOpenFrameRange>{};
            skips.push_back(*skip);
            std::stable_sort(skips.begin(), skips.end(),
                             [](const HalfOpenFrameRange& a, const HalfOpenFrameRange& b) { return a.lowerBound < b.lowerBound; });
            // Ranges must be met in the direction of play for one pass to be enough. With [10, 20)
            // and [20, 30), frame 12 goes forward to 20 and then 30, and frame 25 goes in reverse
            // to 19 and then 9.
            if (rate < 0) std::reverse(skips.begin(), skips.end());
            bool jumped = false;
            // One walk in play order crosses adjacent and chained ranges in a single tick.
            for (const auto& r : skips) {
                if (r.lowerBound <= target && target < r.upperBound) {
                    target = rate > 0 ? r.upperBound : r.lowerBound - 1;
                    jumped = true;
                }
            }
            // Without the new anchor the clock would still be inside the removal at the next tick
            // and would have to play through its length unseen.
            if (jumped) anchorAt(target, t);
        }

        // Tested after the skips, since a jump can carry the target past the end. The last frame
        // belongs to the range: for 100 to 200, frame 200 is shown and a target of 201 loops to
        // 100 or stops on 200.
        if (playRange_ && clock_.rate > 0 && target > playRange_->range.upperBound) {
            if (playRange_->loops) {
                target = playRange_->range.lowerBound;
                anchorAt(target, t);
            } else {
                target = playRange_->range.upperBound;
                clock_.rate = 0;
                anchorAt(target, t);
                playRange_.reset();
            }
        }

        if (range) {
            if (target > range->upperBound) {
                target = range->upperBound;
                if (clock_.rate > 0) {
                    // Zeroing the rate also makes the event fire once, as later ticks find the
                    // clock stopped. `speed_` is kept for the next `play`.
                    clock_.rate = 0;
                    anchorAt(target, t);
                    emit(Event::reachedLive());
                }
            } else if (target < range->lowerBound) {
                target = range->lowerBound;
                if (clock_.rate < 0) {
                    clock_.rate = 0;
                    anchorAt(target, t);
                    emit(Event::reachedOldest());
                }
            }
        }
    }
    {
        std::lock_guard guard(statusLock_);
        status_.ticks += 1;
        status_.targetFrame = target;
        status_.availableRange = range;
        status_.clockRate = clock_.rate;
    }
    // An empty shown frame compares unequal to any target, so the first tick after entering shows
    // a picture.
    if (target != shownFrame()) show(target);
    publishStatus();
}

void ReplayEngine::show(int64_t frame) {
    PixelBufferRef picture = playhead_.picture(frame);
    if (!picture) {
        consecutiveMisses_ += 1;
        {
            std::lock_guard guard(statusLock_);
            status_.missingFrames += 1;
        }
        // Told once per cause: when a run of misses begins, when a paused engine is moved onto
        // another missing frame, and every sixtieth frame while it plays through a gap.
        const bool moved = frame != lastMissedFrame_;
        lastMissedFrame_ = frame;
        if (moved) movedMisses_ += 1;
        // Playing at normal speed into a gap that starts at frame 100, this reports 100, then 159
        // as the sixtieth differing miss, then 219.
        if (consecutiveMisses_ == 1 || (moved && (clock_.rate == 0 || movedMisses_ % 60 == 0)))
            emit(Event::missingFrame(frame));
        // Nothing is presented on a miss, so the previous picture stays up and the next tick tries
        // again.
        return;
    }
    consecutiveMisses_ = 0;
    movedMisses_ = 0;
    lastMissedFrame_.reset();
    {
        std::lock_guard guard(statusLock_);
        status_.shows += 1;
    }
    playhead_.present(frame, std::move(picture));
    framesShown_.emit(frame, clock_.rate);
    if (playhead_.isLate(frame)) {
        std::lock_guard guard(statusLock_);
        status_.lateFrames += 1;
    }
}

void ReplayEngine::publishStatus() {
    // Fills in the fields that follow from the mode and the playhead; target frame, available
    // range and clock rate are written by `tick`.
    std::lock_guard guard(statusLock_);
    status_.mode = mode_;
    status_.isPlaying = mode_ == ProgramMode::replay ? clock_.rate != 0 : mode_ == ProgramMode::delayedLive;
    status_.speed = mode_ == ProgramMode::replay ? speed_ : 1.0;
    status_.currentFrame = mode_ == ProgramMode::live ? std::nullopt : shownFrame();
    status_.decodeMilliseconds = playhead_.decoder().lastDecodeMilliseconds();
}

void ReplayEngine::emit(const Event& event) { events_.emit(event); }

}  // namespace velmorant
