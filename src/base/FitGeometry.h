#pragma once
// Where a picture lands when it is fitted whole into a frame of another size: scaled by one
// factor, centred, never cropped or stretched.

namespace velmorant {

struct FitGeometry {
    double scale = 1;
    int x = 0, y = 0, width = 0, height = 0;  // the scaled picture inside the frame
};

/// Where a `sourceWidth` × `sourceHeight` picture lands in a `width` × `height` frame:
/// scale = min(width ÷ source width, height ÷ source height), centred.
FitGeometry aspectFit(int sourceWidth, int sourceHeight, int width, int height);

}  // namespace velmorant
