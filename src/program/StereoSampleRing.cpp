/*
 * Keeps the oldest frame at head_ and writes behind the newest, so a copy splits in two where the
 * storage wraps.
 */
#include "program/StereoSampleRing.h"

#include <algorithm>
#include <cstring>

namespace velmorant {

// Holds at least one frame, since a capacity of zero would make the modulo divide by zero.
StereoSampleRing::StereoSampleRing(int64_t capacityFrames)
    : samples_(size_t(std::max<int64_t>(capacityFrames, 1)) * 2), capacity_(std::max<int64_t>(capacityFrames, 1)) {}

void StereoSampleRing::append(std::span<const float> interleaved) {
    int64_t frames = std::min<int64_t>(int64_t(interleaved.size() / 2), capacity_ - count_);
    if (frames <= 0) return;  // an empty span may have no data pointer at all
    // With capacity 8, head 6 and count 1 the tail is 7: three new frames fill slot 7, then slots
    // 0 and 1.
    int64_t tail = (head_ + count_) % capacity_;
    int64_t first = std::min(frames, capacity_ - tail);
    std::memcpy(&samples_[size_t(tail) * 2], interleaved.data(), size_t(first) * 2 * sizeof(float));
    if (frames > first)
        std::memcpy(samples_.data(), interleaved.data() + first * 2, size_t(frames - first) * 2 * sizeof(float));
    count_ += frames;
}

int64_t StereoSampleRing::copyFront(std::span<float> out) const {
    int64_t frames = std::min<int64_t>(int64_t(out.size() / 2), count_);
    if (frames <= 0) return 0;
    int64_t first = std::min(frames, capacity_ - head_);
    std::memcpy(out.data(), &samples_[size_t(head_) * 2], size_t(first) * 2 * sizeof(float));
    if (frames > first)
        std::memcpy(out.data() + first * 2, samples_.data(), size_t(frames - first) * 2 * sizeof(float));
    return frames;
}

void StereoSampleRing::dropFront(int64_t frames) {
    frames = std::clamp<int64_t>(frames, 0, count_);
    head_ = (head_ + frames) % capacity_;
    count_ -= frames;
    // An emptied ring restarts at slot 0, so the next append fits in one run.
    if (count_ == 0) head_ = 0;
}

void StereoSampleRing::clear() {
    head_ = 0;
    count_ = 0;
}

}  // namespace velmorant
