/*
 * Looks a frame up by number and, on a miss, reads it through the locator, decodes it and keeps
 * the picture, dropping the oldest insertions beyond the limit.
 */
#include "replay/DecodedFrameCache.h"

#include <span>
#include <utility>

namespace velmorant {

PixelBufferRef DecodedFrameCache::picture(int64_t frame, FrameLocator& locator, FrameDecoder& decoder) {
    if (auto cached = find(frame)) return cached;
    PixelBufferRef picture = decode(frame, locator, decoder).picture;
    // Failures are not kept, so a frame that is recorded later is found when asked for again.
    if (picture) insert(frame, picture);
    return picture;
}

PixelBufferRef DecodedFrameCache::find(int64_t frame) const {
    auto cached = pictures_.find(frame);
    return cached != pictures_.end() ? cached->second : nullptr;
}

DecodedFrameCache::Decoded DecodedFrameCache::decode(int64_t frame, FrameLocator& locator, FrameDecoder& decoder) {
    auto sample = locator.sample(frame);
    if (!sample) return {};
    // `recorded` stays true when decoding fails, which tells a broken frame from an absent one.
    Decoded out{true, nullptr};
    if (decoder.needsPrecedingSamples(*sample)) {
        auto run = locator.decodingRun(frame);
        if (!run.empty()) out.picture = decoder.decode(std::span<const EncodedSample>(run));
    } else {
        out.picture = decoder.decode(*sample);
    }
    return out;
}

// The frame must not be cached yet: a second entry in `order_` would evict its picture early.
void DecodedFrameCache::insert(int64_t frame, PixelBufferRef picture) {
    pictures_[frame] = std::move(picture);
    order_.push_back(frame);
    while (order_.size() > limit_) {
        pictures_.erase(order_.front());
        order_.pop_front();
    }
}

}  // namespace velmorant
