/*
 * Drives an engine's step from a repeating timer that is handed the engine's serial queue, and
 * keeps `active_` as the record of whether ticking is on, even when no thread runs. `start` makes
 * a new timer each time and `stop` discards it, so tick counts and deadlines begin afresh with
 * each start.
 */
#include "replay/PlayoutTimer.h"

namespace velmorant {

PlayoutTimer::PlayoutTimer(std::string label, FrameRate rate, HostClock& clock, SerialQueue& queue,
                           bool runsThread, std::function<void()> tick)
    : label_(std::move(label)),
      rate_(rate),
      clock_(clock),
      queue_(queue),
      runsThread_(runsThread),
      tick_(std::move(tick)) {}

void PlayoutTimer::start(bool tickAtOnce) {
    if (active_ || shutDown_) return;
    active_ = true;
    if (tickAtOnce)
        queue_.async([this] {
            // Checked again here because a `stop` may run on the queue between the queuing of this
            // tick and its turn.
            if (active_) tick_();
        });
    // `active_` is already set, so ticks made by hand see the same state. With the thread, a rate
    // of 30000/1001 gives 1001 ÷ 60000 s, about 16.7 ms between ticks.
    if (!runsThread_) return;
    // Every half frame period: duration ÷ (2 × timescale) seconds.
    timer_ = std::make_unique<RepeatingTimer>(
        label_, rate_.duration, int64_t(rate_.timescale) * 2, leewayNanos, [this](uint64_t) { tick_(); }, clock_,
        &queue_);
    timer_->start();
}

std::optional<int64_t> PlayoutTimer::lastDeadline() const {
    if (!timer_ || !timer_->isRunning()) return std::nullopt;
    const uint64_t ticks = timer_->ticksEmitted();
    if (ticks == 0) return std::nullopt;
    return timer_->deadline(ticks);
}

void PlayoutTimer::stop() {
    active_ = false;
    // On the queue: no further call starts, and stop returns without waiting for itself.
    if (timer_) timer_->stop();
    timer_.reset();
}

void PlayoutTimer::shutDown() {
    shutDown_ = true;
    stop();
}

}  // namespace velmorant
