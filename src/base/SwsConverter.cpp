#include "base/SwsConverter.h"

namespace velmorant {

bool SwsConverter::convert(const uint8_t* const src[], const int srcStride[], int w, int h, AVPixelFormat srcFormat,
                           int srcCoefficients, bool srcFull, uint8_t* const dst[], const int dstStride[], int dw,
                           int dh, AVPixelFormat dstFormat, int dstCoefficients) {
    std::array<int, 9> key{w, h, int(srcFormat), srcCoefficients, int(srcFull), dw, dh, int(dstFormat), dstCoefficients};
    if (!sws_ || key != key_) {
        sws_.reset(sws_getContext(w, h, srcFormat, dw, dh, dstFormat, SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!sws_) return false;
        sws_setColorspaceDetails(sws_.get(), sws_getCoefficients(srcCoefficients), srcFull ? 1 : 0,
                                 sws_getCoefficients(dstCoefficients), 0, 0, 1 << 16, 1 << 16);
        key_ = key;
    }
    return sws_scale(sws_.get(), src, srcStride, 0, h, dst, dstStride) > 0;
}

}  // namespace velmorant
