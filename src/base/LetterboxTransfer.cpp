/*
 * Scales a picture to fit inside another buffer, converting its layout on the way and leaving
 * bands where the shapes differ. The one-argument transfer takes a pooled buffer, blackens it and
 * hands it to the two-argument one. That one brings a v210 source to planar form, works out the
 * fitted rectangle, lets swscale write straight into that part of the output, and packs the result
 * if the output is v210. The scaler cache and two planar scratch pictures persist between calls,
 * so overlapping calls on one object would overwrite each other's data.
 */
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

// 16 bytes of black in each packed layout, as they lie in memory.
bool blackPattern(PixelFormat format, uint8_t (&pattern)[16]) {
    const auto repeat = [&](const uint8_t (&four)[4]) {
        for (size_t i = 0; i < 16; ++i) pattern[i] = four[i % 4];
    };
    switch (format) {
        case PixelFormat::argb: repeat({0xFF, 0x00, 0x00, 0x00}); return true;
        case PixelFormat::bgra: repeat({0x00, 0x00, 0x00, 0xFF}); return true;
        case PixelFormat::uyvy422: repeat({0x80, 0x10, 0x80, 0x10}); return true;
        case PixelFormat::v210: {
            // Cb and Cr 512, Y 64 in every 10-bit slot.
            const uint32_t words[4] = {0x20010200u, 0x04080040u, 0x20010200u, 0x04080040u};
            // From the low bits up, the first word holds 512, 64, 512 and the second 64, 512, 64,
            // so chroma and luma keep alternating across the word boundary.
            std::memcpy(pattern, words, 16);
            return true;
        }
        default: return false;
    }
}

// Every row of `plane` over its full stride, with a repeated pattern of 1 or 2 bytes.
void fillPlane(PixelBuffer& b, int plane, const uint8_t* value, size_t size) {
    uint8_t pattern[16];
    // `size` must divide 16, or the value would break step where one 16-byte block meets the next.
    for (size_t i = 0; i < 16; ++i) pattern[i] = value[i % size];
    const size_t stride = b.stride(plane);
    for (int row = 0; row < b.planeHeight(plane); ++row) {
        uint8_t* p = b.data(plane) + stride * size_t(row);
        size_t i = 0;
        for (; i + 16 <= stride; i += 16) std::memcpy(p + i, pattern, 16);
        // Copies what is left of the row, under 16 bytes: a stride of 100 takes six blocks (96
        // bytes) and then 4 more.
        std::memcpy(p + i, pattern, stride - i);
    }
}

void fillPlane16(PixelBuffer& b, int plane, uint16_t value) {
    // Low byte first, as the little-endian 10-bit layout stores its samples: 512 becomes 00 02 and
    // 64 becomes 40 00.
    const uint8_t pattern[2] = {uint8_t(value & 0xFF), uint8_t(value >> 8)};
    fillPlane(b, plane, pattern, 2);
}

}  // namespace

void fillBlackRows(uint8_t* base, size_t bytesPerRow, int rows, PixelFormat format) {
    if (!base) return;
    uint8_t pattern[16];
    if (!blackPattern(format, pattern)) {
        for (int row = 0; row < rows; ++row) std::memset(base + bytesPerRow * size_t(row), 0, bytesPerRow);
        return;
    }
    for (int row = 0; row < rows; ++row) {
        uint8_t* p = base + bytesPerRow * size_t(row);
        size_t i = 0;
        for (; i + 16 <= bytesPerRow; i += 16) std::memcpy(p + i, pattern, 16);
        std::memcpy(p + i, pattern, bytesPerRow - i);
    }
}

