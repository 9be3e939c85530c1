/*
 * Converts one picture to NV12 at its own size, splitting the work over the row workers. The
 * pooled transfer checks the source against the pool's size, takes a picture from the pool and
 * hands both to the two-picture transfer, which does the work. That second form needs no pool and
 * takes any size, as long as both pictures agree.
 */
#include "streaming/Nv12Transfer.h"

#include <algorithm>

#include "program/PictureKernels.h"
#include "program/PictureKernelsNv12.h"

namespace velmorant {

Nv12Transfer::Nv12Transfer(int width, int height, VideoColorspace rgbMatrix, RowWorkers& workers)
    : width_(width), height_(height), rgbMatrix_(rgbMatrix), workers_(workers) {
    // A width or height of zero or less leaves the pool null, and takes then refuses every source.
    if (width > 0 && height > 0) pool_ = PixelBufferPool::create(PixelFormat::nv12, width, height, poolSize);
}

bool Nv12Transfer::reads(PixelFormat format) {
    return format == PixelFormat::v210 || format == PixelFormat::uyvy422 || format == PixelFormat::bgra;
}

bool Nv12Transfer::takes(const PixelBuffer& source) const {
    return pool_ && reads(source.format()) && source.width() == width_ && source.height() == height_;
}

PixelBufferRef Nv12Transfer::transfer(const PixelBuffer& source) {
    if (!takes(source)) return nullptr;
    PixelBufferRef out = pool_->acquire();
    if (!out || !transfer(source, *out)) return nullptr;
    return out;
}

bool Nv12Transfer::transfer(const PixelBuffer& source, PixelBuffer& destination) {
    if (!reads(source.format()) || destination.format() != PixelFormat::nv12 ||
        destination.width() != source.width() || destination.height() != source.height())
        return false;
    const int width = source.width(), height = source.height();
    const PixelFormat format = source.format();
    // Bands of whole row pairs, so that each chroma row comes from one band.
    const int rowPairs = (height + 1) / 2;
    workers_.run(rowPairs, kernels::bandsFor(width, height, workers_), [&](int, int begin, int end) {
        // The last band is cut at the picture's edge: height 1081 gives 541 pairs, and a band from
        // pair 540 to 541 starts at row 1080 with one row.
        const int first = 2 * begin, rows = std::min(2 * end, height) - first;
        const kernels::Rows src{source.data() + source.stride() * size_t(first), source.stride()};
        // Luma starts at picture row first, chroma at pair begin, because one chroma row serves
        // two picture rows.
        const kernels::Nv12Rows dst{
            {destination.data(0) + destination.stride(0) * size_t(first), destination.stride(0)},
            {destination.data(1) + destination.stride(1) * size_t(begin), destination.stride(1)}};
        switch (format) {
            case PixelFormat::v210: kernels::v210ToNv12(src, dst, width, rows); break;
            case PixelFormat::uyvy422: kernels::uyvyToNv12(src, dst, width, rows); break;
            // Only BGRA gets here, since reads has refused every other layout; it alone needs a
            // matrix.
            default: kernels::bgraToNv12(src, dst, width, rows, rgbMatrix_); break;
        }
    });
    return true;
}

}  // namespace velmorant
