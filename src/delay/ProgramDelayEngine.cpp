#include "delay/ProgramDelayEngine.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "base/EngineOwnership.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

std::shared_ptr<ProgramDelayEngine> ProgramDelayEngine::create(std::shared_ptr<FrameLocator> locator,
                                                               std::shared_ptr<ProgramTimeline> timeline,
                                                               std::shared_ptr<VideoFrameStore> output,
                                                               CaptureFormat format, SafetyBuffer safety,
                                                               Options options) {
    auto* engine = new ProgramDelayEngine(Private{}, std::move(locator), std::move(timeline), std::move(output),
                                          format, safety, std::move(options));
    return shareEngine(engine, engine->queue());
}

ProgramDelayEngine::ProgramDelayEngine(Private, std::shared_ptr<FrameLocator> locator,
                                       std::shared_ptr<ProgramTimeline> timeline,
                                       std::shared_ptr<VideoFrameStore> output, CaptureFormat format,
                                       SafetyBuffer safety, Options options)
    : playhead_(queueLabel, std::move(locator), std::move(output), format, decodedCacheLimit, std::move(options),
                [this] { tick(); }),
      locator_(playhead_.locator()),
      clock_(playhead_.clock()),
      timeline_(std::move(timeline)),
      safety_(safety) {}

ProgramDelayEngine::~ProgramDelayEngine() {
    // One engine is made per recording series; a discarded one must not keep a timer ticking
    // into freed memory.
    shutdown();
}

void ProgramDelayEngine::shutdown() {
    playhead_.shutdown([this] { liveFrameProvider_ = nullptr; });
    events_.disconnectAll();
    framesShown_.disconnectAll();
    stateChanges_.disconnectAll();
}

void ProgramDelayEngine::setLiveFrameProvider(std::function<std::optional<int64_t>()> provider) {
    playhead_.async([this, provider = std::move(provider)]() mutable { liveFrameProvider_ = std::move(provider); });
}

Connection ProgramDelayEngine::connectEvent(std::function<void(const Event&)> listener) {
    return events_.connect(std::move(listener));
}

Connection ProgramDelayEngine::connectOutput(std::function<void(const DisplayFrame&)> listener) {
    return playhead_.connectOutput(std::move(listener));
}

Connection ProgramDelayEngine::connectFrameShown(std::function<void(int64_t)> listener) {
    return framesShown_.connect(std::move(listener));
}

Connection ProgramDelayEngine::connectStateChange(std::function<void(const ProgramDelayState&)> listener) {
    return stateChanges_.connect(std::move(listener));
}

std::optional<int64_t> ProgramDelayEngine::providedLive() const {
    return liveFrameProvider_ ? liveFrameProvider_() : std::nullopt;
}

int64_t ProgramDelayEngine::liveHead() const {
    if (auto live = providedLive()) return *live;
    return locator_.newestFrame().value_or(0);
}

int64_t ProgramDelayEngine::oldestReadable() const {
    auto range = locator_.availableRange();
    return range ? range->lowerBound : 0;
}

// MARK: clock moves

void ProgramDelayEngine::freeze(const MediaTime& t) {
    lastTickFrame_.reset();
    clock_.anchorPosition = double(clock_.frame(t));
    clock_.anchorHost = t;
    clock_.rate = 0;
}

void ProgramDelayEngine::playFrom(int64_t frame, const MediaTime& t) {
    // A quarter frame in: `frame` is due at once, the next one three quarters of a period
    // later, midway between two ticks. Counted from the tick's deadline rather than from when
    // the tick ran: one that ran late (a busy machine) would put every later frame's start
    // that much nearer a tick, where the ticks' own lateness moves the publishing of a frame
    // by half a period, back and forth.
    MediaTime anchor = t;
    if (const auto deadline = playhead_.timer().lastDeadline()) {
        const MediaTime tick = HostTime::toMediaTime(*deadline);
        const double halfPeriod = 0.5 * playhead_.format().frameRate.seconds(1);
        if (tick <= t && (t - tick).seconds() < halfPeriod) anchor = tick;
    }
    lastTickFrame_.reset();
    clock_.anchorPosition = double(frame) + 0.25;
    clock_.anchorHost = anchor;
    clock_.rate = playRate_;
}

