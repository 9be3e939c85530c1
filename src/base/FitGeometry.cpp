#include "base/FitGeometry.h"

#include <algorithm>
#include <cmath>

namespace velmorant {

FitGeometry aspectFit(int sourceWidth, int sourceHeight, int width, int height) {
    FitGeometry g;
    if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0) return g;
    g.scale = std::min(double(width) / sourceWidth, double(height) / sourceHeight);
    g.width = std::clamp(int(std::lround(sourceWidth * g.scale)), 1, width);
    g.height = std::clamp(int(std::lround(sourceHeight * g.scale)), 1, height);
    g.x = (width - g.width) / 2;
    g.y = (height - g.height) / 2;
    return g;
}

}  // namespace velmorant
