#pragma once
// Overlay pictures read with Qt's image reader: the first picture of the file, scaled down
// while it is read when it is large, as premultiplied BGRA.
#include "program/OverlayPictureReader.h"

namespace velmorant {

class QtOverlayPictureReader final : public OverlayPictureReader {
public:
    PixelBufferRef read(const std::filesystem::path& file) const override;
};

}  // namespace velmorant
