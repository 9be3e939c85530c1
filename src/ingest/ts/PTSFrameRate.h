#pragma once
// The frame rate of a run of 90 kHz picture timestamps: the median of the differences between
// neighbours (1 to 17,999 ticks kept), snapped to the standard rates; 30 fps when none is kept.
#include <cstdint>
#include <span>

#include "capture/FrameRate.h"

namespace velmorant {

FrameRate ptsFrameRate(std::span<const int64_t> pts);

}  // namespace velmorant
