#pragma once
// The position a media slider is dragged to, held a short while after the drag ends so the
// slider does not jump back to a player clock that has not caught up with the last seek. While
// present it replaces the player's position in the slider and the time texts; 0.3 s after the
// slider is released it is cleared, unless the slider is grabbed again before. Main thread only.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "base/Connection.h"

class QTimer;

namespace velmorant {

/// A one-shot wait that can be cancelled; the interface's is a single-shot QTimer, tests give
/// one they fire themselves.
class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    /// Runs `fire` once after `delay` unless stopped; a new start replaces the pending one.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    /// A single-shot QTimer on the main thread's monotonic clock.
    static std::unique_ptr<OneShotTimer> qt();
};

class ScrubHold {
public:
    static constexpr std::chrono::milliseconds holdTime{300};

    explicit ScrubHold(std::unique_ptr<OneShotTimer> timer = OneShotTimer::qt());

    const std::optional<double>& value() const { return value_; }
    /// A new dragged value (a slider change).
    void set(double seconds);
    /// Forgets the value at once (another item was chosen); a pending clear is left to run.
    void clear();
    /// The slider's editing began (cancels a pending clear) or ended (starts the 0.3 s wait).
    void editingChanged(bool editing);
    OneShotTimer& timer() { return *timer_; }
    void setTimer(std::unique_ptr<OneShotTimer> timer) { timer_ = std::move(timer); }

    /// Hears every change of the value.
    [[nodiscard]] Connection connect(std::function<void()> listener) { return changed_.connect(std::move(listener)); }

private:
    void assign(std::optional<double> value);

    std::unique_ptr<OneShotTimer> timer_;
    std::optional<double> value_;
    Signal<> changed_;
};

}  // namespace velmorant