void fillBlack(PixelBuffer& b) {
    const uint8_t luma = 16, chroma = 128;
    switch (b.format()) {
        case PixelFormat::yuv420p:
            fillPlane(b, 0, &luma, 1);
            fillPlane(b, 1, &chroma, 1);
            fillPlane(b, 2, &chroma, 1);
            return;
        case PixelFormat::nv12:
            fillPlane(b, 0, &luma, 1);
            // The plane interleaves Cb and Cr, and both are 128 in black, so a one-byte fill
            // serves for the pair.
            fillPlane(b, 1, &chroma, 1);
            return;
        case PixelFormat::yuv422p10:
            fillPlane16(b, 0, 64);
            fillPlane16(b, 1, 512);
            fillPlane16(b, 2, 512);
            return;
        default:
            for (int plane = 0; plane < b.planeCount(); ++plane)
                fillBlackRows(b.data(plane), b.stride(plane), b.planeHeight(plane), b.format());
    }
}

LetterboxTransfer::LetterboxTransfer(PixelFormat format, int width, int height, Matrix matrix)
    : format_(format), width_(width), height_(height), matrix_(matrix) {
    // Leaves valid_ false, which makes the one-argument transfer return null; the two-argument one
    // does not look at it.
    if (width <= 0 || height <= 0) return;
    pool_ = PixelBufferPool::create(format, width, height, poolSize);
    valid_ = pool_ != nullptr;
}

LetterboxTransfer::~LetterboxTransfer() = default;

// Contexts are cached by both sizes and both formats. The matrix is not in the key because it is
// set once for the whole object.
SwsContext* LetterboxTransfer::scaler(int sw, int sh, AVPixelFormat sf, int dw, int dh, AVPixelFormat df) {
    auto key = std::make_tuple(sw, sh, int(sf), dw, dh, int(df));
    auto it = scalers_.find(key);
    if (it != scalers_.end()) return it->second.get();
    // Keeps a run of changing sizes from piling up contexts. Clearing frees pointers returned
    // earlier, so a caller must finish with one before asking for the next.
    if (scalers_.size() >= 8) scalers_.clear();
    SwsContext* s = sws_getContext(sw, sh, sf, dw, dh, df, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!s) return nullptr;
    if (matrix_ == Matrix::bt709) {
        // swscale's default is BT.601; for RGB the source table is not used.
        const int* table = sws_getCoefficients(SWS_CS_ITU709);
        // The zeros after the tables select video range on each side; the last three arguments are
        // neutral brightness, contrast and saturation, where 1 << 16 is 1.0 in 16.16 fixed point.
        sws_setColorspaceDetails(s, table, 0, table, 0, 0, 1 << 16, 1 << 16);
    }
    scalers_.emplace(key, ffmpeg::Sws(s));
    return s;
}

PixelBufferRef LetterboxTransfer::transfer(const PixelBuffer& source) {
    if (!valid_) return nullptr;
    PixelBufferRef out = pool_->acquire();
    if (!out) return nullptr;
    // A reused picture still holds an earlier frame, which would show in the bands. v210 can skip
    // this because packing rewrites its rows across the full width.
    if (format_ != PixelFormat::v210) fillBlack(*out);
    if (!transfer(source, *out)) return nullptr;
    return out;
}

