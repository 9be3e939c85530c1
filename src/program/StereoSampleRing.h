#pragma once
// Queued interleaved stereo float sound with a fixed capacity in sample frames. Taking from the
// front and adding at the back copy at most two runs each; nothing allocates after construction.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmorant {

class StereoSampleRing {
public:
    explicit StereoSampleRing(int64_t capacityFrames);

    int64_t capacity() const { return capacity_; }
    int64_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    /// Appends whole frames; the caller keeps the total within the capacity (extra frames are
    /// not written).
    void append(std::span<const float> interleaved);
    /// Copies the first out.size() / 2 queued frames (at most the queued count) into `out`;
    /// returns the frames copied.
    int64_t copyFront(std::span<float> out) const;
    void dropFront(int64_t frames);
    void clear();

    /// Left and right of queued frame `i` (0 = oldest).
    float* frame(int64_t i) { return &samples_[size_t(((head_ + i) % capacity_) * 2)]; }
    const float* frame(int64_t i) const { return &samples_[size_t(((head_ + i) % capacity_) * 2)]; }

private:
    std::vector<float> samples_;
    int64_t capacity_;
    int64_t head_ = 0;
    int64_t count_ = 0;
};

}  // namespace velmorant
