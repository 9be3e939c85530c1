#include "program/AspectFit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libswscale/swscale.h>
}

namespace velmorant {

namespace {
// Scalers and output sizes kept at most; a show uses a handful of each.
constexpr size_t maxScalers = 8;
constexpr size_t maxPools = 4;

void fillRows(PixelBuffer& buffer, int x, int y, int width, int height, uint32_t pixel) {
    for (int row = y; row < y + height; ++row) {
        uint8_t* p = buffer.data() + buffer.stride() * size_t(row) + 4 * size_t(x);
        for (int i = 0; i < width; ++i) std::memcpy(p + 4 * size_t(i), &pixel, 4);
    }
}
}  // namespace

AspectFitScaler::~AspectFitScaler() {
    for (auto& [key, sws] : scalers_) sws_freeContext(sws);
}

PixelBufferRef AspectFitScaler::fit(const PixelBufferRef& source, int width, int height, uint32_t background) {
    if (!source || source->format() != PixelFormat::bgra || width <= 0 || height <= 0) return nullptr;
    if (source->width() == width && source->height() == height) return source;
    const FitGeometry g = aspectFit(source->width(), source->height(), width, height);
    auto& pool = pools_[{width, height}];
    if (!pool) {
        if (pools_.size() > maxPools) {
            pools_.clear();
            return fit(source, width, height, background);
        }
        pool = PixelBufferPool::create(PixelFormat::bgra, width, height, 4);
    }
    auto out = pool->acquire();

    const Key key{source->width(), source->height(), g.width, g.height};
    auto it = scalers_.find(key);
    if (it == scalers_.end()) {
        SwsContext* sws = sws_getContext(source->width(), source->height(), AV_PIX_FMT_BGRA, g.width, g.height,
                                         AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!sws) return nullptr;
        if (scalers_.size() >= maxScalers) {
            for (auto& [k, s] : scalers_) sws_freeContext(s);
            scalers_.clear();
        }
        it = scalers_.emplace(key, sws).first;
    }
    const uint8_t* src[4] = {source->data(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {int(source->stride()), 0, 0, 0};
    uint8_t* dst[4] = {out->data() + out->stride() * size_t(g.y) + 4 * size_t(g.x), nullptr, nullptr, nullptr};
    const int dstStride[4] = {int(out->stride()), 0, 0, 0};
    if (sws_scale(it->second, src, srcStride, 0, source->height(), dst, dstStride) <= 0) return nullptr;

    // The uncovered bands above, below, left and right of the picture.
    fillRows(*out, 0, 0, width, g.y, background);
    fillRows(*out, 0, g.y + g.height, width, height - g.y - g.height, background);
    fillRows(*out, 0, g.y, g.x, g.height, background);
    fillRows(*out, g.x + g.width, g.y, width - g.x - g.width, g.height, background);
    return out;
}

}  // namespace velmorant