bool LetterboxTransfer::transfer(const PixelBuffer& source, PixelBuffer& destination) {
    if (source.width() <= 0 || source.height() <= 0) return false;
    const int width = destination.width(), height = destination.height();

    // The source as something libswscale reads.
    const PixelBuffer* src = &source;
    AVPixelFormat srcFormat = avPixelFormat(source.format());
    if (source.format() == PixelFormat::v210) {
        // The scratch picture is made again only when the source size changes, so a steady stream
        // allocates it once.
        if (!unpacked_ || unpacked_->width() != source.width() || unpacked_->height() != source.height())
            unpacked_ = PixelBuffer::create(PixelFormat::yuv422p10, source.width(), source.height());
        if (!unpacked_) return false;
        for (int row = 0; row < source.height(); ++row) {
            v210::unpackRow(source.data() + source.stride() * size_t(row), source.width(),
                            reinterpret_cast<uint16_t*>(unpacked_->data(0) + unpacked_->stride(0) * size_t(row)),
                            reinterpret_cast<uint16_t*>(unpacked_->data(1) + unpacked_->stride(1) * size_t(row)),
                            reinterpret_cast<uint16_t*>(unpacked_->data(2) + unpacked_->stride(2) * size_t(row)));
        }
        src = unpacked_.get();
        srcFormat = AV_PIX_FMT_YUV422P10LE;
    }
    if (srcFormat == AV_PIX_FMT_NONE) return false;

    PixelBuffer* dst = &destination;
    if (destination.format() == PixelFormat::v210) {
        if (!planar_ || planar_->width() != width || planar_->height() != height)
            planar_ = PixelBuffer::create(PixelFormat::yuv422p10, width, height);
        if (!planar_) return false;
        dst = planar_.get();
    }
    const AVPixelFormat dstFormat = avPixelFormat(dst->format());
    if (dstFormat == AV_PIX_FMT_NONE) return false;

    // Subsampled layouts need the picture placed on even columns and rows.
    FitGeometry g = aspectFit(source.width(), source.height(), width, height);
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(dstFormat);
    const int xAlign = 1 << d->log2_chroma_w, yAlign = 1 << d->log2_chroma_h;
    // Moves the corner up and left and trims the size to whole chroma samples. In yuv420p, where
    // both alignments are 2, x 105 becomes 104 and a width of 431 becomes 430. Without this the
    // chroma planes would start half a sample away from the luma.
    g.x -= g.x % xAlign;
    g.y -= g.y % yAlign;
    // The lower bound matters for extreme shapes: a width of 1 would round down to 0, which
    // swscale cannot produce, so it becomes 2.
    g.width = std::max(xAlign, g.width - g.width % xAlign);
    g.height = std::max(yAlign, g.height - g.height % yAlign);
    // The packed v210 rows are written whole from the planar picture: its bands must be black.
    if (dst == planar_.get() && (g.x > 0 || g.y > 0 || g.width < width || g.height < height)) fillBlack(*dst);

    // The output size is the fitted rectangle, not the whole destination; the offsets added to the
    // plane pointers below do the centring.
    SwsContext* s = scaler(src->width(), src->height(), srcFormat, g.width, g.height, dstFormat);
    if (!s) return false;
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
        // Planes after the first are subsampled, so the corner shrinks with them: at x 104, y 60 a
        // yuv420p chroma plane starts at column 52, row 30, while in planar 4:2:2 it is column 52,
        // row 60.
        const bool chroma = p > 0 && !(d->flags & AV_PIX_FMT_FLAG_RGB);
        const int px = chroma ? g.x >> d->log2_chroma_w : g.x;
        const int py = chroma ? g.y >> d->log2_chroma_h : g.y;
        // Bytes per pixel of this plane: the packed layouts have one plane.
        int step = p == 0 ? bytesPerPixel0 : d->comp[p].step;
        // One chroma column is a Cb and Cr pair, so column 52 lies 104 bytes into the row.
        if (dst->format() == PixelFormat::nv12 && p == 1) step = 2;
        if (dst->planeCount() == 1 && dst->format() == PixelFormat::uyvy422) step = 2;
        dstData[p] = dst->data(p) + dst->stride(p) * size_t(py) + size_t(px) * size_t(step);
        // The full stride of the destination stays in use, so each scaled row lands below the last
        // and the bytes beside it are left alone.
        dstStride[p] = int(dst->stride(p));
    }
    // swscale returns the number of rows it wrote, so zero counts as failure too.
    if (sws_scale(s, srcData, srcStride, 0, src->height(), dstData, dstStride) <= 0) return false;

    if (destination.format() == PixelFormat::v210) {
        // Packs every row at full width, bands included, which is how black reaches the v210
        // output.
        for (int row = 0; row < height; ++row) {
            v210::packRow(reinterpret_cast<const uint16_t*>(dst->data(0) + dst->stride(0) * size_t(row)),
                          reinterpret_cast<const uint16_t*>(dst->data(1) + dst->stride(1) * size_t(row)),
                          reinterpret_cast<const uint16_t*>(dst->data(2) + dst->stride(2) * size_t(row)), width,
                          destination.data() + destination.stride() * size_t(row));
        }
    }
    return true;
}

}  // namespace velmorant
