#include "replay/DecodedFrameCache.h"

#include <span>

namespace velmorant {

PixelBufferRef DecodedFrameCache::picture(int64_t frame, FrameLocator& locator, FrameDecoder& decoder) {
    if (auto cached = pictures_.find(frame); cached != pictures_.end()) return cached->second;
    auto sample = locator.sample(frame);
    if (!sample) return nullptr;
    PixelBufferRef picture;
    if (decoder.needsPrecedingSamples(*sample)) {
        auto run = locator.decodingRun(frame);
        if (!run.empty()) picture = decoder.decode(std::span<const EncodedSample>(run));
    } else {
        picture = decoder.decode(*sample);
    }
    if (picture) insert(frame, picture);
    return picture;
}

void DecodedFrameCache::insert(int64_t frame, PixelBufferRef picture) {
    pictures_[frame] = std::move(picture);
    order_.push_back(frame);
    while (order_.size() > limit_) {
        pictures_.erase(order_.front());
        order_.pop_front();
    }
}

}  // namespace velmorant
