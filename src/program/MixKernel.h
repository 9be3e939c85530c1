#pragma once
// The per-pixel mixes of Program transitions on 8-bit BGRA pictures, on the CPU.
//
// Mixing happens on the stored (gamma-encoded) values, channel by channel, with the progress
// clamped to 0 … 1 and turned into a weight in 1/256 steps, so the ends are exact:
// - dissolve: from + (to − from) × p; p 0 gives `from`, p 1 gives `to`, byte for byte, and
//   the same picture at both ends gives that picture. Alpha is mixed like the colours.
// - throughBlack: from × max(0, 1 − 2p) + to × max(0, 2p − 1); black exactly at p = 0.5, the
//   outgoing picture before it and the incoming one after it.
// - fadeUp: to × p, black at 0, the picture at 1.
// The two fades treat Program as opaque: their alpha is always 255.
#include <cstdint>

#include "base/PixelBuffer.h"
#include "base/RowWorkers.h"

namespace velmorant {

enum class MixMode : uint32_t { fadeUp = 0, throughBlack = 1, dissolve = 2 };

/// Mixes rows [begin, end) of three BGRA pictures of the same size into `out`. For fadeUp
/// only `to` is read. `out` is a buffer of its own.
void mixRows(const PixelBuffer& from, const PixelBuffer& to, PixelBuffer& out, MixMode mode, double progress,
             int begin, int end);

/// The whole picture, split into `slices` bands on `workers`.
void mixFrames(const PixelBuffer& from, const PixelBuffer& to, PixelBuffer& out, MixMode mode, double progress,
               RowWorkers& workers, int slices);

}  // namespace velmorant
