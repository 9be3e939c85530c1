/*
 * Reads the ID3 tag at the head of a packed-audio segment to find where the audio starts and which
 * timestamp it carries. Without a tag the result keeps its defaults.
 */
#include "ingest/ts/PackedAudio.h"

#include <algorithm>
#include <cstring>

namespace velmorant {

namespace {
int64_t synchsafe(const uint8_t* b) {
    // Seven bits count in each byte: 00 00 02 01 is 257, not 513.
    return (int64_t(b[0] & 0x7F) << 21) | (int64_t(b[1] & 0x7F) << 14) | (int64_t(b[2] & 0x7F) << 7) | (b[3] & 0x7F);
}
int64_t bigEndian32(const uint8_t* b) {
    return (int64_t(b[0]) << 24) | (int64_t(b[1]) << 16) | (int64_t(b[2]) << 8) | b[3];
}
}  // namespace

PackedAudio::Timestamp PackedAudio::timestamp(std::span<const uint8_t> bytes) {
    Timestamp result;
    const auto n = int64_t(bytes.size());
    const uint8_t* b = bytes.data();
    if (n < 10 || std::memcmp(b, "ID3", 3) != 0) return result;
    const int64_t tagEnd = synchsafe(b + 6) + 10;
    const int64_t footer = (b[5] & 0x10) ? 10 : 0;
    const int64_t limit = std::min(tagEnd, n);
    // Set before the frames are read, so a malformed frame still leaves the audio's start known.
    result.audioStart = std::min(tagEnd + footer, n);
    // Version 4 tags write frame sizes synchsafe, earlier ones as plain integers.
    const bool synchsafeSizes = b[3] >= 4;
    const size_t ownerLength = std::strlen(timestampOwner);
    if (limit < 20) return result;
    for (int64_t frame = 10; frame + 10 <= limit;) {
        const uint8_t* header = b + frame;
        const int64_t size = synchsafeSizes ? synchsafe(header + 4) : bigEndian32(header + 4);
        const int64_t body = frame + 10;
        if (size == 0 || body + size > limit) break;
        if (std::memcmp(header, "PRIV", 4) == 0 && size >= 53 &&
            std::memcmp(b + body, timestampOwner, ownerLength) == 0) {
            // The identifier, its terminating zero, then 8 bytes of which the low 33 bits count.
            const uint8_t* v = b + body + ownerLength + 1;
            // Bit 32 of the timestamp is the lowest bit of the first four bytes.
            const int64_t high = bigEndian32(v) & 1;
            result.pts = (high << 32) | bigEndian32(v + 4);
        }
        frame = body + size;
    }
    return result;
}

}  // namespace velmorant
