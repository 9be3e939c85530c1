/*
 * Keeps a bounded record of frames without signal and of frame numbers that never arrived. Each
 * arriving frame is measured against the newest one, then either extends the last run or opens a
 * new one, so both lists stay sorted oldest first. One mutex covers recording, copying out and
 * resetting.
 */
#include "recording/SignalGapStore.h"

namespace velmorant {

namespace {

template <class Run>
void appendBounded(std::deque<Run>& runs, const Run& run) {
    runs.push_back(run);
    if (int64_t(runs.size()) > SignalGapStore::capacity) runs.pop_front();
}

}  // namespace

void SignalGapStore::record(int64_t frame, bool hasSignal) {
    std::lock_guard guard(lock_);
    if (lastFrame_) {
        if (frame <= *lastFrame_) return;
        // frame > lastFrame, so the unsigned difference is exact even across the whole range.
        uint64_t step = uint64_t(frame) - uint64_t(*lastFrame_);
        // After frame 10, frame 12 gives step 2 and nothing is noted; frame 13 gives step 3 and
        // stores 11 up to but excluding 13.
        if (step > 2) appendBounded(skippedRuns_, HalfOpenFrameRange{*lastFrame_ + 1, frame});
    }
    lastFrame_ = frame;
    if (hasSignal) return;
    // Every stored run ends below `frame`, so `upperBound + 1` cannot overflow.
    if (!noSignalRuns_.empty() && noSignalRuns_.back().upperBound + 1 >= frame) {
        noSignalRuns_.back().upperBound = frame;
    } else {
        appendBounded(noSignalRuns_, FrameRange{frame, frame});
    }
}

SignalGapStore::Gaps SignalGapStore::gaps(const FrameRange& in) const {
    Gaps out;
    if (in.lowerBound > in.upperBound) return out;
    std::lock_guard guard(lock_);
    for (const auto& run : noSignalRuns_)
        if (run.upperBound >= in.lowerBound && run.lowerBound <= in.upperBound) out.noSignal.push_back(run);
    // The end is exclusive here: a skip of 11 to 13 does not touch a range starting at 13.
    for (const auto& run : skippedRuns_)
        if (run.upperBound > in.lowerBound && run.lowerBound <= in.upperBound) out.skipped.push_back(run);
    return out;
}

void SignalGapStore::reset() {
    std::lock_guard guard(lock_);
    noSignalRuns_.clear();
    skippedRuns_.clear();
    lastFrame_.reset();
}

}  // namespace velmorant
