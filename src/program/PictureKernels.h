#pragma once
// Fixed-point kernels for the conversions on the Program path, working on rows given by a
// pointer and a stride in bytes, so that callers can split a picture into bands:
//   '2vuy' (UYVY) → BGRA, v210 → BGRA, BGRA → '2vuy', v210 ↔ '2vuy', and planar 4:2:2 10-bit
//   (16-bit words, as libavcodec decodes ProRes) → '2vuy' and → v210.
//
// Colour handling (the same as PictureConverter documents):
// - Y'CbCr → BGRA reads video range (8-bit Y' 16-235, Cb/Cr 16-240; 10-bit × 4) with the
//   matrix of the colour space and gives full-range R'G'B', opaque. Each pixel takes the
//   chroma of its own pair.
// - BGRA → '2vuy' is the inverse: full-range R'G'B' in, video range out; the chroma of a pair
//   is that of the mean of its two pixels (a lone last pixel of an odd row: its own); alpha is
//   ignored.
// - 10 → 8 bits rounds, (v + 2) / 4 and at most 255; 8 → 10 bits is v × 4. No matrix.
//
// Each kernel has two forms with identical results: a plain loop (the reference, and the
// fallback) and an AVX2 form chosen at run time when the processor has it. Both read only the
// bytes a row of `width` pixels occupies and write only those of the destination row:
// `width` pixels of BGRA, (width + 1) / 2 pairs of '2vuy', (width + 5) / 6 groups of v210.
#include <cstddef>
#include <cstdint>

#include "capture/CaptureFormat.h"

namespace velmorant {
class RowWorkers;
}

namespace velmorant::kernels {

enum class KernelSet { plain, avx2 };

/// The fastest set this processor runs.
KernelSet bestKernelSet();
/// Whether this processor runs `set`.
bool isAvailable(KernelSet set);

/// Rows of 8-bit samples: a pointer to the first row and the distance between rows in bytes.
struct Rows {
    const uint8_t* data;
    size_t stride;
    const uint8_t* row(int y) const { return data + stride * size_t(y); }
};
struct MutableRows {
    uint8_t* data;
    size_t stride;
    uint8_t* row(int y) const { return data + stride * size_t(y); }
};
/// Planar 4:2:2 10-bit rows: `width` Y' words and (width + 1) / 2 Cb and Cr words per row,
/// values 0-1023; strides in bytes.
struct Planar10Rows {
    const uint16_t* y;
    const uint16_t* cb;
    const uint16_t* cr;
    size_t yStride, cbStride, crStride;
};

void uyvyToBgra(Rows source, MutableRows destination, int width, int rows, VideoColorspace colorspace,
                KernelSet set = bestKernelSet());
void v210ToBgra(Rows source, MutableRows destination, int width, int rows, VideoColorspace colorspace,
                KernelSet set = bestKernelSet());
/// The padding luma of an odd row's last pair repeats the last pixel.
void bgraToUyvy(Rows source, MutableRows destination, int width, int rows, VideoColorspace colorspace,
                KernelSet set = bestKernelSet());
/// The padding luma of an odd row's last pair repeats the last pixel.
void v210ToUyvy(Rows source, MutableRows destination, int width, int rows, KernelSet set = bestKernelSet());
/// Pixels past `width` in the last group are black (Y' 64, Cb/Cr 512).
void uyvyToV210(Rows source, MutableRows destination, int width, int rows, KernelSet set = bestKernelSet());
/// The padding luma of an odd row's last pair repeats the last pixel.
void planar10ToUyvy(const Planar10Rows& source, MutableRows destination, int width, int rows,
                    KernelSet set = bestKernelSet());
/// Pixels past `width` in the last group repeat the last pixel; values above 1023 are clipped.
void planar10ToV210(const Planar10Rows& source, MutableRows destination, int width, int rows,
                    KernelSet set = bestKernelSet());

/// Bands worth splitting a conversion of a picture of this size into on `workers`: one up to
/// about 600 000 pixels, then one per 600 000, at most one per worker plus the caller.
int bandsFor(int width, int height, const RowWorkers& workers);

}  // namespace velmorant::kernels