void ProgramDelayEngine::startPlaying(int64_t frame) {
    // Decoded on their own ticks, the first frame would go out late by its decode and the next
    // by its own (one queue, which a loaded machine slows to a frame's worth): Program airs that
    // as a repeat and, once it has held two pictures due for a while, a skip.
    playhead_.picture(frame);
    playhead_.picture(timeline_->nextKept(frame + 1));
    playFrom(frame, now());
}

void ProgramDelayEngine::parkAt(int64_t frame, const MediaTime& t) {
    lastTickFrame_.reset();
    clock_.anchorPosition = double(frame);
    clock_.anchorHost = t;
}

void ProgramDelayEngine::setState(ProgramDelayState state) {
    if (state == state_) return;
    state_ = state;
    {
        std::lock_guard guard(statusLock_);
        status_.state = state;
    }
    AppLog::shared().notice(LogCategory::replay,
                            [&] { return fmt::format("Program delay: {}", state.displayWord()); });
    stateChanges_.emit(state);
}

// MARK: operations

void ProgramDelayEngine::start(int64_t delayFrames, bool waitForGo) {
    playhead_.async([this, delayFrames, waitForGo] {
        const int64_t live = liveHead();
        {
            std::lock_guard guard(statusLock_);
            status_.configuredDelayFrames = delayFrames;
        }
        playhead_.setShownFrame(std::nullopt);
        awaitingGo_ = waitForGo;
        readyForGo_ = false;
        playhead_.timer().start(/*tickAtOnce=*/true);
        const auto t = now();
        if (waitForGo || live < delayFrames) {
            const int64_t first = timeline_->nextKept(oldestReadable());
            freeze(t);
            parkAt(first, t);
            pendingDelayIncrease_ = delayFrames;
            setState(ProgramDelayState::hold(HoldReason::waitingForFrames));
            if (locator_.sample(first)) show(first);
            AppLog::shared().notice(LogCategory::replay, [&] {
                return fmt::format("Program delay armed: waiting for {} frames of buffer (live {}){}", delayFrames,
                                   live, waitForGo ? ", then Go To Program" : "");
            });
            return;
        }
        const int64_t from = timeline_->nextKept(std::max(std::max<int64_t>(0, live - delayFrames), oldestReadable()));
        startPlaying(from);
        setState(ProgramDelayState::onAir());
        tick();
        AppLog::shared().notice(LogCategory::replay, [&] {
            return fmt::format("Program delay started at ISO frame {}, live {}, delay {} frames", from, live,
                               delayFrames);
        });
    });
}

void ProgramDelayEngine::stop() {
    playhead_.async([this] {
        playhead_.timer().stop();
        awaitingGo_ = false;
        readyForGo_ = false;
        freeze(now());
        setState(ProgramDelayState::off());
        // A stopped delay reads nothing until it starts again: its segment files, on a drive the
        // operator may change or unmount now, are closed.
        playhead_.closeFiles();
        publishStatus();
    });
}

void ProgramDelayEngine::hold(HoldReason reason) {
    playhead_.async([this, reason] {
        if (state_.kind() == ProgramDelayState::Kind::off) return;
        freeze(now());
        setState(ProgramDelayState::hold(reason));
        publishStatus();
    });
}

void ProgramDelayEngine::holdForMedia(std::optional<int64_t> lastAired, std::function<void()> held) {
    playhead_.async([this, lastAired, held = std::move(held)] {
        if (state_.kind() != ProgramDelayState::Kind::onAir) return;
        const auto t = now();
        freeze(t);
        // The bus may lag behind the store: go back to what really aired, without a new picture.
        if (lastAired && shownFrame() && *lastAired < *shownFrame()) {
            AppLog::shared().notice(LogCategory::replay, [&] {
                return fmt::format("Program delay waits for Media at ISO frame {} (it had reached {})", *lastAired,
                                   *shownFrame());
            });
            playhead_.setShownFrame(*lastAired);
            parkAt(*lastAired, t);
        }
        setState(ProgramDelayState::hold(HoldReason::mediaOnProgram));
        publishStatus();
        if (held) held();
    });
}

