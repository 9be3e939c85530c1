#pragma once
// The switcher's picture buffers: its pools, and bringing one input picture into a working
// buffer of the output size and layout (letterboxed, black bands where the aspect ratios differ).
// Black fills are `fillBlack` of LetterboxTransfer.h.
#include <cstddef>
#include <memory>

#include "base/PixelBuffer.h"
#include "base/LetterboxTransfer.h"

namespace velmorant::SwitcherPictures {

/// Buffers a switcher pool keeps for reuse at least: pictures pass on to the compositor and the
/// outputs by reference, and come back when the last holder lets go.
constexpr size_t minimumBufferCount = 6;
/// Working buffers one pool hands out at most at once, so a stalled consumer cannot make the
/// switcher allocate without bound.
constexpr size_t workingBufferLimit = 16;

/// A pool of `format` buffers of `width` × `height` (64-byte aligned rows) that keeps at least
/// `minimumBufferCount` for reuse; none for a size it cannot make.
std::shared_ptr<PixelBufferPool> pool(int width, int height, PixelFormat format);

/// width ÷ height, a height below 2 counted as 1.
double aspectRatio(int width, int height);

/// `source` in a buffer from `pool`: filled black first when the aspect ratios differ by more
/// than 0.000001, then letterboxed into it by `transfer`. None without a source, when the pool
/// has handed out `allocationLimit` buffers already, or when the transfer fails.
PixelBufferRef workingCopy(const PixelBufferRef& source, PixelBufferPool& pool, PixelTransferSession& transfer,
                           size_t allocationLimit = workingBufferLimit);

}  // namespace velmorant::SwitcherPictures
