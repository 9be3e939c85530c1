#pragma once
// Converts pictures in any of the four capture layouts to 8-bit BGRA on the CPU.
//
// Colour handling, fixed once for the whole Program path:
// - 4:2:2 pictures (8-bit "2vuy" and 10-bit "v210") are read as video range (Y' 16-235,
//   Cb/Cr 16-240 in 8-bit terms; 64-940 and 64-960 in 10-bit) with the matrix of the picture's
//   colour space: BT.601 (rec601), BT.709 (rec709) or BT.2020 non-constant luminance (rec2020).
// - The result is full-range R'G'B' in the picture's own transfer curve; there is no colour
//   management and no gamut conversion, so a BT.2020 picture keeps its primaries.
// - BGRA is taken as it is; ARGB has its bytes reordered. Both keep their alpha; 4:2:2
//   pictures come out opaque.
// The 8-bit layout goes straight through libswscale; v210, which FFmpeg has no pixel format
// for, is unpacked to planar 16-bit 4:2:2 rows by our own unpacker and then converted by
// libswscale. Large pictures are converted in horizontal bands on a small worker pool.
#include <memory>
#include <optional>
#include <vector>

#include "base/PixelBuffer.h"
#include "base/RowWorkers.h"
#include "capture/CaptureFormat.h"

struct SwsContext;

namespace velmorant {

class PictureConverter {
public:
    explicit PictureConverter(RowWorkers& workers = RowWorkers::shared());
    ~PictureConverter();
    PictureConverter(const PictureConverter&) = delete;
    PictureConverter& operator=(const PictureConverter&) = delete;

    /// The capture layout a buffer holds, when it is one the converter reads.
    static std::optional<CapturePixelFormat> layoutOf(const PixelBuffer& buffer);

    /// Source units per row that a conversion walks: pairs of pixels for 4:2:2 8-bit
    /// ((width + 1) / 2), six-pixel groups for v210 ((width + 5) / 6), pixels otherwise.
    static int sourceUnits(CapturePixelFormat format, int width);

    /// Bands a picture of this size is split into: one up to 1920 × 1080, more above.
    int slicesFor(int width, int height) const;

    /// Converts `source` into `destination`, a BGRA buffer of the same size. False (and the
    /// destination untouched) when the source layout has no conversion or the sizes differ.
    /// One instance converts on one thread at a time.
    bool convert(const PixelBuffer& source, VideoColorspace colorspace, PixelBuffer& destination);

private:
    struct Band;
    bool convertBand(Band& band, const PixelBuffer& source, CapturePixelFormat layout, VideoColorspace colorspace,
                     PixelBuffer& destination, int begin, int end);

    RowWorkers& workers_;
    std::vector<std::unique_ptr<Band>> bands_;
};

}  // namespace velmorant
