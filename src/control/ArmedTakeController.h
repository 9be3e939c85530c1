#pragma once
// An armed take: with the delay on, a take of the live input or of replay waits for the
// operator's confirmation in the model's pending Program source. This controller speaks the
// arming, and cancels the take by itself 8 seconds later, whether or not any deck window shows
// it, so that a take that bypasses the delay is never confirmed long after it was asked for.
// A new source restarts the wait; a wait that finds its source gone or replaced does nothing.
//
// Main thread only. The wait runs on the given scheduler; `now` is a monotonic clock in seconds.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/MainScheduler.h"
#include "program/ProgramSource.h"

namespace velmorant {

class DeckSpeech;

class ArmedTakeController {
public:
    static constexpr double autoCancelSeconds = 8;

    class Host {
    public:
        virtual ~Host() = default;
        virtual std::optional<ProgramSource> pendingProgramSource() const = 0;
        virtual void clearPendingProgramSource() = 0;
        /// How far behind live viewers are now.
        virtual double viewerDelaySeconds() const = 0;
    };

    ArmedTakeController(Host& host, MainScheduler& scheduler, DeckSpeech& speech, std::function<double()> now);
    ~ArmedTakeController();
    ArmedTakeController(const ArmedTakeController&) = delete;
    ArmedTakeController& operator=(const ArmedTakeController&) = delete;

    /// The controller of the process while one lives (the newest made); none otherwise.
    static ArmedTakeController* current();

    /// The pending source changed (the model tells every change).
    void pendingChanged(std::optional<ProgramSource> source);
    /// The operator cancels: "Take cancelled." is spoken, and a pending source is cleared.
    void cancel();

    /// The source armed now and when its wait began (monotonic seconds); none while idle.
    std::optional<ProgramSource> armed() const { return armed_; }
    std::optional<double> armedAt() const { return armedAt_; }
    /// Seconds until the take cancels itself, 0…8; 0 while idle.
    double secondsLeft() const;
    double now() const { return now_(); }

    /// The spoken arming, with the viewer delay rounded to whole seconds.
    static std::string announcement(ProgramSource source, double viewerDelaySeconds);
    /// "Cancels in " and the time left as a clock, rounded up to whole seconds.
    static std::string countdownText(double secondsLeft);

private:
    void expire(unsigned generation, ProgramSource source);

    Host& host_;
    MainScheduler& scheduler_;
    DeckSpeech& speech_;
    std::function<double()> now_;
    std::optional<ProgramSource> armed_;
    std::optional<double> armedAt_;
    std::unique_ptr<ScheduledWork> wait_;
    /// Counts armings, so that a wait from an earlier one knows it is stale.
    unsigned generation_ = 0;
};

}  // namespace velmorant
