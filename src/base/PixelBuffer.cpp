/*
 * Lays out pictures of several pixel formats in one aligned allocation each, and recycles them
 * through pools. The constructor turns format and size into row bytes, strides and plane offsets,
 * then points the planes into the block. A pool hands out shared pointers whose deleter puts the
 * picture back on the free list or destroys it. The list and the count sit behind one mutex in a
 * state that the deleters refer to only weakly, so pictures may outlive their pool.
 */
#include "base/PixelBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace velmorant {

namespace {
// Rounds up to a multiple of the alignment: 1 and 64 give 64, 65 gives 128.
size_t align(size_t n) { return (n + PixelBuffer::alignment - 1) / PixelBuffer::alignment * PixelBuffer::alignment; }

struct Layout {
    int planes;
    int heightDivisor[PixelBuffer::maxPlanes];
};

// The divisors give each plane's share of the picture height: 4:2:0 chroma has half the rows,
// 4:2:2 has all of them. Packed formats have one plane.
Layout layoutOf(PixelFormat format) {
    switch (format) {
        case PixelFormat::yuv420p: return {3, {1, 2, 2}};
        case PixelFormat::nv12: return {2, {1, 2, 1}};
        case PixelFormat::yuv422p10: return {3, {1, 1, 1}};
        default: return {1, {1, 1, 1}};
    }
}
}  // namespace

// Widths round up to whole pixel groups, so an odd width keeps its last chroma sample: 5 pixels of
// nv12 chroma take 6 bytes. For v210, 1280 pixels need 27 groups of 48, hence 3456 bytes.
size_t PixelBuffer::minimumRowBytes(PixelFormat format, int width, int plane) {
    size_t w = size_t(width);
    switch (format) {
        case PixelFormat::uyvy422: return (w + 1) / 2 * 4;
        case PixelFormat::v210: return (w + 47) / 48 * 128;
        case PixelFormat::bgra:
        case PixelFormat::argb: return w * 4;
        case PixelFormat::yuv420p: return plane == 0 ? w : (w + 1) / 2;
        case PixelFormat::nv12: return plane == 0 ? w : (w + 1) / 2 * 2;
        case PixelFormat::yuv422p10: return plane == 0 ? w * 2 : (w + 1) / 2 * 2;
    }
    return w * 4;
}

PixelBuffer::PixelBuffer(PixelFormat format, int width, int height) : format_(format), width_(width), height_(height) {
    Layout layout = layoutOf(format);
    planeCount_ = layout.planes;
    size_t offsets[maxPlanes]{};
    for (int p = 0; p < planeCount_; ++p) {
        rowBytes_[p] = minimumRowBytes(format, width, p);
        strides_[p] = align(rowBytes_[p]);
        // Rounds up, so 1081 rows at half height give 541.
        planeHeights_[p] = (height + layout.heightDivisor[p] - 1) / layout.heightDivisor[p];
        // Strides are multiples of 64, so every plane starts aligned as well. For nv12 at
        // 1920x1080 the second plane starts at 2073600 and the total is 3110400.
        offsets[p] = size_;
        size_ += strides_[p] * size_t(planeHeights_[p]);
    }
    // aligned_alloc wants a size that is a multiple of the alignment, and its memory is released
    // with free.
    memory_ = static_cast<uint8_t*>(std::aligned_alloc(alignment, align(size_)));
    if (!memory_) throw std::bad_alloc();
    for (int p = 0; p < planeCount_; ++p) planes_[p] = memory_ + offsets[p];
}

PixelBuffer::~PixelBuffer() { std::free(memory_); }

std::shared_ptr<PixelBuffer> PixelBuffer::create(PixelFormat format, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    // The constructor is private, so make_shared could not call it.
    return std::shared_ptr<PixelBuffer>(new PixelBuffer(format, width, height));
}

bool PixelBuffer::copyFrom(const PixelBuffer& other) {
    if (other.format_ != format_ || other.width_ != width_ || other.height_ != height_) return false;
    for (int p = 0; p < planeCount_; ++p) {
        // With equal strides one copy takes the whole plane, row padding included.
        if (strides_[p] == other.strides_[p]) {
            std::memcpy(planes_[p], other.planes_[p], strides_[p] * size_t(planeHeights_[p]));
            continue;
        }
        for (int y = 0; y < planeHeights_[p]; ++y)
            std::memcpy(planes_[p] + strides_[p] * size_t(y), other.planes_[p] + other.strides_[p] * size_t(y), rowBytes_[p]);
    }
    return true;
}

PixelBufferPool::PixelBufferPool(PixelFormat format, int width, int height, size_t maxFree)
    : format_(format), width_(width), height_(height), state_(std::make_shared<State>()) {
    state_->maxFree = maxFree;
}

std::shared_ptr<PixelBufferPool> PixelBufferPool::create(PixelFormat format, int width, int height, size_t maxFree) {
    if (width <= 0 || height <= 0) return nullptr;
    return std::make_shared<PixelBufferPool>(format, width, height, maxFree);
}

PixelBufferRef PixelBufferPool::acquire() { return acquire(SIZE_MAX); }

PixelBufferRef PixelBufferPool::acquire(size_t allocationThreshold) {
    std::unique_ptr<PixelBuffer> buffer;
    {
        std::lock_guard g(state_->mutex);
        if (!state_->free.empty()) {
            // Takes the picture returned last, with its old contents and tag still in it.
            buffer = std::move(state_->free.back());
            state_->free.pop_back();
        } else if (state_->allocated >= allocationThreshold) {
            return nullptr;
        } else {
            // Counted under the lock, before the allocation that happens outside it, so concurrent
            // callers cannot pass the threshold together.
            ++state_->allocated;
        }
    }
    if (!buffer) buffer.reset(new PixelBuffer(format_, width_, height_));
    std::weak_ptr<State> weak = state_;
    // Runs when the last reference goes. With a limit of 8 and 8 already free, the picture is
    // deleted and the count drops; one put back on the list stays counted. If the pool's state is
    // gone, it is just deleted.
    return PixelBufferRef(buffer.release(), [weak](PixelBuffer* b) {
        if (auto state = weak.lock()) {
            std::lock_guard g(state->mutex);
            if (state->free.size() < state->maxFree) {
                state->free.emplace_back(b);
                return;
            }
            --state->allocated;
        }
        delete b;
    });
}

size_t PixelBufferPool::freeCount() const {
    std::lock_guard g(state_->mutex);
    return state_->free.size();
}

size_t PixelBufferPool::allocatedCount() const {
    std::lock_guard g(state_->mutex);
    return state_->allocated;
}

}  // namespace velmorant
