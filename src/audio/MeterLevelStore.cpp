/*
 * Guards one snapshot with a mutex and copies it in and out whole, so a reader never pairs the
 * levels of one write with the clip count of another.
 */
#include "audio/MeterLevelStore.h"

#include <algorithm>

namespace velmorant {

MeterLevelStore::Snapshot MeterLevelStore::value() const {
    std::lock_guard guard(lock_);
    return value_;
}

void MeterLevelStore::publish(std::span<const ChannelLevel> levels, int64_t clipCount) {
    std::lock_guard guard(lock_);
    value_.levels.assign(levels.begin(), levels.end());
    value_.clipCount = clipCount;
    ++value_.version;
}

void MeterLevelStore::resetLevels(int channelCount) {
    std::lock_guard guard(lock_);
    // A negative count becomes 0 first, because the cast to size_t would turn it into a huge size.
    value_.levels.assign(size_t(std::max(channelCount, 0)), ChannelLevel{});
    ++value_.version;
}

}  // namespace velmorant
