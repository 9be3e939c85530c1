/*
 * Makes the switcher's buffer pools and copies an input picture into a pooled buffer, giving null
 * at the first step that fails.
 */
#include "program/SwitcherPictures.h"

#include <cmath>

namespace velmorant::SwitcherPictures {

std::shared_ptr<PixelBufferPool> pool(int width, int height, PixelFormat format) {
    return PixelBufferPool::create(format, width, height, minimumBufferCount);
}

double aspectRatio(int width, int height) { return double(width) / double(height < 2 ? 1 : height); }

PixelBufferRef workingCopy(const PixelBufferRef& source, PixelBufferPool& pool, PixelTransferSession& transfer,
                           size_t allocationLimit) {
    if (!source) return nullptr;
    PixelBufferRef buffer = pool.acquire(allocationLimit);
    if (!buffer) return nullptr;
    // A reused buffer still holds an older picture, which would show in the bands. 1280 × 720 into
    // 1920 × 1080 has equal ratios and skips the fill.
    if (std::fabs(aspectRatio(source->width(), source->height()) - aspectRatio(buffer->width(), buffer->height())) >
        0.000001)
        fillBlack(*buffer);
    if (!transfer.transfer(*source, *buffer)) return nullptr;
    return buffer;
}

}  // namespace velmorant::SwitcherPictures
