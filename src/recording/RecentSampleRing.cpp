#include "recording/RecentSampleRing.h"

#include <algorithm>

namespace velmorant {

void RecentSampleRing::push(const EncodedSample& sample, int64_t frameIndex) {
    const int64_t bytes = int64_t(sample.size());
    Entry entry{frameIndex, sample, bytes};
    std::lock_guard guard(lock_);
    if (!entries_.empty() && frameIndex < entries_.back().frameIndex) {
        auto at = std::upper_bound(entries_.begin(), entries_.end(), frameIndex,
                                   [](int64_t f, const Entry& e) { return f < e.frameIndex; });
        entries_.insert(at, std::move(entry));
    } else {
        entries_.push_back(std::move(entry));
    }
    totalBytes_ += bytes;
    int64_t budget = maxBytes();
    while (entries_.size() > 1 && (totalBytes_ > budget || int64_t(entries_.size()) > maxFrames_)) {
        totalBytes_ -= entries_.front().bytes;
        entries_.pop_front();
    }
}

std::optional<FrameRange> RecentSampleRing::range() const {
    std::lock_guard guard(lock_);
    if (entries_.empty()) return std::nullopt;
    return FrameRange{entries_.front().frameIndex, entries_.back().frameIndex};
}

std::optional<EncodedSample> RecentSampleRing::sample(int64_t frameIndex) const {
    std::lock_guard guard(lock_);
    auto it = std::lower_bound(entries_.begin(), entries_.end(), frameIndex,
                               [](const Entry& e, int64_t f) { return e.frameIndex < f; });
    if (it == entries_.end() || it->frameIndex != frameIndex) return std::nullopt;
    return it->sample;
}

void RecentSampleRing::removeAll() {
    std::lock_guard guard(lock_);
    entries_.clear();
    totalBytes_ = 0;
}

RecentSampleRing::Totals RecentSampleRing::totals() const {
    std::lock_guard guard(lock_);
    return {totalBytes_, int64_t(entries_.size())};
}

}  // namespace velmorant
