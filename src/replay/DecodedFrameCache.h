#pragma once
// Decoded pictures of recorded frames by frame number, for a playout engine's ticks: a picture
// is decoded once through the locator and kept among the last `limit` decodes (first in, first
// out: showing a cached frame again does not make it younger). Used on one queue only.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>

#include "base/PixelBuffer.h"
#include "replay/FrameDecoder.h"
#include "replay/FrameLocator.h"

namespace velmorant {

class DecodedFrameCache {
public:
    explicit DecodedFrameCache(size_t limit) : limit_(limit) {}

    /// The picture of `frame`, decoded (with the samples it depends on, when its codec needs
    /// them) unless cached; null when the frame is not recorded or does not decode.
    PixelBufferRef picture(int64_t frame, FrameLocator& locator, FrameDecoder& decoder);
    /// The cached picture of `frame`, or null.
    PixelBufferRef find(int64_t frame) const;
    bool contains(int64_t frame) const { return pictures_.contains(frame); }
    /// Keeps `picture` (decoded elsewhere) of a frame not cached as its, the youngest entry.
    void insert(int64_t frame, PixelBufferRef picture);

    struct Decoded {
        /// Whether the locator had the frame.
        bool recorded = false;
        /// Null when it was not recorded or did not decode.
        PixelBufferRef picture;
    };
    /// Reads `frame` through `locator` and decodes it (with the samples it depends on, when its
    /// codec needs them), caching nothing.
    static Decoded decode(int64_t frame, FrameLocator& locator, FrameDecoder& decoder);

private:
    size_t limit_;
    std::unordered_map<int64_t, PixelBufferRef> pictures_;
    std::deque<int64_t> order_;
};

}  // namespace velmorant
