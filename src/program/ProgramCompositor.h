#pragma once
// Renders one Program picture from an optional outgoing and an incoming picture: the mixes of
// fades and dissolves, the clock's darkened pictures and plain conversions to BGRA. One
// instance renders on one thread at a time; every owner has its own.
#include <optional>

#include "base/PixelBuffer.h"
#include "program/ProgramFrame.h"
#include "program/TransitionStyle.h"

namespace velmorant {

class ProgramCompositor {
public:
    virtual ~ProgramCompositor() = default;
    /// A new 32-bit BGRA picture the size of `to`, or null on any failure (callers then use
    /// the unmixed picture). `progress` is not clamped.
    virtual PixelBufferRef render(const std::optional<ProgramFrame>& from, const ProgramFrame& to,
                                  const TransitionStyle& style, double progress) = 0;
};

}  // namespace velmorant
