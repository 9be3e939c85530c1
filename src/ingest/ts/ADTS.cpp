/*
 * Tests each offset for a sync pattern, decodes the header found there and takes the frame only if
 * its fields hold up. A frame taken moves the scan past its whole length, a refusal by one byte.
 */
#include "ingest/ts/ADTS.h"

namespace velmorant {

std::vector<ADTS::Frame> ADTS::frames(std::span<const uint8_t> in, size_t from) {
    std::vector<Frame> out;
    const size_t n = in.size();
    const uint8_t* b = in.data();
    for (size_t p = from; p < n && n - p >= 7;) {
        if (b[p] != 0xFF || (b[p + 1] & 0xF6) != 0xF0) {
            ++p;
            continue;
        }
        Header h;
        h.headerLength = (b[p + 1] & 1) ? 7 : 9;
        h.sampleRateIndex = (b[p + 2] >> 2) & 0x0F;
        // Thirteen bits over three bytes: 80 2E FF gives 0 + 368 + 7 = 375.
        h.frameLength = ((b[p + 3] & 3) << 11) | (b[p + 4] << 3) | (b[p + 5] >> 5);
        h.objectType = (b[p + 2] >> 6) + 1;
        const int configuration = ((b[p + 2] & 1) << 2) | (b[p + 3] >> 6);
        h.channels = configuration < 1 ? 1 : configuration;
        // These checks keep the payload non-empty and within the buffer.
        if (h.sampleRateIndex > 12 || h.frameLength <= h.headerLength || size_t(h.frameLength) > n - p) {
            ++p;
            continue;
        }
        Frame frame;
        frame.header = h;
        frame.payload.assign(b + p + h.headerLength, b + p + h.frameLength);
        out.push_back(std::move(frame));
        p += size_t(h.frameLength);
    }
    return out;
}

}  // namespace velmorant