void ProgramDelayEngine::resumeAfterMedia() {
    playhead_.async([this] {
        if (state_ != ProgramDelayState::hold(HoldReason::mediaOnProgram)) return;
        const auto t = now();
        const int64_t lastAired = shownFrame().value_or(clock_.frame(t));
        startPlaying(timeline_->nextKept(lastAired + 1));
        setState(ProgramDelayState::onAir());
        tick();
    });
}

void ProgramDelayEngine::resume() {
    playhead_.async([this] {
        if (!state_.isHold()) return;
        const auto waiting = ProgramDelayState::hold(HoldReason::waitingForFrames);
        if (awaitingGo_) {
            if (state_ == waiting) return;
            setState(waiting);  // the armed wait goes on
            tick();
            return;
        }
        startPlaying(timeline_->nextKept(shownFrame().value_or(clock_.frame(now()))));
        setState(ProgramDelayState::onAir());
        tick();
    });
}

void ProgramDelayEngine::goToProgram() {
    playhead_.async([this] {
        if (state_ != ProgramDelayState::hold(HoldReason::waitingForFrames)) return;
        const int64_t live = liveHead();
        int64_t target;
        {
            std::lock_guard guard(statusLock_);
            target = pendingDelayIncrease_.value_or(status_.configuredDelayFrames);
        }
        const auto t = now();
        int64_t from = shownFrame().value_or(clock_.frame(t));
        // With less than the target recorded, Program starts with the delay built so far.
        if (live - from >= target) from = std::max<int64_t>(0, live - target);
        from = timeline_->nextKept(std::max(from, oldestReadable()));
        readyForGo_ = false;
        pendingDelayIncrease_.reset();
        awaitingGo_ = false;
        startPlaying(from);
        setState(ProgramDelayState::onAir());
        AppLog::shared().notice(LogCategory::replay, [&] {
            return fmt::format("Go To Program at ISO frame {}, live {}, delay {} frames", from, live, live - from);
        });
        tick();
    });
}

void ProgramDelayEngine::setConfiguredDelay(int64_t frames, bool holdToReach) {
    playhead_.async([this, frames, holdToReach] {
        {
            std::lock_guard guard(statusLock_);
            status_.configuredDelayFrames = frames;
        }
        if (state_ == ProgramDelayState::hold(HoldReason::waitingForFrames) && awaitingGo_) {
            pendingDelayIncrease_ = frames;
            readyForGo_ = false;  // ready is told again once the new target is recorded
            tick();
            return;
        }
        if (state_.kind() == ProgramDelayState::Kind::off || !holdToReach) return;
        const int64_t live = providedLive().value_or(0);
        const int64_t current = shownFrame().value_or(live);
        if (live - current >= frames) return;
        pendingDelayIncrease_ = frames;
        freeze(now());
        setState(ProgramDelayState::hold(HoldReason::waitingForFrames));
    });
}

void ProgramDelayEngine::setPlaybackRate(double rate) {
    playhead_.async([this, rate] {
        if (!(rate > 0) || rate == playRate_) return;
        playRate_ = rate;
        if (state_.kind() == ProgramDelayState::Kind::onAir) clock_.setRate(rate, now());
        std::lock_guard guard(statusLock_);
        status_.playRate = rate;
    });
}

ProgramDelayStatus ProgramDelayEngine::status() const {
    std::lock_guard guard(statusLock_);
    return status_;
}

SafetyBuffer ProgramDelayEngine::safety() const {
    std::lock_guard guard(statusLock_);
    return safety_;
}

void ProgramDelayEngine::setSafety(SafetyBuffer safety) {
    std::lock_guard guard(statusLock_);
    safety_ = safety;
}

void ProgramDelayEngine::publishStatus() { publishStatus(providedLive()); }

