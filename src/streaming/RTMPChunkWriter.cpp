/*
 * Lays out a message as one full header followed by payload pieces, with a short continuation
 * header before each piece but the first. Both headers are built once in small stack arrays and
 * then copied, so the output grows only by appending and content already in it stays.
 */
#include "streaming/RTMPChunkWriter.h"

#include <algorithm>
#include <cstring>

namespace velmorant {

namespace {

constexpr uint32_t timestampFieldMaximum = 0xFFFFFF;

// Writes a basic header into `out` (room for 3 bytes); gives its length.
size_t writeBasicHeader(uint8_t fmt, uint32_t csid, uint8_t* out) {
    const uint8_t top = uint8_t(fmt << 6);
    // The one-byte form is for ids 2 to 63: 0 and 1 in these six bits announce the two longer
    // forms.
    if (csid < 64) {
        out[0] = uint8_t(top | csid);
        return 1;
    }
    const uint32_t id = csid - 64;
    if (csid < 320) {
        out[0] = top;
        out[1] = uint8_t(id);
        return 2;
    }
    // The id less 64 goes low byte first: id 320 leaves 256, written as 0 and then 1.
    out[0] = uint8_t(top | 1);
    out[1] = uint8_t(id);
    out[2] = uint8_t(id >> 8);
    return 3;
}

}  // namespace

Bytes RTMPChunkWriter::basicHeader(uint8_t fmt, uint32_t csid) {
    uint8_t header[3];
    return Bytes(header, header + writeBasicHeader(fmt, csid, header));
}

Bytes RTMPChunkWriter::chunks(const RTMPMessage& message) const {
    Bytes out;
    chunks(message, out);
    return out;
}

void RTMPChunkWriter::chunks(const RTMPMessage& message, Bytes& out) const {
    const size_t pieceSize = size_t(std::max(chunkSize, 1));
    const size_t length = message.payload.size();
    // From 0xFFFFFF on, the 24-bit field holds only the marker 0xFFFFFF and the real time follows
    // in four bytes, repeated in every continuation.
    const bool extended = message.timestamp >= timestampFieldMaximum;

    uint8_t continuation[7];
    size_t continuationLength = writeBasicHeader(3, message.csid, continuation);
    if (extended) {
        const auto ext = bigEndianBytes(message.timestamp);
        std::memcpy(continuation + continuationLength, ext.data(), 4);
        continuationLength += 4;
    }

    // Room for the largest case: basic header 3, message header 11, extended timestamp 4.
    uint8_t header[18];
    size_t headerLength = writeBasicHeader(0, message.csid, header);
    const auto put = [&](const auto& group) {
        std::memcpy(header + headerLength, group.data(), group.size());
        headerLength += group.size();
    };
    put(be24(std::min(message.timestamp, timestampFieldMaximum)));
    put(be24(uint32_t(length)));
    header[headerLength++] = uint8_t(message.type);
    // The stream id is the one little-endian field of the header.
    put(littleEndianBytes(message.streamID));
    if (extended) put(bigEndianBytes(message.timestamp));

    // Rounded up: 300 bytes at 128 make 3 pieces. An empty payload makes none, and only the header
    // goes out.
    const size_t pieces = length == 0 ? 0 : (length + pieceSize - 1) / pieceSize;
    // One allocation of the exact size, then plain copies into it (no zero fill first).
    out.reserve(out.size() + headerLength + length + (pieces > 1 ? (pieces - 1) * continuationLength : 0));
    out.insert(out.end(), header, header + headerLength);
    const uint8_t* read = message.payload.data();
    for (size_t piece = 0; piece < pieces; ++piece) {
        if (piece > 0) out.insert(out.end(), continuation, continuation + continuationLength);
        const size_t size = std::min(pieceSize, length - piece * pieceSize);
        out.insert(out.end(), read, read + size);
        read += size;
    }
}

}  // namespace velmorant
