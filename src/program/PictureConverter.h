#pragma once
// Converts pictures between the capture layouts on the CPU, with the fixed-point kernels of
// PictureKernels: any of the four capture layouts into 8-bit BGRA, and the Program path's
// conversions into '2vuy' (from BGRA and v210) and into v210 (from '2vuy').
//
// Colour handling, fixed once for the whole Program path:
// - 4:2:2 pictures (8-bit "2vuy" and 10-bit "v210") are read as video range (Y' 16-235,
//   Cb/Cr 16-240 in 8-bit terms; 64-940 and 64-960 in 10-bit) with the matrix of the picture's
//   colour space: BT.601 (rec601), BT.709 (rec709) or BT.2020 non-constant luminance (rec2020).
// - The result is full-range R'G'B' in the picture's own transfer curve; there is no colour
//   management and no gamut conversion, so a BT.2020 picture keeps its primaries.
// - BGRA is taken as it is; ARGB has its bytes reordered. Both keep their alpha; 4:2:2
//   pictures come out opaque.
// - Into '2vuy', BGRA is read as full-range R'G'B' and written as video range with the same
//   matrix, each pair's chroma from the mean of its two pixels; alpha is dropped. v210 becomes
//   '2vuy' rounded to 8 bits, and '2vuy' becomes v210 with each value times 4.
// Large pictures are converted in horizontal bands on a small worker pool.
#include <optional>

#include "base/PixelBuffer.h"
#include "base/RowWorkers.h"
#include "capture/CaptureFormat.h"

namespace velmorant {

class PictureConverter {
public:
    explicit PictureConverter(RowWorkers& workers = RowWorkers::shared());
    PictureConverter(const PictureConverter&) = delete;
    PictureConverter& operator=(const PictureConverter&) = delete;

    /// The capture layout a buffer holds, when it is one the converter reads.
    static std::optional<CapturePixelFormat> layoutOf(const PixelBuffer& buffer);

    /// Source units per row that a conversion walks: pairs of pixels for 4:2:2 8-bit
    /// ((width + 1) / 2), six-pixel groups for v210 ((width + 5) / 6), pixels otherwise.
    static int sourceUnits(CapturePixelFormat format, int width);

    /// Whether `convert` turns pictures of layout `from` into `to`: every capture layout into
    /// BGRA; BGRA, v210 and '2vuy' into '2vuy'; '2vuy' and v210 into v210.
    static bool converts(PixelFormat from, PixelFormat to);

    /// Bands a picture of this size is split into: one for small pictures, up to one per
    /// worker plus the caller for large ones.
    int slicesFor(int width, int height) const;

    /// Converts `source` into `destination`, a buffer of the same size. False (and the
    /// destination untouched) when there is no such conversion or the sizes differ.
    bool convert(const PixelBuffer& source, VideoColorspace colorspace, PixelBuffer& destination);
    /// Converts into `destination` (BGRA, at most the source's width and height) only the
    /// pixels that a nearest-pixel scale to the destination's size shows: pixel (x, y) from
    /// source pixel (shownRow(x, width), shownRow(y, height)), as `convert` converts it. Only the
    /// rows shown are converted, so a picture shown far smaller than it is costs about that
    /// fraction of `convert`, and the picture made is no larger than it is shown; on the
    /// caller's thread. False (and the destination untouched) when there is no such conversion
    /// or the sizes do not fit.
    bool convertShown(const PixelBuffer& source, VideoColorspace colorspace, PixelBuffer& destination);
    /// The source row (or column) that destination row `row` of `rows` shows, as `convertShown`
    /// picks it.
    static int shownRow(int row, int rows, int sourceRows);

private:
    RowWorkers& workers_;
};

}  // namespace velmorant
