/*
 * Converts camera samples into UYVY pictures. convert() picks one of three paths by the sample's
 * layout, and each path checks the input's length before taking an output picture from the shared
 * pool. Failures leave through drop(), which counts them and returns null. The pool, decoder,
 * scaler and padded input buffer are kept between calls, so calls on one converter must not
 * overlap.
 */
#include "devices/uvc/UvcPictureConverter.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "devices/uvc/UVCFormatChoice.h"

namespace velmorant {

namespace {
static_assert(std::endian::native == std::endian::little, "pairs are swizzled as little-endian words");

int swsMatrix(VideoColorspace colorspace) {
    switch (colorspace) {
        case VideoColorspace::rec601: return SWS_CS_ITU601;
        case VideoColorspace::rec709: return SWS_CS_ITU709;
        case VideoColorspace::rec2020: return SWS_CS_BT2020;
    }
    return SWS_CS_ITU709;
}

// The matrix of a decoded JPEG: what it says, else JFIF's BT.601.
int jpegMatrix(const AVFrame* f) {
    switch (f->colorspace) {
        case AVCOL_SPC_BT709: return SWS_CS_ITU709;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
        default: return SWS_CS_ITU601;
    }
}

// The YUVJ formats carry full range in the pixel format itself. For the others, an unspecified
// range also counts as full.
bool jpegFullRange(const AVFrame* f) {
    switch (AVPixelFormat(f->format)) {
        case AV_PIX_FMT_YUVJ420P:
        case AV_PIX_FMT_YUVJ422P:
        case AV_PIX_FMT_YUVJ444P:
        case AV_PIX_FMT_YUVJ440P:
        case AV_PIX_FMT_YUVJ411P: return true;
        default: return f->color_range != AVCOL_RANGE_MPEG;  // JPEG is full range unless it says not
    }
}
}  // namespace

UvcPictureConverter::UvcPictureConverter() : packet_(ffmpeg::makePacket()), frame_(ffmpeg::makeFrame()) {}

UvcPictureConverter::~UvcPictureConverter() = default;

void UvcPictureConverter::swizzleYuyvRow(const uint8_t* src, uint8_t* dst, int width) {
    // An odd width rounds down: width 5 gives two whole pairs here and a third group below, so
    // both rows must hold 12 bytes.
    const int pairs = width / 2;
    for (int i = 0; i < pairs; ++i) {
        uint32_t w;
        // memcpy because a row need not start on a four-byte boundary.
        std::memcpy(&w, src + 4 * size_t(i), 4);
        // Swaps the bytes inside each 16-bit half. Bytes 10 80 20 90 (hex) load as 0x90208010,
        // become 0x20901080 and are stored as 80 10 90 20.
        w = ((w << 8) & 0xff00ff00u) | ((w >> 8) & 0x00ff00ffu);
        std::memcpy(dst + 4 * size_t(i), &w, 4);
    }
    if (width & 1) {  // the last pixel's pair repeats its luma
        const uint8_t* s = src + 4 * size_t(pairs);
        uint8_t* d = dst + 4 * size_t(pairs);
        d[0] = s[1];
        d[1] = s[0];
        d[2] = s[3];
        d[3] = s[0];
    }
}

PixelBufferRef UvcPictureConverter::drop() {
    ++dropped_;
    return nullptr;
}

PixelBufferRef UvcPictureConverter::acquire(int width, int height) {
    // A pool serves one picture size, so a camera that changes size gets a new one. Null from here
    // is counted as a drop by the caller.
    if (!pool_ || pool_->width() != width || pool_->height() != height)
        pool_ = PixelBufferPool::create(PixelFormat::uyvy422, width, height, poolSize);
    return pool_ ? pool_->acquire(allocationThreshold) : nullptr;
}

PixelBufferRef UvcPictureConverter::convert(const UvcSample& sample) {
    // The size checks further on rely on this: a height of 0 would turn height - 1 into a huge
    // size_t.
    if (!sample.data || sample.width <= 0 || sample.height <= 0) return drop();
    if (UvcFourcc::isMotionJPEG(sample.fourcc)) return convertJPEG(sample);
    if (sample.fourcc == UvcFourcc::uyvy || sample.fourcc == UvcFourcc::yuyv) return convertPacked(sample);
    return convertPlanar(sample);
}

PixelBufferRef UvcPictureConverter::convertPacked(const UvcSample& sample) {
    // Two bytes per pixel, with an odd width rounded up to a whole pair: 5 pixels take 12 bytes.
    const size_t rowBytes = 2 * size_t(sample.width + (sample.width & 1));
    const size_t stride = std::max(sample.bytesPerLine, rowBytes);
    // The last row may lack its stride padding. At 640x480 with a stride of 1344, 479 * 1344 +
    // 1280 = 645056 bytes are enough.
    if (sample.size < stride * size_t(sample.height - 1) + rowBytes) return drop();
    auto out = acquire(sample.width, sample.height);
    if (!out) return drop();
    for (int y = 0; y < sample.height; ++y) {
        const uint8_t* src = sample.data + stride * size_t(y);
        uint8_t* dst = out->data() + out->stride() * size_t(y);
        if (sample.fourcc == UvcFourcc::uyvy)
            std::memcpy(dst, src, rowBytes);
        else
            swizzleYuyvRow(src, dst, sample.width);
    }
    return out;
}

PixelBufferRef UvcPictureConverter::convertJPEG(const UvcSample& sample) {
    if (!decoder_) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        if (!codec) return drop();
        ffmpeg::quietLogging();
        ffmpeg::CodecContext c(avcodec_alloc_context3(codec));
        if (!c) return drop();
        c->err_recognition |= AV_EF_EXPLODE;  // a damaged picture fails instead of being patched up
        if (avcodec_open2(c.get(), codec, nullptr) < 0) return drop();
        // Stored only once the decoder has opened, so after a failure the next picture tries
        // again.
        decoder_ = std::move(c);
    }
    // libavcodec may read past the end of its input by up to the padding size; the camera's
    // buffer has no such margin, so the bytes are copied into one that has.
    if (sample.size > size_t(INT32_MAX) - AV_INPUT_BUFFER_PADDING_SIZE) return drop();
    padded_.resize(sample.size + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(padded_.data(), sample.data, sample.size);
    // The buffer is reused, so the padding could otherwise hold bytes of an earlier, longer
    // picture.
    std::memset(padded_.data() + sample.size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    packet_->data = padded_.data();
    // The size check above keeps this cast from overflowing.
    packet_->size = int(sample.size);
    int rc = avcodec_send_packet(decoder_.get(), packet_.get());
    // The packet only borrows padded_, which may move at the next resize, so the pointer is not
    // left behind.
    packet_->data = nullptr;
    packet_->size = 0;
    if (rc < 0) {
        // Resets the decoder so that the next picture does not inherit the state of the failed
        // one.
        avcodec_flush_buffers(decoder_.get());
        return drop();
    }
    rc = avcodec_receive_frame(decoder_.get(), frame_.get());
    // A frame can be delivered and still be marked as damaged, so the return code alone does not
    // decide.
    if (rc < 0 || (frame_->flags & AV_FRAME_FLAG_CORRUPT) || frame_->decode_error_flags) {
        av_frame_unref(frame_.get());
        avcodec_flush_buffers(decoder_.get());
        return drop();
    }
    const AVFrame* f = frame_.get();
    PixelBufferRef out;
    // The size comes from the decoded picture, not from the sample. Outside 1 to 16384 on either
    // side, out stays null and the picture is dropped without a pool being made for it.
    if (f->width > 0 && f->height > 0 && f->width <= 16384 && f->height <= 16384) out = acquire(f->width, f->height);
    if (out) {
        uint8_t* dst[4] = {out->data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {int(out->stride()), 0, 0, 0};
        // The source matrix comes from the JPEG and the output matrix from the height, so the
        // matrix may change here along with the range.
        if (!sws_.convert(f->data, f->linesize, f->width, f->height, AVPixelFormat(f->format), jpegMatrix(f),
                          jpegFullRange(f), dst, dstStride, f->width, f->height, AV_PIX_FMT_UYVY422,
                          swsMatrix(UVCFormatChoice::colorspaceForHeight(f->height))))
            out = nullptr;
    }
    // Only now, since f and its planes belong to frame_ and are read by the conversion.
    av_frame_unref(frame_.get());
    return out ? out : drop();
}

PixelBufferRef UvcPictureConverter::convertPlanar(const UvcSample& sample) {
    const int w = sample.width, h = sample.height;
    const size_t stride = std::max(sample.bytesPerLine, size_t(w));
    const size_t lumaBytes = stride * size_t(h);
    // Rounds up so that an odd last row still has chroma: height 5 has 3 chroma rows.
    const size_t chromaRows = size_t(h + 1) / 2;
    const uint8_t* src[4] = {sample.data, nullptr, nullptr, nullptr};
    int srcStride[4] = {int(stride), 0, 0, 0};
    AVPixelFormat format;
    if (sample.fourcc == UvcFourcc::nv12) {
        // The interleaved chroma plane has the luma stride and half the rows: 640x480 without
        // padding needs 307200 + 153600 = 460800 bytes.
        if (sample.size < lumaBytes + stride * chromaRows) return drop();
        format = AV_PIX_FMT_NV12;
        src[1] = sample.data + lumaBytes;
        srcStride[1] = int(stride);
    } else if (sample.fourcc == UvcFourcc::yuv420) {
        // Two separate chroma planes follow the luma, each with half its stride. At 640x480
        // without padding, U starts at byte 307200 and V at 384000.
        const size_t chromaStride = (stride + 1) / 2;
        if (sample.size < lumaBytes + 2 * chromaStride * chromaRows) return drop();
        format = AV_PIX_FMT_YUV420P;
        src[1] = sample.data + lumaBytes;
        src[2] = src[1] + chromaStride * chromaRows;
        srcStride[1] = srcStride[2] = int(chromaStride);
    } else {
        return drop();
    }
    auto out = acquire(w, h);
    if (!out) return drop();
    const int matrix = swsMatrix(UVCFormatChoice::colorspaceForHeight(h));
    uint8_t* dst[4] = {out->data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {int(out->stride()), 0, 0, 0};
    // The planes are taken as video range, and the matrix is the same on both sides, so only the
    // layout and the chroma sampling change.
    if (!sws_.convert(src, srcStride, w, h, format, matrix, false, dst, dstStride, w, h, AV_PIX_FMT_UYVY422, matrix))
        return drop();
    return out;
}

}  // namespace velmorant
