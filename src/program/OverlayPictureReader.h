#pragma once
// Reads the picture an overlay slot shows. The engine only sees this interface; the decoding
// backend is handed in by the application.
#include <filesystem>

#include "base/PixelBuffer.h"

namespace velmorant {

class OverlayPictureReader {
public:
    /// Larger pictures (the very large ones too) are read scaled down, never at full size, so
    /// that their longer side is this long.
    static constexpr int maxReadSide = 4096;

    virtual ~OverlayPictureReader() = default;
    /// The first picture of the file as BGRA with premultiplied alpha; none when it cannot be
    /// read. Slow: called off the main thread, from one thread at a time.
    virtual PixelBufferRef read(const std::filesystem::path& file) const = 0;
};

}  // namespace velmorant
