#include "program/PictureKernelsNv12.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/V210.h"

namespace velmorant::kernels {

namespace {

// AVX2 where the processor has it, picked at load time; the loops stay plain C++ so that both
// clones compute the same bytes.
#define VECTOR_CLONES __attribute__((target_clones("avx2", "default")))

inline uint8_t clip8(int v) { return uint8_t(v > 255 ? 255 : v); }

VECTOR_CLONES void lumaTo8(const uint16_t* __restrict y, int width, uint8_t* __restrict out) {
    for (int i = 0; i < width; ++i) out[i] = clip8((y[i] + 2) >> 2);
}

// Two rows' 10-bit chroma (the same row twice for a lone last row) into 8-bit Cb/Cr pairs.
VECTOR_CLONES void chromaTo8(const uint16_t* __restrict cb0, const uint16_t* __restrict cr0,
                             const uint16_t* __restrict cb1, const uint16_t* __restrict cr1, int pairs,
                             uint8_t* __restrict out) {
    for (int i = 0; i < pairs; ++i) {
        out[2 * i] = clip8((cb0[i] + cb1[i] + 4) >> 3);
        out[2 * i + 1] = clip8((cr0[i] + cr1[i] + 4) >> 3);
    }
}

VECTOR_CLONES void uyvyLuma(const uint8_t* __restrict src, int width, uint8_t* __restrict out) {
    for (int i = 0; i < width; ++i) out[i] = src[2 * i + 1];
}

VECTOR_CLONES void uyvyChroma(const uint8_t* __restrict a, const uint8_t* __restrict b, int pairs,
                              uint8_t* __restrict out) {
    for (int i = 0; i < pairs; ++i) {
        out[2 * i] = uint8_t((a[4 * i] + b[4 * i] + 1) >> 1);
        out[2 * i + 1] = uint8_t((a[4 * i + 2] + b[4 * i + 2] + 1) >> 1);
    }
}

// Scratch rows reused by each thread: the bands of one picture run on several threads at once.
template <class T>
T* scratch(size_t size) {
    thread_local std::vector<T> items;
    if (items.size() < size) items.resize(size);
    return items.data();
}

// Rows r and r + 1 of '2vuy' (`b` null: r is the picture's last row) into NV12.
void uyvyRows(const uint8_t* a, const uint8_t* b, const Nv12Rows& d, int width, int r) {
    uyvyLuma(a, width, d.luma.row(r));
    if (b) uyvyLuma(b, width, d.luma.row(r + 1));
    uyvyChroma(a, b ? b : a, (width + 1) / 2, d.chroma.row(r / 2));
}

}  // namespace

void v210ToNv12(Rows source, const Nv12Rows& d, int width, int rows) {
    if (width <= 0) return;
    const int pairs = (width + 1) / 2;
    uint16_t* words = scratch<uint16_t>(2 * (size_t(width) + 2 * size_t(pairs)));
    uint16_t *y0 = words, *cb0 = y0 + width, *cr0 = cb0 + pairs;
    uint16_t *y1 = cr0 + pairs, *cb1 = y1 + width, *cr1 = cb1 + pairs;
    for (int r = 0; r < rows; r += 2) {
        v210::unpackRow(source.row(r), width, y0, cb0, cr0);
        lumaTo8(y0, width, d.luma.row(r));
        if (r + 1 < rows) {
            v210::unpackRow(source.row(r + 1), width, y1, cb1, cr1);
            lumaTo8(y1, width, d.luma.row(r + 1));
            chromaTo8(cb0, cr0, cb1, cr1, pairs, d.chroma.row(r / 2));
        } else {
            chromaTo8(cb0, cr0, cb0, cr0, pairs, d.chroma.row(r / 2));
        }
    }
}

void uyvyToNv12(Rows source, const Nv12Rows& d, int width, int rows) {
    if (width <= 0) return;
    for (int r = 0; r < rows; r += 2) uyvyRows(source.row(r), r + 1 < rows ? source.row(r + 1) : nullptr, d, width, r);
}

void bgraToNv12(Rows source, const Nv12Rows& d, int width, int rows, VideoColorspace colorspace) {
    if (width <= 0) return;
    const size_t uyvyBytes = size_t((width + 1) / 2) * 4;
    uint8_t* uyvy = scratch<uint8_t>(2 * uyvyBytes);
    for (int r = 0; r < rows; r += 2) {
        const bool pair = r + 1 < rows;
        bgraToUyvy({source.row(r), source.stride}, {uyvy, uyvyBytes}, width, pair ? 2 : 1, colorspace);
        uyvyRows(uyvy, pair ? uyvy + uyvyBytes : nullptr, d, width, r);
    }
}

}  // namespace velmorant::kernels
