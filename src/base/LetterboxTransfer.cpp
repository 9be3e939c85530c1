#include "base/LetterboxTransfer.h"

#include <algorithm>
#include <cstring>

#include "base/FitGeometry.h"
#include "base/V210.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace velmorant {

AVPixelFormat avPixelFormat(PixelFormat format) {
    switch (format) {
        case PixelFormat::uyvy422: return AV_PIX_FMT_UYVY422;
        case PixelFormat::bgra: return AV_PIX_FMT_BGRA;
        case PixelFormat::argb: return AV_PIX_FMT_ARGB;
        case PixelFormat::yuv420p: return AV_PIX_FMT_YUV420P;
        case PixelFormat::nv12: return AV_PIX_FMT_NV12;
        case PixelFormat::yuv422p10: return AV_PIX_FMT_YUV422P10LE;
        case PixelFormat::v210: return AV_PIX_FMT_NONE;
    }
    return AV_PIX_FMT_NONE;
}

namespace {

void fillPlane(PixelBuffer& b, int plane, const uint8_t* pattern, size_t patternSize) {
    for (int row = 0; row < b.planeHeight(plane); ++row) {
        uint8_t* p = b.data(plane) + b.stride(plane) * size_t(row);
        const size_t bytes = b.rowBytes(plane);
        for (size_t i = 0; i + patternSize <= bytes; i += patternSize) std::memcpy(p + i, pattern, patternSize);
    }
}

void fillPlane16(PixelBuffer& b, int plane, uint16_t value) {
    uint8_t pattern[2] = {uint8_t(value & 0xFF), uint8_t(value >> 8)};
    fillPlane(b, plane, pattern, 2);
}

}  // namespace

void fillBlack(PixelBuffer& b) {
    switch (b.format()) {
        case PixelFormat::uyvy422: {
            const uint8_t p[4] = {128, 16, 128, 16};
            fillPlane(b, 0, p, 4);
            break;
        }
        case PixelFormat::bgra: {
            const uint8_t p[4] = {0, 0, 0, 255};
            fillPlane(b, 0, p, 4);
            break;
        }
        case PixelFormat::argb: {
            const uint8_t p[4] = {255, 0, 0, 0};
            fillPlane(b, 0, p, 4);
            break;
        }
        case PixelFormat::yuv420p: {
            const uint8_t y = 16, c = 128;
            fillPlane(b, 0, &y, 1);
            fillPlane(b, 1, &c, 1);
            fillPlane(b, 2, &c, 1);
            break;
        }
        case PixelFormat::nv12: {
            const uint8_t y = 16, c = 128;
            fillPlane(b, 0, &y, 1);
            fillPlane(b, 1, &c, 1);
            break;
        }
        case PixelFormat::yuv422p10:
            fillPlane16(b, 0, 64);
            fillPlane16(b, 1, 512);
            fillPlane16(b, 2, 512);
            break;
        case PixelFormat::v210: {
            // Six black pixels: Cb Y Cr Y … with Y = 64 and C = 512 in 10 bits.
            const uint32_t cy = 512u | (64u << 10) | (512u << 20);
            const uint32_t yc = 64u | (512u << 10) | (64u << 20);
            const uint32_t words[4] = {cy, yc, 512u | (64u << 10) | (512u << 20), yc};
            uint8_t p[16];
            std::memcpy(p, words, 16);
            fillPlane(b, 0, p, 16);
            break;
        }
    }
}

LetterboxTransfer::LetterboxTransfer(PixelFormat format, int width, int height, Matrix matrix)
    : format_(format), width_(width), height_(height), matrix_(matrix) {
    if (width <= 0 || height <= 0) return;
    pool_ = PixelBufferPool::create(format, width, height, poolSize);
    valid_ = pool_ != nullptr;
}

LetterboxTransfer::~LetterboxTransfer() = default;

SwsContext* LetterboxTransfer::scaler(int sw, int sh, AVPixelFormat sf, int dw, int dh, AVPixelFormat df) {
    auto key = std::make_tuple(sw, sh, int(sf), dw, dh, int(df));
    auto it = scalers_.find(key);
    if (it != scalers_.end()) return it->second.get();
    if (scalers_.size() >= 8) scalers_.clear();
    SwsContext* s = sws_getContext(sw, sh, sf, dw, dh, df, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!s) return nullptr;
    if (matrix_ == Matrix::bt709) {
        // swscale's default is BT.601; for RGB the source table is not used.
        const int* table = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(s, table, 0, table, 0, 0, 1 << 16, 1 << 16);
    }
    scalers_.emplace(key, ffmpeg::Sws(s));
    return s;
}

