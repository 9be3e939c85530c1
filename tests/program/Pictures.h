#pragma once
// Generated test pictures: colour bars in every capture layout, solid and patterned BGRA.
#include <array>
#include <cstdint>
#include <vector>

#include "base/PixelBuffer.h"
#include "capture/CaptureFormat.h"

namespace velmorant::test {

using Rgb = std::array<double, 3>;  // 0 … 1
using Bgra = std::array<uint8_t, 4>;

/// Seven 75 % bars: white, yellow, cyan, green, magenta, red, blue.
const std::vector<Rgb>& bars75();

/// Video-range Y'CbCr codes (8-bit) of an R'G'B' colour under a colour space's matrix.
std::array<int, 3> ycbcr8(const Rgb& rgb, VideoColorspace colorspace);

/// Vertical bars of `colours`, equal widths, encoded in `layout` (Y'CbCr layouts with the
/// matrix of `colorspace`, 10-bit as the 8-bit codes × 4).
PixelBufferRef barsPicture(PixelFormat layout, int width, int height, const std::vector<Rgb>& colours,
                           VideoColorspace colorspace = VideoColorspace::rec709);

/// A BGRA picture of one colour.
PixelBufferRef solid(int width, int height, Bgra pixel);
/// A BGRA picture whose every byte depends on its position (and on `seed`).
PixelBufferRef patterned(int width, int height, int seed = 0);

Bgra pixelAt(const PixelBuffer& buffer, int x, int y);
/// Largest difference of any channel between two BGRA pixels.
int difference(Bgra a, Bgra b);
/// True when both BGRA pictures have the same size and bytes in every row.
bool samePicture(const PixelBuffer& a, const PixelBuffer& b);

}  // namespace velmorant::test
