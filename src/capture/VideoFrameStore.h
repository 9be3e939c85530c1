#pragma once
// The latest-picture mailbox between one writer and any number of readers. A publish swaps the
// picture and bumps a counter under one short lock; readers copy both together, so a reader
// never sees a picture with another publish's sequence. Pixels are shared, never copied.
#include <cstdint>
#include <mutex>
#include <optional>

#include "capture/DisplayFrame.h"

namespace velmorant {

class VideoFrameStore {
public:
    struct Snapshot {
        std::optional<DisplayFrame> frame;
        uint64_t sequence = 0;
    };

    VideoFrameStore() = default;
    /// A store whose counter starts at `sequence` (readers only compare it for change).
    explicit VideoFrameStore(uint64_t sequence) : sequence_(sequence) {}
    VideoFrameStore(const VideoFrameStore&) = delete;
    VideoFrameStore& operator=(const VideoFrameStore&) = delete;

    /// Replaces the picture (none clears it) and adds 1 to the sequence, wrapping to 0 after
    /// the largest value.
    void publish(std::optional<DisplayFrame> frame);
    /// The picture and the sequence of the same publish.
    Snapshot snapshot() const;
    std::optional<DisplayFrame> frame() const;
    uint64_t sequence() const;

private:
    mutable std::mutex lock_;
    std::optional<DisplayFrame> frame_;
    uint64_t sequence_ = 0;
};

}  // namespace velmorant
