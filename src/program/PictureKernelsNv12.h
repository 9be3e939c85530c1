#pragma once
// Conversions of 4:2:2 and BGRA rows into NV12 (8-bit 4:2:0: a luma plane and a plane of Cb/Cr
// pairs at half the height), for an encoder that takes pictures of the size they come in.
// Each call converts `rows` rows from an even row of the picture, so that callers can split a
// picture into bands of whole row pairs.
//
// - Y'CbCr stays video range with its own matrix; only the depth and the chroma siting change.
// - Luma: 10 → 8 bits rounds, (v + 2) / 4 and at most 255; 8-bit luma is copied.
// - Chroma of a pair of rows is the mean of the two rows' Cb and Cr, rounded once to 8 bits
//   ((a + b + 4) / 8 from 10 bits, (a + b + 1) / 2 from 8); an odd picture's last row gives its
//   own chroma (as a lone row: 10 → 8 bits as luma is).
// - BGRA is taken to '2vuy' with bgraToUyvy (full-range R'G'B' in, video range out in the given
//   matrix), then as '2vuy'.
// The loops are integer arithmetic the compiler vectorises; the AVX2 clone chosen at run time
// gives the same bytes as the plain one. Only the source bytes of `width` pixels per row are
// read, and only `width` luma bytes and (width + 1) / 2 Cb/Cr pairs per row are written.
#include "capture/CaptureFormat.h"
#include "program/PictureKernels.h"

namespace velmorant::kernels {

/// The destination of an NV12 conversion: `rows` luma rows and (rows + 1) / 2 chroma rows.
struct Nv12Rows {
    MutableRows luma;
    MutableRows chroma;
};

void v210ToNv12(Rows source, const Nv12Rows& destination, int width, int rows);
void uyvyToNv12(Rows source, const Nv12Rows& destination, int width, int rows);
void bgraToNv12(Rows source, const Nv12Rows& destination, int width, int rows, VideoColorspace colorspace);

}  // namespace velmorant::kernels
