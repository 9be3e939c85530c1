#include "ingest/PresentationSchedule.h"

#include <algorithm>

namespace velmorant {

int64_t PresentationSchedule::restart(int64_t stampNs, int64_t arrivalNs) {
    offset_ = arrivalNs - stampNs;
    startedAt_ = arrivalNs;
    windowStart_ = arrivalNs;
    windowSlack_.reset();
    pastSlack_.clear();
    return arrivalNs;
}

int64_t PresentationSchedule::due(int64_t stampNs, int64_t arrivalNs) {
    if (!offset_) return restart(stampNs, arrivalNs);
    const int64_t scheduled = stampNs + *offset_;
    const int64_t slack = scheduled - arrivalNs;
    if (slack > maxWaitNs || slack < -jumpNs) return restart(stampNs, arrivalNs);
    if (slack < 0) {
        // Late: the items from here on are due as late as this one came, and a margin more.
        const int64_t margin = arrivalNs - startedAt_ < settleNs ? startMarginNs : marginNs;
        *offset_ += -slack + margin;
        windowSlack_ = margin;
        return stampNs + *offset_;
    }
    windowSlack_ = windowSlack_ ? std::min(*windowSlack_, slack) : slack;
    if (arrivalNs - windowStart_ >= windowNs) {
        pastSlack_.push_back(*windowSlack_);
        if (pastSlack_.size() > keptWindows) pastSlack_.pop_front();
        // Every item of the kept windows came at least this early: take part of it back. A
        // shorter memory would walk the wait down between the rare latest arrivals and be
        // caught out by each of them.
        const int64_t least = *std::min_element(pastSlack_.begin(), pastSlack_.end());
        if (pastSlack_.size() == keptWindows && least > 2 * marginNs)
            *offset_ -= std::min(maxTakeBackNs, (least - marginNs) / 2);
        windowStart_ = arrivalNs;
        windowSlack_.reset();
    }
    return std::max(scheduled, arrivalNs);
}

void PresentationSchedule::reset() {
    offset_.reset();
    windowSlack_.reset();
    pastSlack_.clear();
}

}  // namespace velmorant