void ProgramDelayEngine::publishStatus(std::optional<int64_t> live) {
    const SafetyBuffer safety = this->safety();
    const bool off = state_.kind() == ProgramDelayState::Kind::off;
    const double decodeMilliseconds = playhead_.decoder().lastDecodeMilliseconds();

    std::lock_guard guard(statusLock_);
    status_.state = state_;
    status_.programFrame = off ? std::nullopt : shownFrame();
    status_.liveFrame = live;
    status_.delayFrames = 0;
    status_.effectiveDelayFrames = 0;
    if (live && !off && shownFrame()) {
        const int64_t shown = *shownFrame();
        status_.delayFrames = std::max<int64_t>(0, *live - shown);
        if (shown < *live)
            status_.effectiveDelayFrames =
                std::max<int64_t>(0, *live - shown - timeline_->removedFrames(FrameRange{shown + 1, *live}));
    }
    status_.minimumSafetyFrames = safety.minimumFrames();
    status_.awaitingGo = awaitingGo_;
    status_.readyForGo = readyForGo_;
    if (off) {
        status_.safety = SafetyLevel::off;
    } else if (state_ == ProgramDelayState::hold(HoldReason::safety)) {
        status_.safety = SafetyLevel::critical;
    } else if (state_ == ProgramDelayState::hold(HoldReason::waitingForFrames) && pendingDelayIncrease_) {
        // While the delay is being built, the distance actually recorded is what counts.
        status_.safety = safety.level(status_.delayFrames);
    } else {
        status_.safety = safety.level(status_.effectiveDelayFrames);
    }
    status_.removedFrames = timeline_->removedFrames();
    status_.editCount = timeline_->editCount();
    status_.canUndo = timeline_->canUndo();
    status_.canRedo = timeline_->canRedo();
    status_.decodeMilliseconds = decodeMilliseconds;
}

// MARK: timer, tick and show

