#pragma once
// Cuts outgoing RTMP messages into chunks. Every message gets a full type 0 header; the writer
// keeps nothing between messages but its chunk size.
#include <cstdint>

#include "streaming/RTMPMessage.h"

namespace velmorant {

struct RTMPChunkWriter {
    /// Payload bytes per chunk (128 until the connection raises it).
    int chunkSize = 128;

    /// The header and every chunk of `message`. The payload is copied once, into the result.
    Bytes chunks(const RTMPMessage& message) const;
    /// The same, appended to `out`.
    void chunks(const RTMPMessage& message, Bytes& out) const;
    /// The basic header of a chunk: format 0 to 3 in the top bits, then the chunk stream id in
    /// one, two or three bytes.
    static Bytes basicHeader(uint8_t fmt, uint32_t csid);
};

}  // namespace velmorant
