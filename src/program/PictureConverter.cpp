#include "program/PictureConverter.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libswscale/swscale.h>
}

#include "base/V210.h"

namespace velmorant {

namespace {

// Rows of v210 unpacked per step, so the planar scratch stays in the cache.
constexpr int v210ChunkRows = 16;

int swsColorspaceOf(VideoColorspace colorspace) {
    switch (colorspace) {
        case VideoColorspace::rec601: return SWS_CS_ITU601;
        case VideoColorspace::rec709: return SWS_CS_ITU709;
        case VideoColorspace::rec2020: return SWS_CS_BT2020;
    }
    return SWS_CS_ITU709;
}

void copyRows(const PixelBuffer& source, PixelBuffer& destination, int begin, int end) {
    const size_t bytes = size_t(source.width()) * 4;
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

}  // namespace

struct PictureConverter::Band {
    SwsContext* sws = nullptr;
    AVPixelFormat swsFormat = AV_PIX_FMT_NONE;
    int swsWidth = 0, swsHeight = 0;
    VideoColorspace swsColorspace = VideoColorspace::rec709;
    std::vector<uint16_t> planar;  // v210 scratch: Y, Cb, Cr rows of one chunk

    ~Band() { sws_freeContext(sws); }

    SwsContext* context(AVPixelFormat format, int width, int height, VideoColorspace colorspace) {
        SwsContext* next = sws_getCachedContext(sws, width, height, format, width, height, AV_PIX_FMT_BGRA,
                                                SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr,
                                                nullptr);
        if (!next) {
            sws = nullptr;  // sws_getCachedContext freed the old one
            return nullptr;
        }
        const bool fresh = next != sws || format != swsFormat || width != swsWidth || height != swsHeight;
        sws = next;
        swsFormat = format, swsWidth = width, swsHeight = height;
        if (fresh || colorspace != swsColorspace) {
            const int* coefficients = sws_getCoefficients(swsColorspaceOf(colorspace));
            // Source video range (0), destination full range (1); neutral brightness,
            // contrast and saturation.
            sws_setColorspaceDetails(sws, coefficients, 0, coefficients, 1, 0, 1 << 16, 1 << 16);
            swsColorspace = colorspace;
        }
        return sws;
    }
};

PictureConverter::PictureConverter(RowWorkers& workers) : workers_(workers) {}
PictureConverter::~PictureConverter() = default;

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

int PictureConverter::slicesFor(int width, int height) const {
    // libswscale's accurate paths take about 4 ns a pixel on one core, so anything from
    // about 720p up is split over the pool.
    constexpr int64_t pixelsPerSlice = 600'000;
    const int64_t pixels = int64_t(width) * height;
    return int(std::clamp<int64_t>((pixels + pixelsPerSlice - 1) / pixelsPerSlice, 1, workers_.threadCount() + 1));
}

bool PictureConverter::convert(const PixelBuffer& source, VideoColorspace colorspace, PixelBuffer& destination) {
    auto layout = layoutOf(source);
    if (!layout || destination.format() != PixelFormat::bgra || destination.width() != source.width() ||
        destination.height() != source.height())
        return false;
    const int height = source.height();
    if (*layout == CapturePixelFormat::bgra8) {
        workers_.run(height, slicesFor(source.width(), height),
                     [&](int, int begin, int end) { copyRows(source, destination, begin, end); });
        return true;
    }
    if (*layout == CapturePixelFormat::argb8) {
        workers_.run(height, slicesFor(source.width(), height),
                     [&](int, int begin, int end) { argbRows(source, destination, begin, end); });
        return true;
    }
    const int slices = slicesFor(source.width(), height);
    while (int(bands_.size()) < slices) bands_.push_back(std::make_unique<Band>());
    std::vector<char> ok(size_t(slices), 1);
    // Each band keeps its own context and scratch.
    workers_.run(height, slices, [&](int index, int begin, int end) {
        ok[size_t(index)] = convertBand(*bands_[size_t(index)], source, *layout, colorspace, destination, begin, end);
    });
    return std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
}

bool PictureConverter::convertBand(Band& band, const PixelBuffer& source, CapturePixelFormat layout,
                                   VideoColorspace colorspace, PixelBuffer& destination, int begin, int end) {
    const int width = source.width();
    const int rows = end - begin;
    uint8_t* dst[4] = {destination.data() + destination.stride() * size_t(begin), nullptr, nullptr, nullptr};
    int dstStride[4] = {int(destination.stride()), 0, 0, 0};

    if (layout == CapturePixelFormat::yuv422_8bit) {
        SwsContext* sws = band.context(AV_PIX_FMT_UYVY422, width, rows, colorspace);
        if (!sws) return false;
        const uint8_t* src[4] = {source.data() + source.stride() * size_t(begin), nullptr, nullptr, nullptr};
        int srcStride[4] = {int(source.stride()), 0, 0, 0};
        return sws_scale(sws, src, srcStride, 0, rows, dst, dstStride) == rows;
    }

    // v210: unpack a chunk of rows into planar 16-bit 4:2:2, convert it, go on.
    SwsContext* sws = band.context(AV_PIX_FMT_YUV422P10LE, width, rows, colorspace);
    if (!sws) return false;
    const int chroma = (width + 1) / 2;
    const size_t yStride = size_t(width + 15) / 16 * 16, cStride = size_t(chroma + 15) / 16 * 16;
    band.planar.resize((yStride + 2 * cStride) * v210ChunkRows);
    uint16_t* yPlane = band.planar.data();
    uint16_t* cbPlane = yPlane + yStride * v210ChunkRows;
    uint16_t* crPlane = cbPlane + cStride * v210ChunkRows;
    for (int chunk = 0; chunk < rows; chunk += v210ChunkRows) {
        const int n = std::min(v210ChunkRows, rows - chunk);
        for (int r = 0; r < n; ++r)
            v210::unpackRow(source.data() + source.stride() * size_t(begin + chunk + r), width, yPlane + yStride * r,
                            cbPlane + cStride * r, crPlane + cStride * r);
        const uint8_t* src[4] = {reinterpret_cast<const uint8_t*>(yPlane), reinterpret_cast<const uint8_t*>(cbPlane),
                                 reinterpret_cast<const uint8_t*>(crPlane), nullptr};
        int srcStride[4] = {int(yStride * 2), int(cStride * 2), int(cStride * 2), 0};
        // Chunks are handed to the band's context in order, as successive slices.
        if (sws_scale(sws, src, srcStride, chunk, n, dst, dstStride) <= 0) return false;
    }
    return true;
}

}  // namespace velmorant
