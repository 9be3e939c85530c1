// The RTMP chunk stream a server sends, in reads of any size: the first byte chooses the size.
#include <algorithm>

#include "FuzzTarget.h"
#include "streaming/RTMPChunkReader.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = size_t(data[0]) * 17 + 1;
    RTMPChunkReader reader;
    for (size_t at = 1; at < size && !reader.failure(); at += piece) {
        const auto messages = reader.feed(ByteView(data + at, std::min(piece, size - at)));
        for (const auto& message : messages)
            fuzz::expect(message.payload.size() <= RTMPChunkReader::maximumHeldBytes, "a message larger than the reader holds");
        fuzz::expect(reader.heldBytes() <= RTMPChunkReader::maximumHeldBytes + 2 * RTMPChunkReader::maximumChunkSize,
                     "the reader holds more than its limit");
    }
    fuzz::expect(reader.bytesReceived() <= size, "more bytes counted than fed");
    return 0;
}
