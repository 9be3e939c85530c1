/*
 * Turns each captured picture into the 8-bit 4:2:0 or 10-bit 4:2:2 planes of an encoder frame. The
 * constructor makes the choices once: whether chroma is halved per frame or per field, and whether
 * rows go through the v210 unpacker or a scaler context. It sets valid_ only when that set-up has
 * succeeded. convert then refuses pictures and frames that differ from those choices and runs
 * convertV210, or one sws_scale call per frame or field. The scaler and the row buffers are reused
 * from call to call without a lock, so one converter serves one thread at a time.
 */
#include "recording/EncoderInputConverter.h"

#include <algorithm>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "base/V210.h"

namespace velmorant {

namespace {

// The v210 answer of NONE never reaches sws_getContext, because the constructor returns from its
// own v210 branch before it asks for a scaler.
AVPixelFormat swsSourceFormat(CapturePixelFormat format) {
    switch (format) {
        case CapturePixelFormat::yuv422_8bit: return AV_PIX_FMT_UYVY422;
        case CapturePixelFormat::bgra8: return AV_PIX_FMT_BGRA;
        case CapturePixelFormat::argb8: return AV_PIX_FMT_ARGB;
        case CapturePixelFormat::yuv422_10bit: return AV_PIX_FMT_NONE;  // v210: base/V210 unpacker
    }
    return AV_PIX_FMT_NONE;
}

int swsColorspace(VideoColorspace colorspace) {
    switch (colorspace) {
        case VideoColorspace::rec601: return SWS_CS_ITU601;
        case VideoColorspace::rec709: return SWS_CS_ITU709;
        case VideoColorspace::rec2020: return SWS_CS_BT2020;
    }
    return SWS_CS_ITU709;
}

bool isHalfHeight(AVPixelFormat format) { return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_NV12; }

// 10-bit to 8-bit, rounded.
inline uint8_t to8(unsigned v) { return uint8_t(std::min(255u, (v + 2) >> 2)); }
// Mean of two 10-bit samples as 8-bit, rounded.
inline uint8_t mean8(unsigned a, unsigned b) { return uint8_t(std::min(255u, (a + b + 4) >> 3)); }

// The writers below narrow unpacked 10-bit rows to 8-bit destination rows; plain loops over
// restrict pointers so the compiler vectorises them, with an AVX2 variant picked at load time
// where the processor has it (baseline SSE2 lacks the narrowing packs).
#define VECTOR_CLONES __attribute__((target_clones("avx2", "default")))

// Rounds to nearest: 940 becomes (940 + 2) >> 2 = 235. The cap in to8 matters at the very top,
// where 1023 rounds up to 256 and the cast alone would wrap it to 0.
VECTOR_CLONES void writeLuma8(const uint16_t* __restrict y10, int width, uint8_t* __restrict y) {
    for (int i = 0; i < width; ++i) y[i] = to8(y10[i]);
}

// Averages and narrows in a single shift, so rounding happens once: 512 and 515 give (1027 + 4) >>
// 3 = 128. Passing the same row as both inputs is allowed, since neither is written, and simply
// narrows that row.
VECTOR_CLONES void writeChroma8(const uint16_t* __restrict a, const uint16_t* __restrict b, int chromaWidth,
                                uint8_t* __restrict out) {
    for (int i = 0; i < chromaWidth; ++i) out[i] = mean8(a[i], b[i]);
}

VECTOR_CLONES void writeChromaInterleaved8(const uint16_t* __restrict cbA, const uint16_t* __restrict cbB,
                                           const uint16_t* __restrict crA, const uint16_t* __restrict crB,
                                           int chromaWidth, uint8_t* __restrict uv) {
    for (int i = 0; i < chromaWidth; ++i) {
        uv[2 * i] = mean8(cbA[i], cbB[i]);
        uv[2 * i + 1] = mean8(crA[i], crB[i]);
    }
}

}  // namespace

bool EncoderInputConverter::supports(AVPixelFormat destination) {
    return destination == AV_PIX_FMT_YUV422P10LE || destination == AV_PIX_FMT_YUV420P ||
           destination == AV_PIX_FMT_NV12;
}

EncoderInputConverter::EncoderInputConverter(CapturePixelFormat source, int width, int height, AVPixelFormat destination,
                                   VideoColorspace colorspace, ScanMode scanMode)
    : source_(source), width_(width), height_(height), destination_(destination) {
    if (!supports(destination) || width <= 0 || height <= 0) return;
    // Halving chroma per field needs whole chroma rows in each field.
    fieldWise_ = isInterlaced(scanMode) && isHalfHeight(destination) && height % 4 == 0;
    if (source == CapturePixelFormat::yuv422_10bit) {
        if (isHalfHeight(destination)) {
            // Rounded up so that an odd width keeps its last chroma sample: 5 luma samples need 3
            // of each chroma. convertV210 uses the same rounding, and the two must agree or the
            // rows overrun.
            const size_t chromaWidth = size_t(width + 1) / 2;
            luma_.assign(size_t(width), 0);
            for (auto* row : {&cbA_, &crA_, &cbB_, &crB_}) row->assign(chromaWidth, 0);
        }
        valid_ = true;
        return;
    }
    // Field-wise conversion hands the scaler one field at a time, so its context is built for half
    // the rows, matching the height_ / 2 that convert passes.
    int scaledHeight = fieldWise_ ? height / 2 : height;
    // Same size in and out: only the layout changes, so the cheapest filter does.
    sws_.reset(sws_getContext(width, scaledHeight, swsSourceFormat(source), width, scaledHeight, destination,
                              SWS_POINT, nullptr, nullptr, nullptr));
    if (!sws_) return;
    if (source == CapturePixelFormat::bgra8 || source == CapturePixelFormat::argb8) {
        const int* matrix = sws_getCoefficients(swsColorspace(colorspace));
        // The 1 marks the RGB side as full range and the 0 marks the output as video range. The
        // last three values leave brightness, contrast and saturation neutral, the latter two
        // being 16.16 fixed point with 1 << 16 as 1.0.
        sws_setColorspaceDetails(sws_.get(), matrix, 1, matrix, 0, 0, 1 << 16, 1 << 16);
    }
    valid_ = true;
}

int EncoderInputConverter::convert(const PixelBuffer& picture, AVFrame& frame) {
    if (!valid_ || picture.format() != pixelBufferFormat(source_) || picture.width() != width_ ||
        picture.height() != height_ || frame.width != width_ || frame.height != height_ ||
        frame.format != destination_)
        return AVERROR(EINVAL);
    if (source_ == CapturePixelFormat::yuv422_10bit) {
        convertV210(picture, frame);
        return 0;
    }
    const uint8_t* src = picture.data(0);
    int srcStride = int(picture.stride(0));
    if (!fieldWise_) {
        int rc = sws_scale(sws_.get(), &src, &srcStride, 0, height_, frame.data, frame.linesize);
        // sws_scale returns the number of rows written on success, which is folded to 0 here to
        // keep the contract of convert.
        return rc < 0 ? rc : 0;
    }
    // Each field as a picture of its own: every other row, on both sides.
    for (int field = 0; field < 2; ++field) {
        // Field 0 starts at row 0 and field 1 at row 1. Doubling the stride then steps over the
        // other field's rows, so nothing is copied to separate them.
        const uint8_t* fieldSrc = src + size_t(srcStride) * size_t(field);
        int fieldSrcStride = srcStride * 2;
        uint8_t* dst[4] = {};
        int dstStride[4] = {};
        // The same offset and doubled stride apply to the chroma planes, which is what interleaves
        // the two fields' chroma rows in the frame. The loop stops at the first absent plane,
        // after two for NV12 and three for YUV420P.
        for (int p = 0; p < 4 && frame.data[p]; ++p) {
            dst[p] = frame.data[p] + size_t(frame.linesize[p]) * size_t(field);
            dstStride[p] = frame.linesize[p] * 2;
        }
        int rc = sws_scale(sws_.get(), &fieldSrc, &fieldSrcStride, 0, height_ / 2, dst, dstStride);
        if (rc < 0) return rc;
    }
    return 0;
}

void EncoderInputConverter::convertV210(const PixelBuffer& picture, AVFrame& frame) {
    const int chromaWidth = (width_ + 1) / 2;
    auto sourceRow = [&](int y) { return picture.data(0) + picture.stride(0) * size_t(y); };
    auto row8 = [&](int plane, int y) { return frame.data[plane] + size_t(frame.linesize[plane]) * size_t(y); };
    auto row16 = [&](int plane, int y) { return reinterpret_cast<uint16_t*>(row8(plane, y)); };

    // This path needs none of the row buffers, which the constructor leaves empty for a 4:2:2
    // destination.
    if (destination_ == AV_PIX_FMT_YUV422P10LE) {
        // Same sampling and depth: unpack straight into the frame's planes.
        for (int y = 0; y < height_; ++y) v210::unpackRow(sourceRow(y), width_, row16(0, y), row16(1, y), row16(2, y));
        return;
    }
    // 4:2:0: each chroma row from two source rows, each source row unpacked once.
    auto unpackLuma = [&](int y, uint16_t* cb, uint16_t* cr) {
        v210::unpackRow(sourceRow(y), width_, luma_.data(), cb, cr);
        writeLuma8(luma_.data(), width_, row8(0, y));
    };
    const int chromaRows = (height_ + 1) / 2;
    for (int cy = 0; cy < chromaRows; ++cy) {
        int a, b;
        if (fieldWise_) {
            // Pairs rows of the same field: chroma rows 0, 1, 2 and 3 take source rows 0+2, 1+3,
            // 4+6 and 5+7. The height being a multiple of 4 keeps b inside the picture, and each
            // source row is still visited exactly once, so all luma gets written.
            a = (cy / 2) * 4 + cy % 2;
            b = a + 2;
        } else {
            a = cy * 2;
            // With an odd height the last chroma row has only one source row. For height 5, chroma
            // row 2 gets a = 4 and b = 4, and the code below then averages that row with itself
            // instead of unpacking it twice.
            b = std::min(a + 1, height_ - 1);
        }
        unpackLuma(a, cbA_.data(), crA_.data());
        if (b != a) unpackLuma(b, cbB_.data(), crB_.data());
        const uint16_t* cbB = b != a ? cbB_.data() : cbA_.data();
        const uint16_t* crB = b != a ? crB_.data() : crA_.data();
        if (destination_ == AV_PIX_FMT_NV12) {
            writeChromaInterleaved8(cbA_.data(), cbB, crA_.data(), crB, chromaWidth, row8(1, cy));
        } else {
            writeChroma8(cbA_.data(), cbB, chromaWidth, row8(1, cy));
            writeChroma8(crA_.data(), crB, chromaWidth, row8(2, cy));
        }
    }
}

}  // namespace velmorant
