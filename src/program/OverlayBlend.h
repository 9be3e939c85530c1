#pragma once
// Premultiplied source-over of an overlay picture onto a BGRA picture of the same size:
// dst = src·o + dst·(1 − αsrc·o). The opacity o scales all four channels of the overlay, which
// makes it o times as opaque.
#include "base/PixelBuffer.h"

namespace velmorant {

/// `opacity` 1 draws the overlay as it is; transparent overlay pixels leave `dst` untouched.
void blendOver(const PixelBuffer& overlay, PixelBuffer& dst, double opacity);

}  // namespace velmorant
