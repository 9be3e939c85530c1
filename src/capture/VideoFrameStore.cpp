#include "capture/VideoFrameStore.h"

#include <utility>

namespace velmorant {

void VideoFrameStore::publish(std::optional<DisplayFrame> frame) {
    {
        std::lock_guard g(lock_);
        std::swap(frame_, frame);
        ++sequence_;  // unsigned: wraps to 0
    }
    // `frame` now holds the replaced picture; releasing it may return its buffer to a pool,
    // which takes the pool's lock, so it happens outside ours.
}

VideoFrameStore::Snapshot VideoFrameStore::snapshot() const {
    std::lock_guard g(lock_);
    return Snapshot{frame_, sequence_};
}

std::optional<DisplayFrame> VideoFrameStore::frame() const {
    std::lock_guard g(lock_);
    return frame_;
}

uint64_t VideoFrameStore::sequence() const {
    std::lock_guard g(lock_);
    return sequence_;
}

}  // namespace velmorant
