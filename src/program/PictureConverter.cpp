#include "program/PictureConverter.h"

#include <cstring>

#include "base/V210.h"
#include "program/PictureKernels.h"

namespace velmorant {

namespace {

kernels::Rows rowsOf(const PixelBuffer& buffer, int begin) {
    return {buffer.data() + buffer.stride() * size_t(begin), buffer.stride()};
}
kernels::MutableRows rowsOf(PixelBuffer& buffer, int begin) {
    return {buffer.data() + buffer.stride() * size_t(begin), buffer.stride()};
}

void copyRows(const PixelBuffer& source, PixelBuffer& destination, int begin, int end) {
    const size_t bytes = PixelBuffer::minimumRowBytes(source.format(), source.width(), 0);
    for (int y = begin; y < end; ++y)
        std::memcpy(destination.data() + destination.stride() * size_t(y), source.data() + source.stride() * size_t(y),
                    bytes);
}

// A R G B → B G R A: each pixel's four bytes reversed.
void argbRows(const PixelBuffer& source, PixelBuffer& destination, int begin, int end) {
    const int width = source.width();
    for (int y = begin; y < end; ++y) {
        const uint8_t* __restrict in = source.data() + source.stride() * size_t(y);
        uint8_t* __restrict out = destination.data() + destination.stride() * size_t(y);
        for (int x = 0; x < width; ++x) {
            uint32_t v;
            std::memcpy(&v, in + 4 * x, 4);
            v = __builtin_bswap32(v);
            std::memcpy(out + 4 * x, &v, 4);
        }
    }
}

// The rows [begin, end) of a conversion that `PictureConverter::converts` allows.
void convertRows(const PixelBuffer& source, VideoColorspace colorspace, PixelBuffer& destination, int begin, int end) {
    const auto from = source.format(), to = destination.format();
    const int width = source.width(), rows = end - begin;
    const auto in = rowsOf(source, begin);
    const auto out = rowsOf(destination, begin);
    if (from == to) copyRows(source, destination, begin, end);
    else if (from == PixelFormat::argb) argbRows(source, destination, begin, end);
    else if (from == PixelFormat::uyvy422 && to == PixelFormat::bgra) kernels::uyvyToBgra(in, out, width, rows, colorspace);
    else if (from == PixelFormat::v210 && to == PixelFormat::bgra) kernels::v210ToBgra(in, out, width, rows, colorspace);
    else if (from == PixelFormat::bgra) kernels::bgraToUyvy(in, out, width, rows, colorspace);
    else if (from == PixelFormat::v210) kernels::v210ToUyvy(in, out, width, rows);
    else kernels::uyvyToV210(in, out, width, rows);
}

}  // namespace

PictureConverter::PictureConverter(RowWorkers& workers) : workers_(workers) {}

std::optional<CapturePixelFormat> PictureConverter::layoutOf(const PixelBuffer& buffer) {
    // The buffer's own layout decides; a buffer of any other layout is never read as one of
    // these, whatever its format record claims.
    return capturePixelFormatFromCV(uint32_t(buffer.format()));
}

int PictureConverter::sourceUnits(CapturePixelFormat format, int width) {
    switch (format) {
        case CapturePixelFormat::yuv422_8bit: return (width + 1) / 2;
        case CapturePixelFormat::yuv422_10bit: return v210::groupCount(width);
        case CapturePixelFormat::bgra8:
        case CapturePixelFormat::argb8: return width;
    }
    return width;
}

bool PictureConverter::converts(PixelFormat from, PixelFormat to) {
    const bool captureLayout = from == PixelFormat::uyvy422 || from == PixelFormat::v210 || from == PixelFormat::bgra ||
                               from == PixelFormat::argb;
    switch (to) {
        case PixelFormat::bgra: return captureLayout;
        case PixelFormat::uyvy422: return from == PixelFormat::uyvy422 || from == PixelFormat::bgra || from == PixelFormat::v210;
        case PixelFormat::v210: return from == PixelFormat::v210 || from == PixelFormat::uyvy422;
        default: return false;
    }
}

int PictureConverter::slicesFor(int width, int height) const { return kernels::bandsFor(width, height, workers_); }

bool PictureConverter::convert(const PixelBuffer& source, VideoColorspace colorspace, PixelBuffer& destination) {
    if (!converts(source.format(), destination.format()) || destination.width() != source.width() ||
        destination.height() != source.height())
        return false;
    workers_.run(source.height(), slicesFor(source.width(), source.height()),
                 [&](int, int begin, int end) { convertRows(source, colorspace, destination, begin, end); });
    return true;
}

}  // namespace velmorant
