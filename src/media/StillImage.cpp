/*
 * Turns picture files into small upright BGRA buffers, reads just their size and orientation, and
 * packs BGRA buffers as JPEG. The file extension picks the path: libjpeg, libheif, or FFmpeg for
 * everything else. A decode checks the size limits, decompresses, shrinks through fitSize and
 * scaleToBGRA where still needed, and ends in orient, except for HEIF, which libheif has already
 * turned. libjpeg reports errors by longjmp, so the JPEG code keeps its resources in structs with
 * destructors and sets a fresh jump point in each function that runs the library. Failures come
 * back as null or an absent value.
 */
#include "media/StillImage.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include <jpeglib.h>
#include <libheif/heif.h>

#include "base/FFmpeg.h"
#include "capture/AVSync.h"
#include "media/ExifOrientation.h"

namespace velmorant::StillImage {

namespace fs = std::filesystem;

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which the
// bytes of a non-ASCII name can have as plain char. "A.JPG" gives ".jpg"; a name without an
// extension gives an empty string.
std::string lowerExtension(const fs::path& file) {
    std::string e = file.extension().string();
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return e;
}

// The name alone decides: a PNG saved as .jpg goes to libjpeg and is refused there, with no second
// try through FFmpeg.
bool isJpeg(const fs::path& file) {
    const auto e = lowerExtension(file);
    return e == ".jpg" || e == ".jpeg";
}

bool isHeif(const fs::path& file) {
    const auto e = lowerExtension(file);
    return e == ".heic" || e == ".heif";
}

bool isTiff(const fs::path& file) {
    const auto e = lowerExtension(file);
    return e == ".tif" || e == ".tiff";
}

// ---- JPEG (libjpeg-turbo) ----

struct JpegError {
    // Must stay the first member: libjpeg hands back only a pointer to this part, and the
    // callbacks cast it to the whole JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    int warnings = 0;
};

// libjpeg's default handler ends the process; this one returns to the latest setjmp instead. The
// jump runs no destructors, so functions that set a jump point must not hold owning locals created
// after it.
[[noreturn]] void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// Negative levels are warnings; the others are trace messages and are dropped. Nothing is printed.
void jpegMessage(j_common_ptr info, int level) {
    // A warning means damaged data (a file cut short, a corrupt segment): counted, then refused.
    if (level < 0) reinterpret_cast<JpegError*>(info->err)->warnings++;
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Everything that a setjmp frame must not own: kept outside the function that jumps.
struct JpegReader {
    jpeg_decompress_struct info{};
    JpegError error{};
    File file;
    bool created = false;
    // Runs before the members are destroyed, so the decompressor goes first and the FILE it reads
    // from is closed after it. `created` guards against destroying a struct that was never set up.
    ~JpegReader() {
        if (created) jpeg_destroy_decompress(&info);
    }
};

// Header of a JPEG with its Exif orientation; false when unreadable. The orientation of an
// Exif segment whose directory points past its end makes the file unreadable.
bool jpegHeader(JpegReader& r, const fs::path& file, Info& out) {
    // Kept in the reader, not in a local, because jpegDecompress goes on reading from the same
    // open file after this function returns.
    r.file.reset(std::fopen(file.c_str(), "rb"));
    if (!r.file) return false;
    r.info.err = jpeg_std_error(&r.error.manager);
    r.error.manager.error_exit = jpegFail;
    r.error.manager.emit_message = jpegMessage;
    // The handlers and the jump point come before jpeg_create_decompress, since that call can
    // already report an error.
    if (setjmp(r.error.jump)) return false;
    jpeg_create_decompress(&r.info);
    r.created = true;
    jpeg_stdio_src(&r.info, r.file.get());
    // Has to precede jpeg_read_header, which otherwise skips APP1 segments and leaves marker_list
    // empty. 0xFFFF covers the longest segment a JPEG can hold.
    jpeg_save_markers(&r.info, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&r.info, TRUE) != JPEG_HEADER_OK) return false;
    out.width = r.info.image_width;
    out.height = r.info.image_height;
    out.orientation = 1;
    for (auto* m = r.info.marker_list; m; m = m->next) {
        // APP1 also carries other data such as XMP, so the six-byte prefix is checked, after the
        // length, so that the compare stays inside the segment. The first Exif segment found
        // decides.
        if (m->marker != JPEG_APP0 + 1 || m->data_length < 6 || std::memcmp(m->data, "Exif\0\0", 6) != 0) continue;
        auto orientation = exifOrientation(std::span<const uint8_t>(m->data + 6, m->data_length - 6));
        if (!orientation) return false;
        out.orientation = *orientation;
        break;
    }
    return out.width > 0 && out.height > 0;
}

// Decompresses at 1/`denominator` of the stored size into `out`; false on any error or warning.
bool jpegDecompress(JpegReader& r, unsigned denominator, PixelBufferRef& out) {
    // Set again here: the jump point from jpegHeader died when that function returned, and jumping
    // to it would be undefined.
    if (setjmp(r.error.jump)) return false;
    r.info.scale_num = 1;
    r.info.scale_denom = denominator;
    // A libjpeg-turbo extension that writes four bytes per pixel in the buffer's own order, so
    // rows need no conversion. A stored colour space the library cannot convert ends in the error
    // jump.
    r.info.out_color_space = JCS_EXT_BGRA;
    // Thumbnails: the fast integer transform and plain chroma upsampling are good enough.
    r.info.dct_method = JDCT_IFAST;
    r.info.do_fancy_upsampling = FALSE;
    // Computes output_width and output_height from the scale, so the buffer can only be sized
    // after this call.
    jpeg_start_decompress(&r.info);
    // `out` belongs to the caller, so a later jump out of this function does not leak the buffer.
    out = PixelBuffer::create(PixelFormat::bgra, int(r.info.output_width), int(r.info.output_height));
    if (!out) return false;
    while (r.info.output_scanline < r.info.output_height) {
        JSAMPROW row = out->data(0) + out->stride(0) * r.info.output_scanline;
        // Each call advances output_scanline, which moves the loop on and picks the next row.
        if (jpeg_read_scanlines(&r.info, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(&r.info);
    // The counter also holds warnings from the header. A file cut short still fills the buffer,
    // but libjpeg warns about it, so the result is refused here.
    return r.error.warnings == 0;
}

PixelBufferRef decodeJpeg(const fs::path& file, int maxPixelSize, int& orientation) {
    JpegReader r;
    Info info;
    if (!jpegHeader(r, file, info)) return nullptr;
    orientation = info.orientation;
    // The smallest DCT scale (1/1 … 1/8) whose picture still covers the requested size.
    const int64_t longer = std::max(info.width, info.height);
    // For a longer side of 4000 and a request of 300, the halves 2000, 1000 and 500 all still
    // cover 300, so the denominator ends at 8 and the picture decodes at 500; decode() shrinks the
    // rest. It never goes below the request, as that would mean enlarging.
    unsigned denominator = 1;
    while (denominator < 8 && longer / (denominator * 2) >= maxPixelSize) denominator *= 2;
    // Rounds up as libjpeg does: 1001 at 1/8 gives 126.
    const int64_t scaledLonger = (longer + denominator - 1) / denominator;
    // A side of 20000 with a request of 256 decodes at 1/8, 2500 pixels, and passes. With a
    // request of 5000 the scale stops at 1/4, and 5000 is over maxScaledSide, so it is refused.
    if (longer > maxDecodedSide && scaledLonger > maxScaledSide) return nullptr;
    PixelBufferRef picture;
    if (!jpegDecompress(r, denominator, picture)) return nullptr;
    return picture;
}

// ---- HEIC / HEIF (libheif) ----

struct HeifContext {
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    // The handle is released before the context it came from.
    ~HeifContext() {
        if (handle) heif_image_handle_release(handle);
        heif_context_free(context);
    }
    // True only when `handle` is set, so callers can use it without another check.
    bool open(const fs::path& file) {
        if (!context || heif_context_read_from_file(context, file.c_str(), nullptr).code != heif_error_Ok) return false;
        return heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok;
    }
};

struct HeifImageDeleter {
    void operator()(heif_image* image) const { heif_image_release(image); }
};

PixelBufferRef decodeHeif(const fs::path& file, int maxPixelSize) {
    HeifContext heif;
    if (!heif.open(file)) return nullptr;
    const int64_t w = heif_image_handle_get_width(heif.handle), h = heif_image_handle_get_height(heif.handle);
    // Checked from the header values, before any pixels are decoded. A side of exactly 16384 still
    // passes.
    if (w <= 0 || h <= 0 || std::max(w, h) > maxDecodedSide) return nullptr;
    heif_image* raw = nullptr;
    // The image's own rotation and mirroring are applied by the decoder.
    if (heif_decode_image(heif.handle, &raw, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
        heif_error_Ok)
        return nullptr;
    // Owned only from here, after the decode succeeded. `pixels` below points into this image,
    // which lives until the scaled copy has been made.
    std::unique_ptr<heif_image, HeifImageDeleter> image(raw);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(raw, heif_channel_interleaved, &stride);
    // The scaler gets the size of the decoded plane rather than of the handle, so it matches the
    // memory behind `pixels`. Rows are stepped by `stride`, which may be wider than four bytes per
    // pixel.
    const int dw = heif_image_get_width(raw, heif_channel_interleaved);
    const int dh = heif_image_get_height(raw, heif_channel_interleaved);
    if (!pixels || dw <= 0 || dh <= 0) return nullptr;
    auto [ow, oh] = fitSize(dw, dh, maxPixelSize);
    const uint8_t* data[4] = {pixels, nullptr, nullptr, nullptr};
    const int linesize[4] = {stride, 0, 0, 0};
    return scaleToBGRA(data, linesize, AV_PIX_FMT_RGBA, dw, dh, ow, oh);
}

// ---- PNG, TIFF, GIF, BMP, WebP (FFmpeg) ----

// The first picture of an image file, decoded; null when none.
ffmpeg::Frame decodeWithFFmpeg(const fs::path& file, Info* header) {
    auto ctx = ffmpeg::openInput(file.string(), nullptr, AVSync::timeout());
    if (!ctx) return nullptr;
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(ctx.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec) return nullptr;
    const AVCodecParameters* par = ctx->streams[index]->codecpar;
    if (std::max<int64_t>(par->width, par->height) > maxDecodedSide) return nullptr;
    // With `header` given, the function fills it and returns null even on success, before a
    // decoder is opened. The caller tells success from failure by the size.
    if (header) {
        header->width = par->width;
        header->height = par->height;
        return nullptr;
    }
    ffmpeg::CodecContext dec(avcodec_alloc_context3(codec));
    if (!dec || avcodec_parameters_to_context(dec.get(), par) < 0) return nullptr;
    // Limits the area before the decoder allocates. A 32768 × 8192 picture has the same area as
    // 16384 × 16384 and gets through, which is why the sides are checked again on the frame.
    dec->max_pixels = maxDecodedSide * maxDecodedSide;
    // Makes the decoder fail on damaged data and check embedded checksums, instead of hiding
    // errors in a partly broken picture.
    dec->err_recognition = AV_EF_EXPLODE | AV_EF_CRCCHECK;
    if (avcodec_open2(dec.get(), codec, nullptr) < 0) return nullptr;
    auto pkt = ffmpeg::makePacket();
    auto frame = ffmpeg::makeFrame();
    while (av_read_frame(ctx.get(), pkt.get()) >= 0) {
        const bool ours = pkt->stream_index == index;
        const int sent = ours ? avcodec_send_packet(dec.get(), pkt.get()) : 0;
        // Dropped on every turn, also for packets of other streams, so the one packet can be
        // reused; the decoder holds its own reference to what it was sent.
        av_packet_unref(pkt.get());
        if (sent < 0) return nullptr;
        // A failed receive here mostly means that the decoder wants more input, so reading goes
        // on.
        if (ours && avcodec_receive_frame(dec.get(), frame.get()) >= 0) break;
    }
    // A new frame has width 0, so this means that no picture came out yet. The null packet tells
    // the decoder that the input has ended and makes it hand over a picture it was holding back.
    if (frame->width <= 0) {
        avcodec_send_packet(dec.get(), nullptr);
        if (avcodec_receive_frame(dec.get(), frame.get()) < 0) return nullptr;
    }
    if (frame->decode_error_flags || (frame->flags & AV_FRAME_FLAG_CORRUPT)) return nullptr;
    if (std::max(frame->width, frame->height) > maxDecodedSide) return nullptr;
    return frame;
}

// The orientation tag of a TIFF file's first directory (1 when the file is too large to read).
std::optional<int> tiffOrientation(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    // The limit is 64 MiB, as the whole file is read into memory. An unknown size also counts as
    // orientation 1, while a failed read below makes the callers refuse the file.
    if (ec || size > (64u << 20)) return 1;
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes(size);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) return std::nullopt;
    // A TIFF file has the same layout as an Exif segment after its six-byte prefix, so one parser
    // serves both.
    return exifOrientation(bytes);
}

}  // namespace

// 4000 × 3000 within 320 has scale 0.08 and gives 320 × 240. A strip of 5000 × 2 within 100 would
// round to a height of 0 and is raised to 1, since no buffer or scaler works with an empty side.
std::pair<int, int> fitSize(int64_t width, int64_t height, int maxSide) {
    maxSide = std::max(maxSide, 1);
    const int64_t longer = std::max<int64_t>({width, height, 1});
    const double scale = std::min(1.0, double(maxSide) / double(longer));
    return {int(std::max<int64_t>(1, std::llround(double(width) * scale))),
            int(std::max<int64_t>(1, std::llround(double(height) * scale)))};
}

// Also the step that turns other pixel formats into BGRA, so it is needed even when the size stays
// the same. Packed formats use only the first plane slot.
PixelBufferRef scaleToBGRA(const uint8_t* const data[4], const int linesize[4], AVPixelFormat format, int width,
                           int height, int outWidth, int outHeight) {
    auto out = PixelBuffer::create(PixelFormat::bgra, outWidth, outHeight);
    if (!out) return nullptr;
    ffmpeg::Sws sws(sws_getContext(width, height, format, outWidth, outHeight, AV_PIX_FMT_BGRA,
                                   SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
    if (!sws) return nullptr;
    uint8_t* dst[4] = {out->data(0), nullptr, nullptr, nullptr};
    int dstStride[4] = {int(out->stride(0)), 0, 0, 0};
    // sws_scale returns the number of rows written; fewer than asked for means an incomplete
    // picture, which is dropped.
    if (sws_scale(sws.get(), data, linesize, 0, height, dst, dstStride) != outHeight) return nullptr;
    return out;
}

// Expects four bytes per pixel. Orientation 1, values outside 1…8 and null come back as they are,
// without a copy.
PixelBufferRef orient(PixelBufferRef in, int orientation) {
    if (!in || orientation <= 1 || orientation > 8) return in;
    const int W = in->width(), H = in->height();
    // Orientations 5 to 8 exchange the axes, so width and height change places.
    const bool swap = orientation >= 5;
    auto out = PixelBuffer::create(PixelFormat::bgra, swap ? H : W, swap ? W : H);
    if (!out) return nullptr;
    const int ow = out->width(), oh = out->height();
    for (int y = 0; y < oh; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out->data(0) + out->stride(0) * size_t(y));
        for (int x = 0; x < ow; ++x) {
            // Walks the output and looks up the source pixel for each place, so no output pixel is
            // left unset. For orientation 6 and a 4 × 3 source, the output is 3 × 4 and its top
            // left pixel (0, 0) comes from (0, 2), the bottom left: a quarter turn clockwise.
            int sx = x, sy = y;
            switch (orientation) {
                case 2: sx = W - 1 - x; break;
                case 3: sx = W - 1 - x, sy = H - 1 - y; break;
                case 4: sy = H - 1 - y; break;
                case 5: sx = y, sy = x; break;
                case 6: sx = y, sy = H - 1 - x; break;
                case 7: sx = W - 1 - y, sy = H - 1 - x; break;
                case 8: sx = W - 1 - y, sy = x; break;
            }
            std::memcpy(&row[x], in->data(0) + in->stride(0) * size_t(sy) + size_t(sx) * 4, 4);
        }
    }
    return out;
}

std::optional<Info> readInfo(const fs::path& file) {
    Info info;
    if (isJpeg(file)) {
        JpegReader r;
        if (!jpegHeader(r, file, info)) return std::nullopt;
        return info;
    }
    if (isHeif(file)) {
        HeifContext heif;
        if (!heif.open(file)) return std::nullopt;
        info.width = heif_image_handle_get_width(heif.handle);
        info.height = heif_image_handle_get_height(heif.handle);
        // The orientation stays 1, because libheif applies the rotation itself and a second turn
        // would be wrong.
        return info;
    }
    // The null result is expected here; a size left at 0 is the sign of failure.
    decodeWithFFmpeg(file, &info);
    if (info.width <= 0 || info.height <= 0) return std::nullopt;
    if (isTiff(file)) {
        auto orientation = tiffOrientation(file);
        if (!orientation) return std::nullopt;
        info.orientation = *orientation;
    }
    return info;
}

PixelBufferRef decode(const fs::path& file, int maxPixelSize) {
    maxPixelSize = std::max(maxPixelSize, 1);
    std::error_code ec;
    // The error_code form makes a missing or unreachable file a plain false instead of an
    // exception.
    if (!fs::is_regular_file(file, ec)) return nullptr;
    if (isHeif(file)) return decodeHeif(file, maxPixelSize);
    int orientation = 1;
    PixelBufferRef picture;
    if (isJpeg(file)) {
        picture = decodeJpeg(file, maxPixelSize, orientation);
        if (!picture) return nullptr;
        // The DCT scale only halves, so a JPEG can still be up to the full size here; this brings
        // it to the exact limit.
        if (std::max(picture->width(), picture->height()) > maxPixelSize) {
            auto [w, h] = fitSize(picture->width(), picture->height(), maxPixelSize);
            const uint8_t* data[4] = {picture->data(0), nullptr, nullptr, nullptr};
            const int linesize[4] = {int(picture->stride(0)), 0, 0, 0};
            picture = scaleToBGRA(data, linesize, AV_PIX_FMT_BGRA, picture->width(), picture->height(), w, h);
        }
    } else {
        auto frame = decodeWithFFmpeg(file, nullptr);
        if (!frame) return nullptr;
        if (isTiff(file)) {
            auto tagged = tiffOrientation(file);
            if (!tagged) return nullptr;
            orientation = *tagged;
        }
        auto [w, h] = fitSize(frame->width, frame->height, maxPixelSize);
        picture = scaleToBGRA(frame->data, frame->linesize, AVPixelFormat(frame->format), frame->width, frame->height,
                              w, h);
    }
    // Turning comes last, on the smallest picture, and keeps the limit, since exchanging the sides
    // does not change the longer one. A failed scale passes through as null.
    return orient(std::move(picture), orientation);
}

std::optional<std::vector<uint8_t>> encodeJpeg(const PixelBuffer& bgra, int quality) {
    if (bgra.format() != PixelFormat::bgra) return std::nullopt;
    struct Writer {
        jpeg_compress_struct info{};
        JpegError error{};
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        bool created = false;
        ~Writer() {
            if (created) jpeg_destroy_compress(&info);
            // jpeg_mem_dest allocates the output with malloc and leaves it to the caller, on
            // failure as well as on success.
            std::free(buffer);
        }
    } w;
    w.info.err = jpeg_std_error(&w.error.manager);
    w.error.manager.error_exit = jpegFail;
    w.error.manager.emit_message = jpegMessage;
    if (setjmp(w.error.jump)) return std::nullopt;
    jpeg_create_compress(&w.info);
    w.created = true;
    jpeg_mem_dest(&w.info, &w.buffer, &w.size);
    w.info.image_width = JDIMENSION(bgra.width());
    w.info.image_height = JDIMENSION(bgra.height());
    w.info.input_components = 4;
    w.info.in_color_space = JCS_EXT_BGRA;
    // Needs in_color_space set beforehand, as it derives the JPEG's own colour space from it. The
    // fourth byte of each pixel is not stored.
    jpeg_set_defaults(&w.info);
    jpeg_set_quality(&w.info, quality, TRUE);
    jpeg_start_compress(&w.info, TRUE);
    while (w.info.next_scanline < w.info.image_height) {
        // libjpeg's row type is not const, but the compressor only reads the rows.
        JSAMPROW row = const_cast<uint8_t*>(bgra.data(0)) + bgra.stride(0) * w.info.next_scanline;
        jpeg_write_scanlines(&w.info, &row, 1);
    }
    jpeg_finish_compress(&w.info);
    // `buffer` and `size` are final only after jpeg_finish_compress. The bytes are copied out
    // before the destructor frees them.
    return std::vector<uint8_t>(w.buffer, w.buffer + w.size);
}

}  // namespace velmorant::StillImage
