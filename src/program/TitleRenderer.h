#pragma once
// Draws title overlays. The engine only sees this interface; the drawing backend (text needs
// a font engine) is handed in by the application.
#include "base/PixelBuffer.h"
#include "program/TitleContent.h"

namespace velmorant {

class TitleRenderer {
public:
    virtual ~TitleRenderer() = default;
    /// A `width` × `height` BGRA picture with premultiplied alpha, transparent except for the
    /// title; none when either size is 0 or less or the picture cannot be made. Callable from
    /// any thread.
    virtual PixelBufferRef image(const TitleContent& title, int width, int height) const = 0;
};

}  // namespace velmorant
