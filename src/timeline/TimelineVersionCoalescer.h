#pragma once
// Raises the timeline's data version at most once per 0.12 s however many reports arrive: the
// first report starts the wait, reports during it are absorbed, and the raise comes when it
// ends. Main thread only; the scheduler's clock times the wait.
#include <functional>
#include <memory>

#include "base/MainScheduler.h"

namespace velmorant {

class TimelineVersionCoalescer {
public:
    static constexpr double waitSeconds = 0.12;

    /// `scheduler` must outlive this; `raise` runs on the main thread.
    TimelineVersionCoalescer(MainScheduler& scheduler, std::function<void()> raise);
    TimelineVersionCoalescer(const TimelineVersionCoalescer&) = delete;
    TimelineVersionCoalescer& operator=(const TimelineVersionCoalescer&) = delete;

    void report();

private:
    MainScheduler& scheduler_;
    std::function<void()> raise_;
    std::unique_ptr<ScheduledWork> wait_;
    bool waiting_ = false;
};

}  // namespace velmorant