void ProgramDelayEngine::tick() {
    if (state_.kind() == ProgramDelayState::Kind::off || playhead_.stopped()) return;
    FrameLocator::Scope scope(locator_);  // one index for the whole tick
    const int64_t live = liveHead();
    const int64_t safeLimit = timeline_->previousKept(safety().ceiling(live));

    if (state_ == ProgramDelayState::hold(HoldReason::waitingForFrames)) {
        if (!pendingDelayIncrease_) {
            publishStatus(live);
            return;
        }
        const int64_t standing = shownFrame().value_or(clock_.frame(now()));
        if (live - standing >= *pendingDelayIncrease_) {
            if (awaitingGo_) {
                if (!readyForGo_) {
                    readyForGo_ = true;
                    AppLog::shared().notice(LogCategory::replay, [&] {
                        return fmt::format("Program delay ready: {} frames recorded; waiting for Go To Program",
                                           *pendingDelayIncrease_);
                    });
                }
                publishStatus(live);
                return;
            }
            pendingDelayIncrease_.reset();
            playFrom(timeline_->nextKept(standing), now());
            setState(ProgramDelayState::onAir());
        } else {
            if (!shownFrame())
                if (auto range = locator_.availableRange()) {
                    const int64_t first = timeline_->nextKept(range->lowerBound);
                    if (locator_.sample(first)) show(first);
                }
            publishStatus(live);
            return;
        }
    }

    const bool safetyHold = state_ == ProgramDelayState::hold(HoldReason::safety);
    if (state_.kind() == ProgramDelayState::Kind::onAir || safetyHold) {
        const auto t = now();
        int64_t due = clock_.frame(t);

        if (auto range = locator_.availableRange(); range && due < range->lowerBound) {
            const int64_t next = timeline_->nextKept(range->lowerBound);
            AppLog::shared().warning(LogCategory::replay, [&] {
                return fmt::format("Program's footage had expired: frames {}\u2013{} skipped", due, next - 1);
            });
            events_.emit(Event::skippedExpired(next - due));
            lastTickFrame_.reset();
            clock_.skip(next, t);
            due = next;
        }

        const int64_t kept = timeline_->nextKept(due);
        if (kept != due) {
            {
                std::lock_guard guard(statusLock_);
                status_.lastJumpFrames = kept - due;
            }
            AppLog::shared().info(LogCategory::replay, [&] {
                return fmt::format("Program jumped over removed frames {}\u2013{}", due, kept - 1);
            });
            clock_.skip(kept, t);
        }

        if (safeLimit < kept) {
            // Never back from a frame already shown, never past the due frame.
            const int64_t holdAt = shownFrame() ? std::min(std::max(*shownFrame(), safeLimit), kept) : safeLimit;
            if (state_.kind() == ProgramDelayState::Kind::onAir) freeze(t);
            parkAt(holdAt, t);
            setState(ProgramDelayState::hold(HoldReason::safety));
            if ((!shownFrame() || holdAt != *shownFrame()) && holdAt <= safeLimit) show(holdAt);
            publishStatus(live);
            return;
        }

        if (safetyHold) {
            const int64_t needed = SafetyBuffer::resumeMarginFrames(playhead_.format().frameRate);
            if (safeLimit - kept < needed) {
                publishStatus(live);
                return;
            }
            playFrom(clock_.frame(t), t);
            setState(ProgramDelayState::onAir());
        }
        if (!shownFrame() || kept != *shownFrame()) {
            showPassed(kept);
            show(kept);
        }
        if (state_.kind() == ProgramDelayState::Kind::onAir) lastTickFrame_ = kept;
        if (state_.kind() == ProgramDelayState::Kind::onAir && clock_.rate > 0) {
            // The next frames are decoded ahead, off this queue, as soon as this one is out, so
            // that their own ticks only publish them: decoded on those ticks, each picture would
            // reach Program late by its decode, which varies with the machine's load, and a late
            // one airs twice with the next left out. Two ahead, a decode may take up to two frame
            // periods before the tick that shows it waits for it.
            int64_t next = kept;
            for (size_t ahead = 0; ahead < Playhead::maxDecodesAhead; ++ahead) {
                next = timeline_->nextKept(next + 1);
                if (next > safeLimit) break;
                playhead_.prefetch(next);
            }
        }
    }

    publishStatus(live);
}

void ProgramDelayEngine::showPassed(int64_t kept) {
    // A tick that ran late (its thread kept off the core a frame and more on a loaded machine)
    // finds the clock past the frame after the one on show. Left out, that frame's picture and
    // sound would be missing from Program and its recording; handed on just before the due
    // one, Program airs them a frame apart. Only where the clock moved by time alone and no
    // faster than the recording: a faster rate passes frames by design, and a move (a start, a
    // hold, expired footage) passes them on purpose.
    if (state_.kind() != ProgramDelayState::Kind::onAir || !(clock_.rate > 0) || clock_.rate > 1) return;
    const std::optional<int64_t> onShow = shownFrame();
    if (!lastTickFrame_ || !onShow || *onShow != *lastTickFrame_ || *onShow >= kept) return;
    std::vector<int64_t> passed;
    for (int64_t next = timeline_->nextKept(*onShow + 1); next < kept; next = timeline_->nextKept(next + 1)) {
        if (int64_t(passed.size()) == longestCatchUp) return;
        passed.push_back(next);
    }
    // Only pictures decoded ahead or under way (the due one's decode comes after theirs):
    // decoding one here would make the due frame later still.
    for (int64_t frame : passed)
        if (playhead_.isDecodedAhead(frame)) show(frame);
}

void ProgramDelayEngine::show(int64_t frame) {
    PixelBufferRef picture = playhead_.picture(frame);
    if (!picture) {
        // Program keeps its last picture; the next tick tries the frame due then.
        std::lock_guard guard(statusLock_);
        status_.missingFrames += 1;
        return;
    }
    playhead_.present(frame, std::move(picture));
    framesShown_.emit(frame);
    if (playhead_.isLate(frame)) {
        std::lock_guard guard(statusLock_);
        status_.lateFrames += 1;
    }
}

}  // namespace velmorant
