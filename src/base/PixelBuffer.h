#pragma once
// Reference-counted pictures: planes with 64-byte aligned rows, and pools that recycle the
// memory of pictures of one geometry.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace velmorant {

enum class PixelFormat : uint32_t {
    uyvy422 = 0x32767579,  // '2vuy': 4:2:2 8-bit packed Cb Y0 Cr Y1
    v210 = 0x76323130,     // 'v210': 4:2:2 10-bit packed, 48 pixels in 128 bytes
    bgra = 0x42475241,     // 'BGRA'
    argb = 0x00000020,     // 32-bit ARGB
    yuv420p = 0x79343230,  // 'y420': planar 4:2:0 8-bit
    nv12 = 0x34323076,       // '420v': bi-planar 4:2:0 8-bit
    yuv422p10 = 0x70323130,  // planar 4:2:2 10-bit in 16-bit little-endian words
};

class PixelBuffer {
public:
    static constexpr size_t alignment = 64;
    static constexpr int maxPlanes = 3;

    /// A new picture; contents are uninitialised. Null for a non-positive size.
    static std::shared_ptr<PixelBuffer> create(PixelFormat format, int width, int height);
    ~PixelBuffer();
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    PixelFormat format() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int planeCount() const { return planeCount_; }
    uint8_t* data(int plane = 0) { return planes_[plane]; }
    const uint8_t* data(int plane = 0) const { return planes_[plane]; }
    size_t stride(int plane = 0) const { return strides_[plane]; }
    int planeHeight(int plane = 0) const { return planeHeights_[plane]; }
    /// Bytes of the picture's content in one row of `plane` (without padding).
    size_t rowBytes(int plane = 0) const { return rowBytes_[plane]; }
    size_t allocationSize() const { return size_; }

    /// Copies every plane's content rows from `other` (same format and size). The tag is not copied.
    bool copyFrom(const PixelBuffer& other);

    /// A private mark of whoever fills the buffer (0 when new). It stays with the buffer when a
    /// pool recycles it, so a producer can tell its own recycled pictures from fresh ones.
    uint64_t tag() const { return tag_; }
    void setTag(uint64_t tag) { tag_ = tag; }

    static size_t minimumRowBytes(PixelFormat format, int width, int plane);

private:
    friend class PixelBufferPool;
    PixelBuffer(PixelFormat format, int width, int height);
    PixelFormat format_;
    int width_, height_;
    int planeCount_ = 1;
    uint8_t* memory_ = nullptr;
    size_t size_ = 0;
    uint8_t* planes_[maxPlanes]{};
    size_t strides_[maxPlanes]{};
    size_t rowBytes_[maxPlanes]{};
    int planeHeights_[maxPlanes]{};
    uint64_t tag_ = 0;
};

using PixelBufferRef = std::shared_ptr<PixelBuffer>;

/// Recycles pictures of one format and size. A picture handed out returns to the pool when its
/// last reference goes, as long as the pool still exists and holds fewer than `maxFree`.
class PixelBufferPool {
public:
    static std::shared_ptr<PixelBufferPool> create(PixelFormat format, int width, int height, size_t maxFree = 8);
    PixelBufferRef acquire();
    /// Like `acquire`, but null instead of allocating once `allocationThreshold` pictures of this
    /// pool exist (handed out or free), so a consumer that holds pictures cannot grow memory.
    PixelBufferRef acquire(size_t allocationThreshold);

    PixelFormat format() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }
    size_t freeCount() const;
    size_t allocatedCount() const;

    PixelBufferPool(PixelFormat format, int width, int height, size_t maxFree);

private:
    struct State {
        std::mutex mutex;
        std::vector<std::unique_ptr<PixelBuffer>> free;
        size_t maxFree;
        size_t allocated = 0;
    };
    PixelFormat format_;
    int width_, height_;
    std::shared_ptr<State> state_;
};

}  // namespace velmorant
