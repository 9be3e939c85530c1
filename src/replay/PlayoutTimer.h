#pragma once
// The tick of a playout engine (replay, program delay): twice per frame period, on the engine's
// own serial queue. Every member is called on that queue. When the thread is turned off (tests
// tick by hand) no timer runs, but the timer still knows whether it would be ticking.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/HostTime.h"
#include "base/RepeatingTimer.h"
#include "base/SerialQueue.h"
#include "capture/FrameRate.h"

namespace velmorant {

class PlayoutTimer {
public:
    /// How late a tick may come, in nanoseconds (advisory).
    static constexpr int64_t leewayNanos = 500'000;

    PlayoutTimer(std::string label, FrameRate rate, HostClock& clock, SerialQueue& queue, bool runsThread,
                 std::function<void()> tick);
    PlayoutTimer(const PlayoutTimer&) = delete;
    PlayoutTimer& operator=(const PlayoutTimer&) = delete;

    /// Starts ticking unless it already is or was shut down. With `tickAtOnce` the first tick
    /// is queued at once, to run right after the operation that started the timer.
    void start(bool tickAtOnce = false);
    void stop();
    /// Stops for good: a later `start` does nothing. For the owner's destructor.
    void shutDown();
    bool active() const { return active_; }
    /// The deadline (host nanoseconds) of the newest tick handed to the engine, which the
    /// ticks after it keep to in steps of half a frame; absent without a running timer thread
    /// or before its first tick.
    std::optional<int64_t> lastDeadline() const;

private:
    std::string label_;
    FrameRate rate_;
    HostClock& clock_;
    SerialQueue& queue_;
    bool runsThread_;
    std::function<void()> tick_;
    std::unique_ptr<RepeatingTimer> timer_;
    bool active_ = false;
    bool shutDown_ = false;
};

}  // namespace velmorant
