#pragma once
// Pictures already of the encoder's size straight into its NV12: v210, '2vuy' and BGRA, with
// no scaling and no bands to fill, in horizontal bands of row pairs on a RowWorkers pool (the
// caller takes bands too), into a pool of reused pictures. The conversion is that of
// PictureKernelsNv12: Y'CbCr stays video range in its own matrix, BGRA is taken with the
// matrix given. Pictures of other sizes or layouts are a LetterboxTransfer's. One thread at a time.
#include <cstddef>
#include <memory>

#include "base/PixelBuffer.h"
#include "base/RowWorkers.h"
#include "capture/CaptureFormat.h"

namespace velmorant {

class Nv12Transfer {
public:
    static constexpr size_t poolSize = 4;

    /// Keeps a pool of at least 4 reused NV12 pictures of `width` × `height`.
    Nv12Transfer(int width, int height, VideoColorspace rgbMatrix = VideoColorspace::rec709,
                 RowWorkers& workers = RowWorkers::shared());
    Nv12Transfer(const Nv12Transfer&) = delete;
    Nv12Transfer& operator=(const Nv12Transfer&) = delete;

    /// Layouts `transfer` reads.
    static bool reads(PixelFormat format);
    /// Whether `transfer(source)` takes `source`: a layout it reads, of the pool's size.
    bool takes(const PixelBuffer& source) const;

    /// `source` in a pooled NV12 picture; null when it does not take it.
    PixelBufferRef transfer(const PixelBuffer& source);
    /// `source` into `destination`, NV12 of the source's size; false (and the destination
    /// untouched) when the layouts or sizes do not fit.
    bool transfer(const PixelBuffer& source, PixelBuffer& destination);

private:
    int width_, height_;
    VideoColorspace rgbMatrix_;
    RowWorkers& workers_;
    std::shared_ptr<PixelBufferPool> pool_;
};

}  // namespace velmorant
