#pragma once
// Pictures for the video surface tests: flat 4:2:2 8-bit ('2vuy') frames of one colour, and a
// frame in a layout the surface cannot convert.
#include <algorithm>
#include <cstdint>

#include <QColor>
#include <QImage>

#include "base/PixelBuffer.h"
#include "capture/DisplayFrame.h"
#include "capture/FrameRate.h"

namespace velmorant::test {

/// A `width` × `height` picture of one Y'CbCr colour at `fps`.
inline DisplayFrame flatUYVYFrame(int width, int height, uint8_t y, uint8_t cb, uint8_t cr, double fps = 59.94) {
    auto buffer = PixelBuffer::create(PixelFormat::uyvy422, width, height);
    for (int row = 0; row < height; ++row) {
        uint8_t* line = buffer->data() + row * buffer->stride();
        for (int pair = 0; pair < (width + 1) / 2; ++pair) {
            line[4 * pair] = cb;
            line[4 * pair + 1] = y;
            line[4 * pair + 2] = cr;
            line[4 * pair + 3] = y;
        }
    }
    DisplayFrame frame;
    frame.pixelBuffer = buffer;
    frame.format.width = width;
    frame.format.height = height;
    frame.format.frameRate = FrameRate::fromFps(fps);
    return frame;
}

/// Video white and a mid grey in limited range.
inline DisplayFrame whiteFrame(int width, int height, double fps = 59.94) {
    return flatUYVYFrame(width, height, 235, 128, 128, fps);
}
inline DisplayFrame greyFrame(int width, int height, double fps = 29.97) {
    return flatUYVYFrame(width, height, 126, 128, 128, fps);
}

/// A 4:2:0 bi-planar picture: no conversion to BGRA exists for it.
inline DisplayFrame unconvertibleFrame(int width, int height) {
    DisplayFrame frame;
    frame.pixelBuffer = PixelBuffer::create(PixelFormat::nv12, width, height);
    frame.format.width = width;
    frame.format.height = height;
    frame.format.frameRate = FrameRate::fromFps(59.94);
    return frame;
}

/// Grey level of a pixel (its green channel: the test pictures are neutral).
inline int level(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)).green(); }

}  // namespace velmorant::test