PixelBufferRef LetterboxTransfer::transfer(const PixelBuffer& source) {
    if (!valid_ || source.width() <= 0 || source.height() <= 0) return nullptr;

    // The source as something libswscale reads.
    const PixelBuffer* src = &source;
    AVPixelFormat srcFormat = avPixelFormat(source.format());
    if (source.format() == PixelFormat::v210) {
        if (!unpacked_ || unpacked_->width() != source.width() || unpacked_->height() != source.height())
            unpacked_ = PixelBuffer::create(PixelFormat::yuv422p10, source.width(), source.height());
        if (!unpacked_) return nullptr;
        for (int row = 0; row < source.height(); ++row) {
            v210::unpackRow(source.data() + source.stride() * size_t(row), source.width(),
                            reinterpret_cast<uint16_t*>(unpacked_->data(0) + unpacked_->stride(0) * size_t(row)),
                            reinterpret_cast<uint16_t*>(unpacked_->data(1) + unpacked_->stride(1) * size_t(row)),
                            reinterpret_cast<uint16_t*>(unpacked_->data(2) + unpacked_->stride(2) * size_t(row)));
        }
        src = unpacked_.get();
        srcFormat = AV_PIX_FMT_YUV422P10LE;
    }
    if (srcFormat == AV_PIX_FMT_NONE) return nullptr;

    PixelBufferRef out = pool_->acquire();
    if (!out) return nullptr;
    PixelBuffer* dst = out.get();
    if (format_ == PixelFormat::v210) {
        if (!planar_) planar_ = PixelBuffer::create(PixelFormat::yuv422p10, width_, height_);
        if (!planar_) return nullptr;
        dst = planar_.get();
    }
    const AVPixelFormat dstFormat = avPixelFormat(dst->format());
    fillBlack(*dst);

    // Subsampled layouts need the picture placed on even columns and rows.
    FitGeometry g = aspectFit(source.width(), source.height(), width_, height_);
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(dstFormat);
    const int xAlign = 1 << d->log2_chroma_w, yAlign = 1 << d->log2_chroma_h;
    g.x -= g.x % xAlign;
    g.y -= g.y % yAlign;
    g.width = std::max(xAlign, g.width - g.width % xAlign);
    g.height = std::max(yAlign, g.height - g.height % yAlign);

    SwsContext* s = scaler(src->width(), src->height(), srcFormat, g.width, g.height, dstFormat);
    if (!s) return nullptr;
    const uint8_t* srcData[4] = {};
    int srcStride[4] = {};
    for (int p = 0; p < src->planeCount(); ++p) {
        srcData[p] = src->data(p);
        srcStride[p] = int(src->stride(p));
    }
    uint8_t* dstData[4] = {};
    int dstStride[4] = {};
    const int bytesPerPixel0 = d->comp[0].step;
    for (int p = 0; p < dst->planeCount(); ++p) {
        const bool chroma = p > 0 && !(d->flags & AV_PIX_FMT_FLAG_RGB);
        const int px = chroma ? g.x >> d->log2_chroma_w : g.x;
        const int py = chroma ? g.y >> d->log2_chroma_h : g.y;
        // Bytes per pixel of this plane: the packed layouts have one plane.
        int step = p == 0 ? bytesPerPixel0 : d->comp[p].step;
        if (dst->format() == PixelFormat::nv12 && p == 1) step = 2;
        if (dst->planeCount() == 1 && dst->format() == PixelFormat::uyvy422) step = 2;
        dstData[p] = dst->data(p) + dst->stride(p) * size_t(py) + size_t(px) * size_t(step);
        dstStride[p] = int(dst->stride(p));
    }
    if (sws_scale(s, srcData, srcStride, 0, src->height(), dstData, dstStride) <= 0) return nullptr;

    if (format_ == PixelFormat::v210) {
        for (int row = 0; row < height_; ++row) {
            v210::packRow(reinterpret_cast<const uint16_t*>(dst->data(0) + dst->stride(0) * size_t(row)),
                          reinterpret_cast<const uint16_t*>(dst->data(1) + dst->stride(1) * size_t(row)),
                          reinterpret_cast<const uint16_t*>(dst->data(2) + dst->stride(2) * size_t(row)), width_,
                          out->data() + out->stride() * size_t(row));
        }
    }
    return out;
}

}  // namespace velmorant
