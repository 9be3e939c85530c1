#pragma once
// Fitting a picture into a frame of another size: scaled by one factor so it fits whole,
// centred, never cropped or stretched; the rest of the frame is filled with a background.
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

#include "base/FitGeometry.h"
#include "base/PixelBuffer.h"

struct SwsContext;

namespace velmorant {

/// Scales BGRA pictures into BGRA frames with libswscale (bilinear), keeping one scaler per
/// pair of sizes. Premultiplied pictures stay premultiplied. One thread at a time.
class AspectFitScaler {
public:
    /// Background of the uncovered parts, as a BGRA pixel in memory order.
    static constexpr uint32_t transparent = 0x00000000;
    static constexpr uint32_t opaqueBlack = 0xFF000000;

    AspectFitScaler() = default;
    ~AspectFitScaler();
    AspectFitScaler(const AspectFitScaler&) = delete;
    AspectFitScaler& operator=(const AspectFitScaler&) = delete;

    /// `source` fitted into a `width` × `height` frame: `source` itself when it already has
    /// that size, else a new picture (none for an empty size or a source that is not BGRA).
    PixelBufferRef fit(const PixelBufferRef& source, int width, int height, uint32_t background);

    size_t scalerCount() const { return scalers_.size(); }

private:
    using Key = std::tuple<int, int, int, int>;
    std::map<Key, SwsContext*> scalers_;
    // Output pictures are recycled per frame size (a fresh frame-sized allocation can stall).
    std::map<std::pair<int, int>, std::shared_ptr<PixelBufferPool>> pools_;
};

}  // namespace velmorant
