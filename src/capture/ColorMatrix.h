#pragma once
// The libswscale matrix of a capture colour space, for conversions in and out of 4:2:2.
extern "C" {
#include <libswscale/swscale.h>
}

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

}  // namespace velmorant
