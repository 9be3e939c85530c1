#pragma once
// One libswscale conversion, rebuilt only when its input or output changes.
#include <array>

#include "base/FFmpeg.h"

namespace velmorant {

class SwsConverter {
public:
    /// Converts `src` (w × h in `srcFormat`, matrix `srcCoefficients`, full range when `srcFull`)
    /// into `dst` (dw × dh in `dstFormat`, matrix `dstCoefficients`, video range). The matrices are
    /// libswscale's SWS_CS_* numbers. False when libswscale refuses.
    bool convert(const uint8_t* const src[], const int srcStride[], int w, int h, AVPixelFormat srcFormat,
                 int srcCoefficients, bool srcFull, uint8_t* const dst[], const int dstStride[], int dw, int dh,
                 AVPixelFormat dstFormat, int dstCoefficients);

private:
    ffmpeg::Sws sws_;
    std::array<int, 9> key_{};
};

}  // namespace velmorant
