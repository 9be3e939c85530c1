/*
 * Sends pictures to the row kernels and decides which source row lands in which destination row.
 * `converts` is the gate: `convert` and `convertShown` ask it before touching the destination, and
 * `convertRows` relies on that check, as its last branches no longer test both layouts. `convert`
 * cuts the rows into bands for the workers and keeps row numbers equal on both sides.
 * `convertShown` stays on the calling thread and picks rows, and columns when the picture is
 * narrowed, through `shownRow`.
 */
#include "program/PictureConverter.h"

#include <cstdint>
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
    // The strides of the two buffers may differ, so each row is copied on its own, and only the
    // bytes a row of this width needs.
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
            // Bytes FF 10 20 30 (A, R, G, B) become 30 20 10 FF. Going through memcpy puts no
            // alignment demand on either pointer.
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
    // The order of the tests carries meaning. Equal layouts leave first and ARGB only goes to
    // BGRA, so a BGRA source that gets further is bound for '2vuy', and what is left at the end is
    // '2vuy' into v210. A new pair allowed in `converts` needs its own branch here, or it falls
    // into one of these.
    if (inFormat == outFormat) copyRows(source, destination, from, to, rows);
    else if (inFormat == PixelFormat::argb) argbRows(source, destination, from, to, rows);
    else if (inFormat == PixelFormat::uyvy422 && outFormat == PixelFormat::bgra) kernels::uyvyToBgra(in, out, width, rows, colorspace);
    else if (inFormat == PixelFormat::v210 && outFormat == PixelFormat::bgra) kernels::v210ToBgra(in, out, width, rows, colorspace);
    else if (inFormat == PixelFormat::bgra) kernels::bgraToUyvy(in, out, width, rows, colorspace);
    else if (inFormat == PixelFormat::v210) kernels::v210ToUyvy(in, out, width, rows);
    else kernels::uyvyToV210(in, out, width, rows);
}

}  // namespace

// Only a reference is kept, so the workers must outlive the converter.
PictureConverter::PictureConverter(RowWorkers& workers) : workers_(workers) {}

std::optional<CapturePixelFormat> PictureConverter::layoutOf(const PixelBuffer& buffer) {
    // The buffer's own layout decides; a buffer of any other layout is never read as one of
    // these, whatever its format record claims.
    return capturePixelFormatFromCV(uint32_t(buffer.format()));
}

int PictureConverter::sourceUnits(CapturePixelFormat format, int width) {
    // A partial unit counts as a whole one: 1919 pixels make 960 pairs or 320 v210 groups.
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
    // 4:2:2 shares chroma along a row, not between rows, so bands can be cut at any row, and each
    // writes only its own destination rows.
    workers_.run(source.height(), slicesFor(source.width(), source.height()),
                 [&](int, int begin, int end) { convertRows(source, colorspace, destination, begin, begin, end - begin); });
    return true;
}

// Takes the source row under the centre of the destination row. With 4 rows shown of 10, rows 0 to
// 3 give 10/8, 30/8, 50/8 and 70/8, cut to 1, 3, 6 and 8. Equal counts give back the same row.
// `rows` must not be zero; for `row` from 0 to `rows` - 1 the result stays below `sourceRows`.
int PictureConverter::shownRow(int row, int rows, int sourceRows) {
    return int((int64_t(2) * row + 1) * sourceRows / (int64_t(2) * rows));
}

bool PictureConverter::convertShown(const PixelBuffer& source, VideoColorspace colorspace, PixelBuffer& destination) {
    const int width = destination.width(), rows = destination.height();
    // Enlarging is refused, and the tests for positive sizes keep `shownRow` from dividing by
    // zero.
    if (destination.format() != PixelFormat::bgra || !converts(source.format(), destination.format()) || width <= 0 ||
        width > source.width() || rows <= 0 || rows > source.height())
        return false;
    // At full width no columns are dropped, so each shown row is converted straight into the
    // destination without the extra row buffer.
    if (width == source.width()) {
        for (int y = 0; y < rows; ++y) convertRows(source, colorspace, destination, shownRow(y, rows, source.height()), y, 1);
        return true;
    }
    // A 4:2:2 row shown is converted whole by the row kernels, many times faster per pixel than
    // picking pixels one by one, and its shown columns are picked from it. The row is placed off
    // the 32-byte alignment at which the kernels write past the caches: it is read back at once.
    std::vector<int> picked(static_cast<size_t>(width));
    // The columns are the same for every row, so they are worked out once.
    for (int x = 0; x < width; ++x) picked[size_t(x)] = shownRow(x, width, source.width());
    // One spare pixel lets the start move by four bytes while a whole source row still fits.
    std::vector<uint32_t> scratch(size_t(source.width()) + 1);
    uint32_t* const converted = scratch.data() + (reinterpret_cast<uintptr_t>(scratch.data()) % 32 == 0 ? 1 : 0);
    // One row is converted at a time, so each pass overwrites the row before it and the stride has
    // no effect.
    const kernels::MutableRows into{reinterpret_cast<uint8_t*>(converted), 4 * size_t(source.width())};
    for (int y = 0; y < rows; ++y) {
        const kernels::Rows in = rowsOf(source, shownRow(y, rows, source.height()));
        const uint32_t* row = converted;
        if (source.format() == PixelFormat::uyvy422) kernels::uyvyToBgra(in, into, source.width(), 1, colorspace);
        else if (source.format() == PixelFormat::v210) kernels::v210ToBgra(in, into, source.width(), 1, colorspace);
        else row = reinterpret_cast<const uint32_t*>(in.data);  // BGRA or ARGB: read in place
        uint32_t* out = reinterpret_cast<uint32_t*>(destination.data() + destination.stride() * size_t(y));
        // ARGB was read in place, so its bytes are reversed here, just for the picked pixels.
        if (source.format() == PixelFormat::argb)
            for (int x = 0; x < width; ++x) out[x] = __builtin_bswap32(row[picked[size_t(x)]]);
        else
            for (int x = 0; x < width; ++x) out[x] = row[picked[size_t(x)]];
    }
    return true;
}

}  // namespace velmorant
