#pragma once
// Work that runs once on the main thread after a delay and can be called off before then: the
// quit's watchdog, the spoken-announcement window. The application uses Qt's timers
// (app/MainScheduler.h); tests use ManualScheduler and move its clock by hand.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace velmorant {

/// A scheduled piece of work. Cancelling it (or destroying the handle) before it runs means it
/// never runs; afterwards it changes nothing.
class ScheduledWork {
public:
    virtual ~ScheduledWork() = default;
    virtual void cancel() = 0;
};

class MainScheduler {
public:
    virtual ~MainScheduler() = default;
    /// Runs `work` on the main thread `seconds` from now.
    virtual std::unique_ptr<ScheduledWork> after(double seconds, std::function<void()> work) = 0;
    /// Runs `work` on the main thread every `seconds` (a coarse timer: each firing may come a
    /// little late) until the handle is cancelled or destroyed.
    virtual std::unique_ptr<ScheduledWork> every(double seconds, std::function<void()> work) = 0;
};

/// A clock moved by hand: `advance` runs, in order of their due times, the pieces of work that
/// come due. Single-threaded.
class ManualScheduler final : public MainScheduler {
public:
    ManualScheduler();
    ~ManualScheduler() override;
    std::unique_ptr<ScheduledWork> after(double seconds, std::function<void()> work) override;
    /// Repeats at exact multiples of `seconds` (at least a millisecond).
    std::unique_ptr<ScheduledWork> every(double seconds, std::function<void()> work) override;
    /// Moves the clock on by `seconds`, running what comes due on the way.
    void advance(double seconds);
    double now() const { return now_; }
    /// Pieces of work scheduled and neither run nor cancelled.
    size_t pending() const;

private:
    struct Entry;
    std::unique_ptr<ScheduledWork> schedule(double seconds, double period, std::function<void()> work);
    double now_ = 0;
    uint64_t nextOrder_ = 0;
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace velmorant
