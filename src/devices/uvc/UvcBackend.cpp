/*
 * Turns four-character codes into text and builds frame-rate ranges, deriving each rate as the
 * reciprocal of its frame duration.
 */
#include "devices/uvc/UvcBackend.h"

namespace velmorant {

std::string UvcFourcc::text(uint32_t fourcc) {
    std::string out(4, '.');
    for (int i = 0; i < 4; ++i) {
        const char c = char((fourcc >> (8 * i)) & 0xff);
        if (c >= 0x20 && c < 0x7f) out[size_t(i)] = c;
    }
    return out;
}

UvcFrameRateRange UvcFrameRateRange::discrete(int64_t numerator, int32_t denominator) {
    const MediaTime d = MediaTime::make(numerator, denominator);
    return between(d, d);
}

UvcFrameRateRange UvcFrameRateRange::between(MediaTime fastest, MediaTime slowest) {
    UvcFrameRateRange r;
    r.minFrameDuration = fastest;
    r.maxFrameDuration = slowest;
    // The shorter duration gives the higher rate: 1/60 s and 1/30 s become 60 and 30.
    r.maxFrameRate = 1.0 / fastest.seconds();
    r.minFrameRate = 1.0 / slowest.seconds();
    return r;
}

}  // namespace velmorant
