#pragma once
// The matrix of a capture colour space for conversions in and out of 4:2:2: libswscale's, and
// the letterbox transfer's.
extern "C" {
#include <libswscale/swscale.h>
}

#include "base/LetterboxTransfer.h"
#include "capture/CaptureFormat.h"

namespace velmorant {

inline int swsColorspace(VideoColorspace space) {
    switch (space) {
        case VideoColorspace::rec601: return SWS_CS_ITU601;
        case VideoColorspace::rec709: return SWS_CS_ITU709;
        case VideoColorspace::rec2020: return SWS_CS_BT2020;
    }
    return SWS_CS_ITU709;
}

/// Standard definition takes BT.601, everything else BT.709 (the transfer's nearest for 2020).
inline LetterboxTransfer::Matrix letterboxMatrix(VideoColorspace space) {
    return space == VideoColorspace::rec601 ? LetterboxTransfer::Matrix::bt601 : LetterboxTransfer::Matrix::bt709;
}

}  // namespace velmorant
