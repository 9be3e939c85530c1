#pragma once
// Titles drawn with QPainter into a premultiplied BGRA picture, in DejaVu Sans (bold for the
// first line). Needs a QGuiApplication; without one no title is drawn.
#include <memory>
#include <mutex>

#include "program/TitleLayout.h"
#include "program/TitleRenderer.h"

namespace velmorant {

/// Widths of lines set in DejaVu Sans, 1 point = 1 pixel.
class QtTextMeasurer final : public TextMeasurer {
public:
    double width(std::string_view text, double size, TitleFontWeight weight) const override;
};

class QtTitleRenderer final : public TitleRenderer {
public:
    PixelBufferRef image(const TitleContent& title, int width, int height) const override;
    /// Draws a computed layout into a new picture; none for an empty layout size.
    PixelBufferRef draw(const TitleLayout& layout) const;

private:
    // Pictures are recycled: a fresh frame-sized allocation can stall for tens of
    // milliseconds on a busy machine (page faults), which would hold up a Program picture.
    PixelBufferRef makeBuffer(int width, int height) const;
    mutable std::mutex poolMutex_;
    mutable std::shared_ptr<PixelBufferPool> pool_;
};

}  // namespace velmorant
