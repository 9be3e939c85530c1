#include "ingest/PresentationSchedule.h"

#include <algorithm>

namespace velmorant {

int64_t PresentationSchedule::restart(int64_t stampNs, int64_t arrivalNs) {
    offset_ = arrivalNs - stampNs;
    windowStart_ = arrivalNs;
    windowSlack_.reset();
    return arrivalNs;
}

int64_t PresentationSchedule::due(int64_t stampNs, int64_t arrivalNs) {
    if (!offset_) return restart(stampNs, arrivalNs);
    const int64_t scheduled = stampNs + *offset_;
    const int64_t slack = scheduled - arrivalNs;
    if (slack > maxWaitNs || slack < -jumpNs) return restart(stampNs, arrivalNs);
    if (slack < 0) {
        // Late: the items from here on are due as late as this one came, and a margin more.
        *offset_ += -slack + marginNs;
        windowSlack_ = marginNs;
        return stampNs + *offset_;
    }
    windowSlack_ = windowSlack_ ? std::min(*windowSlack_, slack) : slack;
    if (arrivalNs - windowStart_ >= windowNs) {
        // Every item of the window came at least this early: take part of it back.
        if (*windowSlack_ > 2 * marginNs) *offset_ -= std::min(maxTakeBackNs, (*windowSlack_ - marginNs) / 2);
        windowStart_ = arrivalNs;
        windowSlack_.reset();
    }
    return std::max(scheduled, arrivalNs);
}

void PresentationSchedule::reset() {
    offset_.reset();
    windowSlack_.reset();
}

}  // namespace velmorant
