#pragma once
// How long a question has been up, measured on the monotonic clock: a change of the wall clock
// (a time sync, the operator setting the date) neither shortens nor stretches it.
#include <chrono>
#include <functional>
#include <optional>

namespace velmorant {

class OpenQuestionClock {
public:
    using Clock = std::chrono::steady_clock;
    explicit OpenQuestionClock(std::function<Clock::time_point()> now = [] { return Clock::now(); })
        : now_(std::move(now)) {}

    void asked() { askedAt_ = now_(); }
    void closed() { askedAt_.reset(); }
    bool isOpen() const { return askedAt_.has_value(); }
    /// Seconds since the question was asked; none while no question is up.
    std::optional<double> secondsOpen() const {
        if (!askedAt_) return std::nullopt;
        return std::chrono::duration<double>(now_() - *askedAt_).count();
    }

private:
    std::function<Clock::time_point()> now_;
    std::optional<Clock::time_point> askedAt_;
};

}  // namespace velmorant
