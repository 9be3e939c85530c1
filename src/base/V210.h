#pragma once
// The v210 layout (4:2:2 10-bit, six pixels in each 16-byte group of four little-endian
// 32-bit words) and its conversion to and from planar 16-bit 4:2:2 rows, the layout FFmpeg
// calls yuv422p10le, and packing from 8-bit '2vuy' rows. FFmpeg has no pixel format for v210
// itself.
//
// Words of one group, components in bits 0-9, 10-19 and 20-29:
//   w0: Cb0 Y0 Cr0   w1: Y1 Cb1 Y2   w2: Cr1 Y3 Cb2   w3: Y4 Cr2 Y5
#include <cstddef>
#include <cstdint>

namespace velmorant::v210 {

constexpr int pixelsPerGroup = 6;
constexpr size_t bytesPerGroup = 16;

/// Groups that carry a row of `width` pixels: (width + 5) / 6.
constexpr int groupCount(int width) { return (width + pixelsPerGroup - 1) / pixelsPerGroup; }
/// Bytes of one row as stored (rows padded to 48 pixels, 128 bytes).
constexpr size_t rowBytes(int width) { return size_t((width + 47) / 48) * 128; }

/// Unpacks one row of `width` pixels: `width` luma samples into `y` and (width + 1) / 2
/// samples each into `cb` and `cr`, 10-bit values in 16-bit words. Reads only the groups
/// that `width` needs.
void unpackRow(const uint8_t* src, int width, uint16_t* y, uint16_t* cb, uint16_t* cr);

/// Packs one planar row into v210 (the inverse of unpackRow); the padding of the last group
/// repeats the last pixel. Values above 1023 are clipped.
void packRow(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, int width, uint8_t* dst);

/// Packs one row of `width` 8-bit 4:2:2 pixels in '2vuy' byte order (Cb Y Cr Y …, the order
/// v210 stores its components in) into v210, each value scaled to 10 bits. Pixels past
/// `width` in the last group are black (Y 64, Cb/Cr 512); only the groups `width` needs are written.
void packRow2vuy(const uint8_t* src, int width, uint8_t* dst);

}  // namespace velmorant::v210
