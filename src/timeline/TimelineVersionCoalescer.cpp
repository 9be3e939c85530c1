/*
 * The waiting_ flag turns a burst of reports into one scheduled raise.
 */
#include "timeline/TimelineVersionCoalescer.h"

namespace velmorant {

TimelineVersionCoalescer::TimelineVersionCoalescer(MainScheduler& scheduler, std::function<void()> raise)
    : scheduler_(scheduler), raise_(std::move(raise)) {}

void TimelineVersionCoalescer::report() {
    if (waiting_) return;
    waiting_ = true;
    wait_ = scheduler_.after(waitSeconds, [this] {
        // Cleared first, so a report made inside raise_ starts a new wait.
        waiting_ = false;
        raise_();
    });
}

}  // namespace velmorant
