#pragma once
// Motion-JPEG pictures made with libavcodec's encoder, as a camera sends them.
#include <cstdint>
#include <vector>

namespace velmorant::test {

/// A full-range 4:2:2 JPEG of a gradient with a flat grey box in the top-left quarter (Y 128,
/// Cb Cr 128), at the given quality (2 best .. 31).
std::vector<uint8_t> makeJpeg(int width, int height, int quality = 4);

}  // namespace velmorant::test
