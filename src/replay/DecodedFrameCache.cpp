#include "replay/DecodedFrameCache.h"

#include <span>
#include <utility>

namespace velmorant {

PixelBufferRef DecodedFrameCache::picture(int64_t frame, FrameLocator& locator, FrameDecoder& decoder) {
    if (auto cached = find(frame)) return cached;
    auto sample = locator.sample(frame);
    if (!sample) return nullptr;
    const auto samples = samplesToDecode(frame, std::move(*sample), locator, decoder);
    if (samples.empty()) return nullptr;
    PixelBufferRef picture = decoder.decode(std::span<const EncodedSample>(samples));
    if (picture) insert(frame, picture);
    return picture;
}

PixelBufferRef DecodedFrameCache::find(int64_t frame) const {
    auto cached = pictures_.find(frame);
    return cached != pictures_.end() ? cached->second : nullptr;
}

std::vector<EncodedSample> DecodedFrameCache::samplesToDecode(int64_t frame, EncodedSample sample,
                                                              FrameLocator& locator, const FrameDecoder& decoder) {
    if (decoder.needsPrecedingSamples(sample)) return locator.decodingRun(frame);
    std::vector<EncodedSample> one;
    one.push_back(std::move(sample));
    return one;
}

void DecodedFrameCache::insert(int64_t frame, PixelBufferRef picture) {
    if (pictures_.contains(frame)) {
        pictures_[frame] = std::move(picture);
        return;
    }
    pictures_[frame] = std::move(picture);
    order_.push_back(frame);
    while (order_.size() > limit_) {
        pictures_.erase(order_.front());
        order_.pop_front();
    }
}

}  // namespace velmorant
