#include "program/PictureConverter.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

void copyRows(const PixelBuffer& source, PixelBuffer& destination, int from, int to, int rows) {
    const size_t bytes = PixelBuffer::minimumRowBytes(source.format(), source.width(), 0);
    for (int y = 0; y < rows; ++y)
        std::memcpy(destination.data() + destination.stride() * size_t(to + y),
                    source.data() + source.stride() * size_t(from + y), bytes);
}

// A R G B → B G R A: each pixel's four bytes reversed.
void argbRows(const PixelBuffer& source, PixelBuffer& destination, int from, int to, int rows) {
    const int width = source.width();
    for (int y = 0; y < rows; ++y) {
        const uint8_t* __restrict in = source.data() + source.stride() * size_t(from + y);
        uint8_t* __restrict out = destination.data() + destination.stride() * size_t(to + y);
        for (int x = 0; x < width; ++x) {
            uint32_t v;
            std::memcpy(&v, in + 4 * x, 4);
            v = __builtin_bswap32(v);
            std::memcpy(out + 4 * x, &v, 4);
        }
    }
}

// `rows` rows of a conversion that `PictureConverter::converts` allows, from source row `from`
// into destination row `to`.
void convertRows(const PixelBuffer& source, VideoColorspace colorspace, PixelBuffer& destination, int from, int to,
                 int rows) {
    const auto inFormat = source.format(), outFormat = destination.format();
    const int width = source.width();
    const auto in = rowsOf(source, from);
    const auto out = rowsOf(destination, to);
    if (inFormat == outFormat) copyRows(source, destination, from, to, rows);
    else if (inFormat == PixelFormat::argb) argbRows(source, destination, from, to, rows);
    else if (inFormat == PixelFormat::uyvy422 && outFormat == PixelFormat::bgra) kernels::uyvyToBgra(in, out, width, rows, colorspace);
    else if (inFormat == PixelFormat::v210 && outFormat == PixelFormat::bgra) kernels::v210ToBgra(in, out, width, rows, colorspace);
    else if (inFormat == PixelFormat::bgra) kernels::bgraToUyvy(in, out, width, rows, colorspace);
    else if (inFormat == PixelFormat::v210) kernels::v210ToUyvy(in, out, width, rows);
    else kernels::uyvyToV210(in, out, width, rows);
}

// Picked pixels of one row into BGRA. A 4:2:2 pixel takes the chroma of its own pair, so each
// picked pixel is written as a pair of two copies of itself into a short row of the source's
// layout, which the row kernel converts; every other pixel of the result is the one picked. Its
// value is then exactly what converting the whole row gives that pixel.
class ShownPixels {
public:
    ShownPixels(PixelFormat format, int sourceWidth, int width)
        : format_(format), sourceWidth_(sourceWidth), width_(width) {
        if (format == PixelFormat::uyvy422) packed_.resize(size_t(width) * 4);
        if (format == PixelFormat::v210) {
            packed_.resize(v210::rowBytes(2 * width));
            luma_.resize(size_t(width) * 2);
            cb_.resize(size_t(width));
            cr_.resize(size_t(width));
        }
        if (format == PixelFormat::uyvy422 || format == PixelFormat::v210) pairs_.resize(size_t(width) * 8);
    }

    void convert(const uint8_t* row, const std::vector<int>& columns, VideoColorspace colorspace, uint8_t* out) {
        switch (format_) {
            case PixelFormat::bgra:
                for (int x = 0; x < width_; ++x) std::memcpy(out + 4 * x, row + 4 * columns[size_t(x)], 4);
                return;
            case PixelFormat::argb:
                for (int x = 0; x < width_; ++x) {
                    uint32_t v;
                    std::memcpy(&v, row + 4 * columns[size_t(x)], 4);
                    v = __builtin_bswap32(v);
                    std::memcpy(out + 4 * x, &v, 4);
                }
                return;
            case PixelFormat::uyvy422:
                for (int x = 0; x < width_; ++x) {
                    const int column = columns[size_t(x)];
                    const uint8_t* pair = row + 4 * (column / 2);
                    uint8_t* to = packed_.data() + 4 * x;
                    to[0] = pair[0], to[2] = pair[2];
                    to[1] = to[3] = pair[1 + 2 * (column % 2)];
                }
                kernels::uyvyToBgra({packed_.data(), packed_.size()}, {pairs_.data(), pairs_.size()}, 2 * width_, 1, colorspace);
                break;
            case PixelFormat::v210: {
                int unpacked = -1;
                uint16_t y[v210::pixelsPerGroup], cb[v210::pixelsPerGroup / 2], cr[v210::pixelsPerGroup / 2];
                for (int x = 0; x < width_; ++x) {
                    const int column = columns[size_t(x)], group = column / v210::pixelsPerGroup;
                    if (group != unpacked) {
                        v210::unpackRow(row + v210::bytesPerGroup * size_t(group),
                                        std::min(v210::pixelsPerGroup, sourceWidth_ - group * v210::pixelsPerGroup), y, cb, cr);
                        unpacked = group;
                    }
                    const int at = column % v210::pixelsPerGroup;
                    luma_[size_t(2 * x)] = luma_[size_t(2 * x + 1)] = y[at];
                    cb_[size_t(x)] = cb[at / 2];
                    cr_[size_t(x)] = cr[at / 2];
                }
                v210::packRow(luma_.data(), cb_.data(), cr_.data(), 2 * width_, packed_.data());
                kernels::v210ToBgra({packed_.data(), packed_.size()}, {pairs_.data(), pairs_.size()}, 2 * width_, 1, colorspace);
                break;
            }
            default: return;
        }
        for (int x = 0; x < width_; ++x) std::memcpy(out + 4 * x, pairs_.data() + 8 * x, 4);
    }

private:
    PixelFormat format_;
    int sourceWidth_, width_;
    std::vector<uint8_t> packed_, pairs_;
    std::vector<uint16_t> luma_, cb_, cr_;
};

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
                 [&](int, int begin, int end) { convertRows(source, colorspace, destination, begin, begin, end - begin); });
    return true;
}

int PictureConverter::shownRow(int row, int rows, int sourceRows) {
    return int((int64_t(2) * row + 1) * sourceRows / (int64_t(2) * rows));
}

bool PictureConverter::convertShown(const PixelBuffer& source, VideoColorspace colorspace, PixelBuffer& destination) {
    const int width = destination.width(), rows = destination.height();
    if (destination.format() != PixelFormat::bgra || !converts(source.format(), destination.format()) || width <= 0 ||
        width > source.width() || rows <= 0 || rows > source.height())
        return false;
    if (width == source.width()) {
        for (int y = 0; y < rows; ++y) convertRows(source, colorspace, destination, shownRow(y, rows, source.height()), y, 1);
        return true;
    }
    std::vector<int> picked(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) picked[size_t(x)] = shownRow(x, width, source.width());
    ShownPixels pixels(source.format(), source.width(), width);
    for (int y = 0; y < rows; ++y)
        pixels.convert(source.data() + source.stride() * size_t(shownRow(y, rows, source.height())), picked, colorspace,
                       destination.data() + destination.stride() * size_t(y));
    return true;
}

}  // namespace velmorant
