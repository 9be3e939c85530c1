#pragma once
// A picture handed between engines and monitors. Copying shares the pixel buffer.
#include <cstdint>
#include <optional>

#include "base/MediaTime.h"
#include "base/PixelBuffer.h"
#include "capture/CaptureFormat.h"

namespace velmorant {

struct DisplayFrame {
    PixelBufferRef pixelBuffer;
    CaptureFormat format;
    /// The frame's number in its source: a series frame number, or a running count; 0 when
    /// the picture has no recorded number.
    int64_t frameIndex = 0;
    /// Host-clock time at which the picture was captured or made.
    MediaTime hostTime;
    bool hasValidSignal = true;
    /// Host-clock seconds at which the picture was due on screen, when the source knows it.
    std::optional<double> presentedAt;
};

}  // namespace velmorant
