/*
 * Runs each pixel kernel on generated pictures and measures its result against libswscale, against
 * the plain v210 packer, or against a conversion of the same picture in one piece. forEachCase
 * supplies the sizes, picture kinds and seeds; a builder such as uyvyOf lays the samples out in
 * memory; runEverySet converts with each kernel set, checks the guard bytes and returns the plain
 * result for the comparison. Sources and destinations are built differently on purpose: the first
 * end at their last byte, the second carry guards. Colour conversions may miss by one level, while
 * changes of layout or bit depth must match exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "base/V210.h"
#include "program/PictureKernels.h"

using namespace velmorant;
using namespace velmorant::kernels;

// The kernels against libswscale's accurate path (the flags PictureConverter used before it had
// kernels of its own), on colour bars, ramps and random pictures of awkward sizes, with row
// strides wider than the rows, and with every byte around each destination row watched.

namespace {

constexpr uint8_t guardByte = 0xA5;
// The padding also moves the rows off vector alignment: 32 bytes of content give a stride of 54,
// so the second row does not start on a 16-byte boundary even if the first one does.
constexpr size_t stridePadding = 22;  // bytes past each row; even, so 16-bit rows stay aligned

// The bytes a row really occupies, with partial units counted whole: 7 pixels take 4 pairs or 16
// bytes in '2vuy', and 2 groups in v210. The remaining formats used here have four bytes per
// pixel.
size_t rowBytes(PixelFormat format, int width) {
    switch (format) {
        case PixelFormat::uyvy422: return size_t(width + 1) / 2 * 4;
        case PixelFormat::v210: return size_t(v210::groupCount(width)) * v210::bytesPerGroup;
        default: return size_t(width) * 4;
    }
}

// One plane of rows with padding between them. A source ends right after its last row's
// bytes, so that reading past it is caught by the address sanitizer; a destination has guard
// bytes after every row and after the last one.
struct Plane {
    int height = 0;
    size_t bytesPerRow = 0, stride = 0;
    std::vector<uint8_t> bytes;

    // The last row has no padding: 3 rows of 8 bytes have a stride of 30 and take 2 * 30 + 8 = 68
    // bytes. The height must be at least 1, or the size would wrap round.
    static Plane source(size_t bytesPerRow, int height) {
        Plane p{height, bytesPerRow, bytesPerRow + stridePadding, {}};
        p.bytes.assign(p.stride * size_t(height - 1) + bytesPerRow, guardByte);
        return p;
    }
    static Plane destination(size_t bytesPerRow, int height) {
        Plane p{height, bytesPerRow, bytesPerRow + stridePadding, {}};
        // The 64 extra bytes lie behind the padding of the last row, so that a wide vector store
        // running past the end lands in guard bytes that can be inspected.
        p.bytes.assign(p.stride * size_t(height) + 64, guardByte);
        return p;
    }
    uint8_t* row(int y) { return bytes.data() + stride * size_t(y); }
    const uint8_t* row(int y) const { return bytes.data() + stride * size_t(y); }
    // Rows of 16-bit samples are reached through this cast, which relies on an even stride to keep
    // each row aligned.
    uint16_t* words(int y) { return reinterpret_cast<uint16_t*>(row(y)); }
    // Both views borrow the vector's memory, so the plane must outlive them and must not be
    // resized while a kernel uses them.
    Rows rows() const { return {bytes.data(), stride}; }
    MutableRows mutableRows() { return {bytes.data(), stride}; }

    /// The first guard byte that changed, as a text; empty when all are intact.
    std::string damagedGuard() const {
        for (size_t i = 0; i < bytes.size(); ++i) {
            // The test on the row number makes the extra tail count as guard. With 2 rows of 8
            // bytes and a stride of 30, byte 38 is row 1 byte 8 and is padding; byte 60 would be
            // row 2, which does not exist, and is tail.
            const bool content = i / stride < size_t(height) && i % stride < bytesPerRow;
            if (!content && bytes[i] != guardByte)
                return "row " + std::to_string(i / stride) + " byte " + std::to_string(i % stride);
        }
        return {};
    }
};

struct Planar10 {
    Plane y, cb, cr;
    // The pointers are to 16-bit words but the strides stay in bytes, and like the views of Plane
    // they are only borrowed.
    Planar10Rows rows() const {
        return {reinterpret_cast<const uint16_t*>(y.bytes.data()), reinterpret_cast<const uint16_t*>(cb.bytes.data()),
                reinterpret_cast<const uint16_t*>(cr.bytes.data()), y.stride, cb.stride, cr.stride};
    }
};

// ---- Test pictures, as Y'CbCr sample rows (8-bit or 10-bit values) or BGRA rows. ----

enum class Kind { bars, ramp, random };
const char* toString(Kind kind) { return kind == Kind::bars ? "bars" : kind == Kind::ramp ? "ramp" : "random"; }

struct Ycbcr {
    // Plain ints, so that a test can put in a value that the layout has no room for. The chroma
    // rows hold (width + 1) / 2 entries, one for each started pair.
    std::vector<std::vector<int>> y, cb, cr;  // per row
};

// 100 % and 75 % bars with black, super-white and super-black, then ramps, then noise: each in
// `bits`-bit codes over the whole code range, out-of-range codes included.
Ycbcr ycbcrPicture(Kind kind, int width, int height, int bits, uint32_t seed) {
    // For 10 bits top is 1023 and scale is 4, which turns the 8-bit luma 235 of the table into
    // 940.
    const int chroma = (width + 1) / 2, top = (1 << bits) - 1, scale = 1 << (bits - 8);
    static const int bars[][3] = {{235, 128, 128}, {219, 16, 138}, {188, 154, 16}, {173, 42, 26}, {78, 214, 230},
                                  {63, 102, 240},  {32, 240, 118}, {16, 128, 128}, {180, 128, 128}, {168, 44, 136},
                                  {145, 147, 44},  {133, 63, 52},  {63, 193, 204}, {51, 109, 212}, {28, 212, 120},
                                  {255, 128, 128}, {0, 128, 128},  {0, 0, 0},      {255, 255, 255}, {1, 254, 1}};
    constexpr int barCount = int(std::size(bars));
    std::mt19937 random(seed);
    Ycbcr p;
    for (int r = 0; r < height; ++r) {
        std::vector<int> y(static_cast<size_t>(width)), cb(static_cast<size_t>(chroma)), cr(static_cast<size_t>(chroma));
        for (int x = 0; x < width; ++x) {
            switch (kind) {
                // Each bar is two pixels wide, the width of one chroma pair, so luma x / 2 and
                // chroma c pick the same table entry. Adding the row number shifts the bars by one
                // pair per row, and rows are not copies of each other.
                case Kind::bars: y[size_t(x)] = bars[(x / 2 + r) % barCount][0] * scale; break;
                // The ramp runs from 0 to the highest code over the row: with 5 pixels and 8 bits
                // it is 0, 63, 127, 191, 255. A single pixel would divide by zero without the max,
                // and gives 0.
                case Kind::ramp: y[size_t(x)] = int(int64_t(x) * top / std::max(1, width - 1)); break;
                case Kind::random: y[size_t(x)] = int(random() % uint32_t(top + 1)); break;
            }
        }
        for (int c = 0; c < chroma; ++c) {
            switch (kind) {
                case Kind::bars:
                    cb[size_t(c)] = bars[(c + r) % barCount][1] * scale;
                    cr[size_t(c)] = bars[(c + r) % barCount][2] * scale;
                    break;
                case Kind::ramp:
                    // The ramp starts 7 pairs further on in each row and wraps at the end of the
                    // row. Cr falls as Cb rises, so the two always add up to the highest code, and
                    // a swap of them would show.
                    cb[size_t(c)] = int(int64_t(c + r * 7) % chroma * top / std::max(1, chroma - 1));
                    cr[size_t(c)] = top - cb[size_t(c)];
                    break;
                case Kind::random:
                    cb[size_t(c)] = int(random() % uint32_t(top + 1));
                    cr[size_t(c)] = int(random() % uint32_t(top + 1));
                    break;
            }
        }
        p.y.push_back(std::move(y)), p.cb.push_back(std::move(cb)), p.cr.push_back(std::move(cr));
    }
    return p;
}

Plane uyvyOf(const Ycbcr& p, int width) {
    const int height = int(p.y.size());
    auto plane = Plane::source(rowBytes(PixelFormat::uyvy422, width), height);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < (width + 1) / 2; ++c) {
            // One pair is stored as Cb, Y, Cr, Y. The values are cut to bytes, so the picture must
            // have been made with 8 bits.
            uint8_t* q = plane.row(r) + 4 * c;
            q[0] = uint8_t(p.cb[size_t(r)][size_t(c)]);
            q[1] = uint8_t(p.y[size_t(r)][size_t(2 * c)]);
            q[2] = uint8_t(p.cr[size_t(r)][size_t(c)]);
            // The padding luma of an odd row: a value of its own, which no pixel may show.
            q[3] = 2 * c + 1 < width ? uint8_t(p.y[size_t(r)][size_t(2 * c + 1)]) : uint8_t(77);
        }
    return plane;
}

Planar10 planarOf(const Ycbcr& p, int width) {
    const int height = int(p.y.size()), chroma = (width + 1) / 2;
    Planar10 planes{Plane::source(size_t(width) * 2, height), Plane::source(size_t(chroma) * 2, height),
                    Plane::source(size_t(chroma) * 2, height)};
    for (int r = 0; r < height; ++r) {
        // The words are stored without clipping, which lets a value above 1023 reach the kernel.
        for (int x = 0; x < width; ++x) planes.y.words(r)[x] = uint16_t(p.y[size_t(r)][size_t(x)]);
        for (int c = 0; c < chroma; ++c) {
            planes.cb.words(r)[c] = uint16_t(p.cb[size_t(r)][size_t(c)]);
            planes.cr.words(r)[c] = uint16_t(p.cr[size_t(r)][size_t(c)]);
        }
    }
    return planes;
}

Plane v210Of(const Ycbcr& p, int width) {
    const int height = int(p.y.size());
    auto plane = Plane::source(rowBytes(PixelFormat::v210, width), height);
    for (int r = 0; r < height; ++r) {
        // The packer takes rows of 16-bit words, so the int samples are copied into such rows
        // first.
        std::vector<uint16_t> y(p.y[size_t(r)].begin(), p.y[size_t(r)].end());
        std::vector<uint16_t> cb(p.cb[size_t(r)].begin(), p.cb[size_t(r)].end());
        std::vector<uint16_t> cr(p.cr[size_t(r)].begin(), p.cr[size_t(r)].end());
        v210::packRow(y.data(), cb.data(), cr.data(), width, plane.row(r));
        // The last pixel of a partial last group: a value of its own, which no pixel may show.
        if (width % 6) {
            // The sixth luma sample of a group sits in bits 20 to 29 of its last word. A partial
            // group never uses it for a real pixel, even with five pixels filled, so it can be
            // overwritten; the mask keeps the two samples below it.
            uint8_t* last = plane.row(r) + plane.bytesPerRow - 4;
            uint32_t word;
            std::memcpy(&word, last, 4);
            word = (word & 0xFFFFF) | (901u << 20);  // Y5
            std::memcpy(last, &word, 4);
        }
    }
    return plane;
}

// A v210 picture back into planes of 16-bit words.
Planar10 unpacked(const Plane& v210, int width) {
    // The width may be one more than that of the picture that was packed. The V210 test uses this
    // to get an even width, and the extra pixel then comes from the padding of the last group.
    const int chroma = (width + 1) / 2;
    Planar10 planes{Plane::source(size_t(width) * 2, v210.height), Plane::source(size_t(chroma) * 2, v210.height),
                    Plane::source(size_t(chroma) * 2, v210.height)};
    for (int r = 0; r < v210.height; ++r)
        v210::unpackRow(v210.row(r), width, planes.y.words(r), planes.cb.words(r), planes.cr.words(r));
    return planes;
}

Plane bgraPicture(Kind kind, int width, int height, uint32_t seed) {
    auto plane = Plane::source(size_t(width) * 4, height);
    std::mt19937 random(seed);
    static const uint8_t bars[][3] = {{255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0},
                                      {255, 0, 255},   {0, 0, 255},   {255, 0, 0},   {0, 0, 0},
                                      {191, 191, 191}, {0, 191, 191}, {191, 191, 0}, {1, 2, 254}};
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < width; ++x) {
            uint8_t* q = plane.row(r) + 4 * x;
            switch (kind) {
                // The bars are three pixels wide, so some edges fall inside a chroma pair: pixels
                // 2 and 3 of the first row have different colours, and their chroma has to be
                // averaged.
                case Kind::bars: std::memcpy(q, bars[(x / 3 + r) % std::size(bars)], 3); break;
                case Kind::ramp:
                    // Blue rises while red falls, and green counts up and wraps at 256, starting
                    // 31 higher in each row, so the three channels cannot be mistaken for each
                    // other.
                    q[0] = uint8_t(x * 255 / std::max(1, width - 1));
                    q[1] = uint8_t((x + r * 31) % 256);
                    q[2] = uint8_t(255 - q[0]);
                    break;
                case Kind::random:
                    for (int i = 0; i < 3; ++i) q[i] = uint8_t(random());
                    break;
            }
            q[3] = uint8_t(random());  // alpha, which the conversion ignores
        }
    return plane;
}

// ---- libswscale, the reference. ----

int swsColorspace(VideoColorspace colorspace) {
    switch (colorspace) {
        case VideoColorspace::rec601: return SWS_CS_ITU601;
        case VideoColorspace::rec709: return SWS_CS_ITU709;
        case VideoColorspace::rec2020: return SWS_CS_BT2020;
    }
    // Reached only for a value outside the three cases; the function needs a result on that path
    // too.
    return SWS_CS_ITU709;
}

// Point sampling keeps libswscale from blending neighbouring samples, and the other two flags ask
// for its accurate rounding and full horizontal chroma, so that it can serve as a reference to
// within one level.
constexpr int accurateFlags = SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT;

void swscale(AVPixelFormat from, const uint8_t* const src[], const int srcStride[], AVPixelFormat to,
             uint8_t* const dst[], const int dstStride[], int width, int height, VideoColorspace colorspace,
             bool fullRangeIn, bool fullRangeOut) {
    // Both sides have the same size, so the context only changes the format and never scales the
    // picture.
    SwsContext* sws = sws_getContext(width, height, from, width, height, to, accurateFlags, nullptr, nullptr, nullptr);
    // ASSERT_TRUE can be used only in a function that returns void, so the picture goes out
    // through dst. After a failure here dst keeps its guard bytes, and the comparison in the
    // caller fails as well.
    ASSERT_TRUE(sws);
    const int* matrix = sws_getCoefficients(swsColorspace(colorspace));
    // The same matrix is set for both sides, with the range flags telling full range from video
    // range. Brightness 0 and the two values of 1 << 16, which is 1.0 in 16.16 fixed point, leave
    // the levels as they are.
    sws_setColorspaceDetails(sws, matrix, fullRangeIn, matrix, fullRangeOut, 0, 1 << 16, 1 << 16);
    // sws_scale returns the number of rows it wrote, so a smaller result means an unfinished
    // picture.
    EXPECT_EQ(sws_scale(sws, src, srcStride, 0, height, dst, dstStride), height);
    sws_freeContext(sws);
}

// A tight picture of one plane into another of one plane.
Plane swscalePacked(const Plane& source, AVPixelFormat from, AVPixelFormat to, size_t toRowBytes, int width,
                    VideoColorspace colorspace, bool fullRangeIn, bool fullRangeOut) {
    auto out = Plane::destination(toRowBytes, source.height);
    // libswscale takes arrays of plane pointers and strides; the entries that a packed picture
    // does not use are set to null and zero by the initialiser.
    const uint8_t* src[4] = {source.bytes.data()};
    const int srcStride[4] = {int(source.stride)};
    uint8_t* dst[4] = {out.bytes.data()};
    const int dstStride[4] = {int(out.stride)};
    swscale(from, src, srcStride, to, dst, dstStride, width, source.height, colorspace, fullRangeIn, fullRangeOut);
    return out;
}

Plane swscaleFromPlanar(const Planar10& source, AVPixelFormat to, size_t toRowBytes, int width,
                        VideoColorspace colorspace, bool fullRangeOut) {
    auto out = Plane::destination(toRowBytes, source.y.height);
    const uint8_t* src[4] = {source.y.bytes.data(), source.cb.bytes.data(), source.cr.bytes.data()};
    const int srcStride[4] = {int(source.y.stride), int(source.cb.stride), int(source.cr.stride)};
    uint8_t* dst[4] = {out.bytes.data()};
    const int dstStride[4] = {int(out.stride)};
    // The planes are always read as video range; only the range of the output is left to the
    // caller.
    swscale(AV_PIX_FMT_YUV422P10LE, src, srcStride, to, dst, dstStride, width, source.y.height, colorspace, false,
            fullRangeOut);
    return out;
}

// The largest difference between two pictures' content bytes, and where it is first found;
// `skip` leaves out bytes that carry no pixel.
struct Difference {
    int largest = 0, row = 0;
    size_t byte = 0;
    int ours = 0, theirs = 0;
};
std::ostream& operator<<(std::ostream& out, const Difference& d) {
    return out << d.largest << " (row " << d.row << " byte " << d.byte << ": " << d.ours << " against " << d.theirs
               << ")";
}

Difference difference(const Plane& a, const Plane& b, const std::function<bool(size_t)>& skip = {}) {
    Difference d;
    for (int r = 0; r < a.height; ++r)
        for (size_t i = 0; i < a.bytesPerRow; ++i) {
            // Runs over the rows and content bytes of the first picture, so the second must be at
            // least as large. Padding between the rows is not compared, as a source and a
            // destination may differ there.
            if (skip && skip(i)) continue;
            const int delta = std::abs(int(a.row(r)[i]) - int(b.row(r)[i]));
            // Strictly greater keeps the first place where the largest difference occurs, which is
            // the one a failure message prints.
            if (delta > d.largest) d = {delta, r, i, a.row(r)[i], b.row(r)[i]};
        }
    return d;
}
int largestDifference(const Plane& a, const Plane& b, const std::function<bool(size_t)>& skip = {}) {
    return difference(a, b, skip).largest;
}

// R'G'B' levels (unclipped) of a video-range Y'CbCr pixel of `bits`-bit codes, in doubles.
std::array<double, 3> exactRgb(int y, int cb, int cr, int bits, VideoColorspace colorspace) {
    // Each colour space is given by its red and blue luma weights; green is the rest up to 1.
    double kr = 0.2126, kb = 0.0722;
    if (colorspace == VideoColorspace::rec601) kr = 0.299, kb = 0.114;
    if (colorspace == VideoColorspace::rec2020) kr = 0.2627, kb = 0.0593;
    const double kg = 1 - kr - kb, scale = 1 << (bits - 8);
    // Video-range luma spans 219 steps from 16 and chroma 224 steps around 128, both brought to a
    // scale of 255. Luma 235 with both chroma at 128 gives l = 255 and u = v = 0, which is white;
    // the 10-bit code 940 gives the same after division by 4.
    const double l = (y / scale - 16) * 255 / 219, u = (cb / scale - 128) * 255 / 224, v = (cr / scale - 128) * 255 / 224;
    return {l + 2 * (1 - kr) * v, l - 2 * kb * (1 - kb) / kg * u - 2 * kr * (1 - kr) / kg * v, l + 2 * (1 - kb) * u};
}

// The largest miss of a BGRA picture against libswscale's, with one exception: libswscale's
// 32-bit sums wrap round for levels beyond ±512, which only codes far outside video range
// reach; there the exact level, clipped, is the reference.
Difference bgraDifference(const Plane& ours, const Plane& reference,
                          const std::function<std::array<double, 3>(int row, int x)>& exact) {
    Difference d;
    for (int r = 0; r < ours.height; ++r)
        for (size_t i = 0; i < ours.bytesPerRow; ++i) {
            int theirs = reference.row(r)[i];
            // The exact level is worked out only where the two pictures already differ by more
            // than one. Alpha is left out, since it has no level to compute.
            if (std::abs(int(ours.row(r)[i]) - theirs) > 1 && i % 4 != 3) {
                // Byte i % 4 counts B, G, R but the exact levels are in the order R, G, B, so blue
                // at byte 0 takes index 2.
                const double level = exact(r, int(i / 4))[2 - i % 4];
                // The limit of 500 leaves some room below the 512 where the sums wrap. With Y, Cb
                // and Cr all at 255 in BT.709, blue is about 278 + 268 = 546, so 255 is expected.
                // Within the limit the reference stands and the miss is counted.
                if (std::abs(level) > 500) theirs = int(std::clamp(std::lround(level), 0L, 255L));
            }
            const int delta = std::abs(int(ours.row(r)[i]) - theirs);
            if (delta > d.largest) d = {delta, r, i, ours.row(r)[i], theirs};
        }
    return d;
}

bool sameContent(const Plane& a, const Plane& b) { return largestDifference(a, b) == 0; }

std::vector<KernelSet> sets() {
    // The plain set comes first and is always there, which runEverySet relies on. On a processor
    // without AVX2 it is the only one, and there is nothing to compare it with.
    std::vector<KernelSet> s{KernelSet::plain};
    if (isAvailable(KernelSet::avx2)) s.push_back(KernelSet::avx2);
    return s;
}
const char* toString(KernelSet set) { return set == KernelSet::avx2 ? "avx2" : "plain"; }

// Widths around the 16-pixel blocks, the six-pixel v210 groups and the two-group steps.
const int widths[] = {1, 2, 3, 5, 6, 7, 11, 12, 13, 15, 16, 17, 18, 31, 33, 47, 48, 49, 95, 721, 1280, 1920};
const int heights[] = {1, 2, 3};

template <typename Body>
void forEachCase(bool colour, Body body) {
    // Conversions that only move or rescale samples need no matrix, so they run with one colour
    // space.
    std::vector<VideoColorspace> spaces{VideoColorspace::rec709};
    if (colour) spaces.assign(allVideoColorspaces.begin(), allVideoColorspaces.end());
    uint32_t seed = 1;
    for (int width : widths)
        for (Kind kind : {Kind::bars, Kind::ramp, Kind::random})
            for (VideoColorspace colorspace : spaces) {
                // The height follows the seed: seed 1 gives 2 rows, seed 2 gives 3 and seed 3
                // gives 1. With one colour space, bars therefore have 2 rows, ramps 3 and random
                // pictures 1 at each width.
                const int height = heights[seed % std::size(heights)];
                SCOPED_TRACE(testing::Message() << width << "x" << height << " " << toString(kind) << " "
                                                << velmorant::toString(colorspace));
                // The seed goes up by one per case and always starts at 1, so each case has its
                // own picture and a failure comes back the same on the next run.
                body(width, height, kind, colorspace, seed++);
            }
}

// Runs `convert` with each kernel set into a guarded destination; checks the guards and that
// the sets agree bit for bit; gives the plain result.
Plane runEverySet(size_t toRowBytes, int height, const std::function<void(MutableRows, KernelSet)>& convert) {
    std::optional<Plane> first;
    for (KernelSet set : sets()) {
        SCOPED_TRACE(toString(set));
        auto out = Plane::destination(toRowBytes, height);
        // The destination is full of guard bytes beforehand, so a content byte that the kernel
        // leaves out keeps that value and shows up in the comparison with the reference.
        convert(out.mutableRows(), set);
        EXPECT_EQ(out.damagedGuard(), "");
        // The result of the first set is kept and later ones are compared with it, with no
        // tolerance: which set a machine picks must not change the picture.
        if (first) EXPECT_EQ(largestDifference(*first, out), 0) << "the kernel sets differ: " << difference(*first, out);
        else first = std::move(out);
    }
    // There is always at least the plain set, so the optional holds a picture here.
    return std::move(*first);
}

}  // namespace

// libswscale stretches the chroma of an odd row over its pixels, so for an odd width the
// reference is the picture one pixel wider (the padding pixel of the last pair made real).
TEST(PictureKernels, UyvyToBgraIsWithinOneLevelOfLibswscale) {
    forEachCase(true, [](int width, int height, Kind kind, VideoColorspace colorspace, uint32_t seed) {
        const auto picture = ycbcrPicture(kind, width, height, 8, seed);
        auto source = uyvyOf(picture, width);
        auto ours = runEverySet(size_t(width) * 4, height, [&](MutableRows out, KernelSet set) {
            uyvyToBgra(source.rows(), out, width, height, colorspace, set);
        });
        // Rounds an odd width up: 7 becomes 8. The source already has bytes for the eighth pixel,
        // because its last pair is stored whole, and the comparison stops at our row length and
        // never looks at that pixel.
        const int even = (width + 1) / 2 * 2;
        auto reference = swscalePacked(source, AV_PIX_FMT_UYVY422, AV_PIX_FMT_BGRA, size_t(even) * 4, even,
                                       colorspace, false, true);
        // Pixels x and x + 1 of a pair share one chroma sample, which is why the chroma index is x
        // / 2.
        auto d = bgraDifference(ours, reference, [&](int r, int x) {
            return exactRgb(picture.y[size_t(r)][size_t(x)], picture.cb[size_t(r)][size_t(x / 2)],
                            picture.cr[size_t(r)][size_t(x / 2)], 8, colorspace);
        });
        EXPECT_LE(d.largest, 1) << d;
    });
}

TEST(PictureKernels, V210ToBgraIsWithinOneLevelOfLibswscale) {
    forEachCase(true, [](int width, int height, Kind kind, VideoColorspace colorspace, uint32_t seed) {
        const auto picture = ycbcrPicture(kind, width, height, 10, seed);
        auto source = v210Of(picture, width);
        auto ours = runEverySet(size_t(width) * 4, height, [&](MutableRows out, KernelSet set) {
            v210ToBgra(source.rows(), out, width, height, colorspace, set);
        });
        const int even = (width + 1) / 2 * 2;
        // libswscale is given the samples as three planes, so this reference also depends on
        // v210::unpackRow reading the groups correctly.
        auto reference = swscaleFromPlanar(unpacked(source, even), AV_PIX_FMT_BGRA, size_t(even) * 4, even,
                                           colorspace, true);
        auto d = bgraDifference(ours, reference, [&](int r, int x) {
            return exactRgb(picture.y[size_t(r)][size_t(x)], picture.cb[size_t(r)][size_t(x / 2)],
                            picture.cr[size_t(r)][size_t(x / 2)], 10, colorspace);
        });
        EXPECT_LE(d.largest, 1) << d;
    });
}

TEST(PictureKernels, BgraToUyvyIsWithinOneLevelOfLibswscale) {
    forEachCase(true, [](int width, int height, Kind kind, VideoColorspace colorspace, uint32_t seed) {
        auto source = bgraPicture(kind, width, height, seed);
        auto ours = runEverySet(rowBytes(PixelFormat::uyvy422, width), height, [&](MutableRows out, KernelSet set) {
            bgraToUyvy(source.rows(), out, width, height, colorspace, set);
        });
        // libswscale averages each pair; an odd row's lone last pixel is given a twin for it.
        const int even = (width + 1) / 2 * 2;
        auto twin = Plane::source(size_t(even) * 4, height);
        for (int r = 0; r < height; ++r) {
            std::memcpy(twin.row(r), source.row(r), size_t(width) * 4);
            // With 7 pixels, pixel 6 is copied to place 7, and the average of the pair is the
            // pixel itself. With an even width the copy lands on the pixel it came from and
            // changes nothing.
            std::memcpy(twin.row(r) + size_t(even - 1) * 4, source.row(r) + size_t(width - 1) * 4, 4);
        }
        auto reference = swscalePacked(twin, AV_PIX_FMT_BGRA, AV_PIX_FMT_UYVY422, rowBytes(PixelFormat::uyvy422, even),
                                       even, colorspace, true, false);
        // The padding luma of an odd row is compared too. As the twin repeats the last pixel, the
        // kernel has to repeat it as well.
        EXPECT_LE(largestDifference(ours, reference), 1) << difference(ours, reference);
    });
}

TEST(PictureKernels, TenBitToUyvyRoundsLikeLibswscale) {
    // From v210 and from planar words (the decoder's ProRes pictures); the padding luma of an
    // odd row repeats the last pixel.
    auto paddingRepeatsLastPixel = [](const Plane& uyvy, int width) {
        if (width % 2 == 0) return;
        // In the last pair the padding luma is the final byte, and the luma of the last real pixel
        // is two bytes before it.
        for (int r = 0; r < uyvy.height; ++r)
            EXPECT_EQ(uyvy.row(r)[uyvy.bytesPerRow - 1], uyvy.row(r)[uyvy.bytesPerRow - 3]);
    };
    forEachCase(false, [&](int width, int height, Kind kind, VideoColorspace, uint32_t seed) {
        const size_t bytes = rowBytes(PixelFormat::uyvy422, width);
        const auto isPadding = [&](size_t i) { return width % 2 && i == bytes - 1; };
        // The planes are unpacked from the same v210 picture, so both kernels start from identical
        // samples and their results can be compared byte for byte.
        auto v210 = v210Of(ycbcrPicture(kind, width, height, 10, seed), width);
        auto planar = unpacked(v210, width);
        auto fromV210 = runEverySet(bytes, height, [&](MutableRows out, KernelSet set) {
            v210ToUyvy(v210.rows(), out, width, height, set);
        });
        auto fromPlanar = runEverySet(bytes, height, [&](MutableRows out, KernelSet set) {
            planar10ToUyvy(planar.rows(), out, width, height, set);
        });
        auto reference = swscaleFromPlanar(planar, AV_PIX_FMT_UYVY422, bytes, width, VideoColorspace::rec709, false);
        // Only the bit depth changes here, so no tolerance is allowed. The padding byte is left
        // out of this check and tested by its own rule below.
        EXPECT_EQ(largestDifference(fromV210, reference, isPadding), 0);
        // This comparison includes the padding byte, so testing the padding of one result covers
        // the other.
        EXPECT_TRUE(sameContent(fromV210, fromPlanar));
        paddingRepeatsLastPixel(fromV210, width);
    });
}

TEST(PictureKernels, UyvyToV210ScalesLikeLibswscaleAndPadsWithBlack) {
    forEachCase(false, [](int width, int height, Kind kind, VideoColorspace, uint32_t seed) {
        auto source = uyvyOf(ycbcrPicture(kind, width, height, 8, seed), width);
        auto ours = runEverySet(rowBytes(PixelFormat::v210, width), height, [&](MutableRows out, KernelSet set) {
            uyvyToV210(source.rows(), out, width, height, set);
        });
        const int chroma = (width + 1) / 2;
        Planar10 reference{Plane::destination(size_t(width) * 2, height), Plane::destination(size_t(chroma) * 2, height),
                           Plane::destination(size_t(chroma) * 2, height)};
        const uint8_t* src[4] = {source.bytes.data()};
        const int srcStride[4] = {int(source.stride)};
        uint8_t* dst[4] = {reference.y.bytes.data(), reference.cb.bytes.data(), reference.cr.bytes.data()};
        const int dstStride[4] = {int(reference.y.stride), int(reference.cb.stride), int(reference.cr.stride)};
        swscale(AV_PIX_FMT_UYVY422, src, srcStride, AV_PIX_FMT_YUV422P10LE, dst, dstStride, width, height,
                VideoColorspace::rec709, false, false);
        // Reads back only the real pixels; what the kernel wrote into the rest of the last group
        // is looked at separately below.
        auto back = unpacked(ours, width);
        EXPECT_TRUE(sameContent(back.y, reference.y));
        EXPECT_TRUE(sameContent(back.cb, reference.cb));
        EXPECT_TRUE(sameContent(back.cr, reference.cr));
        // Pixels of the last group past the row are black.
        const int groups = v210::groupCount(width);
        std::vector<uint16_t> y(size_t(groups) * 6), cb(size_t(groups) * 3), cr(size_t(groups) * 3);
        for (int r = 0; r < height; ++r) {
            // Unpacks the whole groups: a width of 7 has 2 groups with 12 pixels, so pixels 7 to
            // 11 and pairs 4 and 5 are padding.
            v210::unpackRow(ours.row(r), groups * 6, y.data(), cb.data(), cr.data());
            // Black in 10-bit video range is luma 16 * 4 = 64, with both chroma samples at the
            // neutral 128 * 4 = 512.
            for (int x = width; x < groups * 6; ++x) EXPECT_EQ(y[size_t(x)], 64) << "padding pixel " << x;
            for (int c = chroma; c < groups * 3; ++c) {
                EXPECT_EQ(cb[size_t(c)], 512) << "padding pair " << c;
                EXPECT_EQ(cr[size_t(c)], 512) << "padding pair " << c;
            }
        }
    });
}

TEST(PictureKernels, PlanarToV210PacksLikeThePlainPacker) {
    forEachCase(false, [](int width, int height, Kind kind, VideoColorspace, uint32_t seed) {
        auto picture = ycbcrPicture(kind, width, height, 10, seed);
        if (kind == Kind::random) picture.y[0][0] = 1500;  // out of range: clipped to 1023
        auto planar = planarOf(picture, width);
        auto ours = runEverySet(rowBytes(PixelFormat::v210, width), height, [&](MutableRows out, KernelSet set) {
            planar10ToV210(planar.rows(), out, width, height, set);
        });
        // The packer gets the same words as the kernel, and a row is compared over its whole
        // groups, so the padding of a partial group must agree as well.
        auto reference = Plane::destination(rowBytes(PixelFormat::v210, width), height);
        for (int r = 0; r < height; ++r)
            v210::packRow(planar.y.words(r), planar.cb.words(r), planar.cr.words(r), width, reference.row(r));
        EXPECT_TRUE(sameContent(ours, reference));
    });
}

TEST(PictureKernels, EveryEightBitColourIsWithinOneLevelOfLibswscale) {
    // Every Y' with every Cb Cr pair: rows of all 256 luma codes, one chroma pair per row, in
    // pictures of 4096 rows. BT.709 takes all of them, the other matrices every fourth picture.
    const int width = 256, height = 4096;
    auto source = Plane::source(rowBytes(PixelFormat::uyvy422, width), height);
    // There are 65536 chroma pairs, so 16 pictures of 4096 rows; one source plane is filled anew
    // for each to limit the memory used.
    for (int chunk = 0; chunk < 65536 / height; ++chunk) {
        for (int r = 0; r < height; ++r) {
            const int pair = chunk * height + r;
            for (int c = 0; c < width / 2; ++c) {
                uint8_t* q = source.row(r) + 4 * c;
                // The low byte of the pair number is Cb and the high byte Cr: row 564 of chunk 1
                // is pair 4660, with Cb 52 and Cr 18. Luma 2c and 2c + 1 count from 0 to 255 along
                // the row, so the column is the luma code.
                q[0] = uint8_t(pair & 0xFF), q[1] = uint8_t(2 * c), q[2] = uint8_t(pair >> 8), q[3] = uint8_t(2 * c + 1);
            }
        }
        for (VideoColorspace colorspace : allVideoColorspaces) {
            // Chunks 0, 4, 8 and 12 remain for the other matrices, which means Cr from 0 to 15, 64
            // to 79, 128 to 143 and 192 to 207, each with the full range of Cb.
            if (colorspace != VideoColorspace::rec709 && chunk % 4 != 0) continue;
            auto ours = Plane::destination(size_t(width) * 4, height);
            // No kernel set is named, so this runs the function's default one.
            uyvyToBgra(source.rows(), ours.mutableRows(), width, height, colorspace);
            auto reference = swscalePacked(source, AV_PIX_FMT_UYVY422, AV_PIX_FMT_BGRA, size_t(width) * 4, width,
                                           colorspace, false, true);
            auto d = bgraDifference(ours, reference, [&](int r, int x) {
                const int pair = chunk * height + r;
                return exactRgb(x, pair & 0xFF, pair >> 8, 8, colorspace);
            });
            ASSERT_LE(d.largest, 1) << velmorant::toString(colorspace) << " chunk " << chunk << ": " << d;
        }
    }
}

TEST(PictureKernels, BandsOfAPictureMatchTheWhole) {
    // Rows handed over as bands, each from its own first row, give the picture converted whole.
    const int width = 333, height = 37;
    auto source = uyvyOf(ycbcrPicture(Kind::random, width, height, 8, 99), width);
    // The second picture is copied before anything is converted, so both start out full of guard
    // bytes and a row that no band covers would differ.
    auto whole = Plane::destination(size_t(width) * 4, height), banded = whole;
    uyvyToBgra(source.rows(), whole.mutableRows(), width, height, VideoColorspace::rec601);
    // 37 rows give bands of 10, 10, 10 and 7, so the last band is shorter than the others.
    for (int begin = 0; begin < height; begin += 10) {
        const int rows = std::min(10, height - begin);
        // A band is just a pointer to its first row with the unchanged stride and its own row
        // count; the kernel is not told where in the picture it lies, so its result must not
        // depend on that.
        uyvyToBgra({source.row(begin), source.stride}, {banded.row(begin), banded.stride}, width, rows,
                   VideoColorspace::rec601);
    }
    EXPECT_TRUE(sameContent(whole, banded));
    EXPECT_EQ(banded.damagedGuard(), "");
}
