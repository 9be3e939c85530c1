// What a connected SRT receiver takes from its sender: data packets, acknowledgement answers
// and drop requests, one datagram after another (each prefixed by its 2-byte length), with
// time moving on between them, delivering, acknowledging and reporting losses as it goes.
#include <algorithm>

#include "FuzzTarget.h"
#include "ingest/srt/SRTPacket.h"
#include "ingest/srt/SRTReceiveBuffer.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t delivered = 0;
    SRTReceiveBuffer buffer([](SRT::ControlType, uint32_t, SRT::Bytes) {},
                            [&](SRT::Bytes bytes) { delivered += bytes.size(); });
    int64_t now = 1'000'000'000;
    buffer.connected(1000, 120, now);
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t length = size_t(data[at]) << 8 | data[at + 1];
        at += 2;
        const SRT::ByteView datagram(data + at, std::min(length, size - at));
        at += datagram.size();
        if (datagram.size() < 16) continue;
        if (const auto header = SRT::control(datagram)) {
            if (header->type == uint16_t(SRT::ControlType::ackAck)) buffer.ackackReceived(header->typeSpecific, now);
            if (header->type == uint16_t(SRT::ControlType::dropRequest)) buffer.dropRequested(header->contents);
        } else {
            buffer.dataReceived(datagram, now);
        }
        now += int64_t(datagram[0] & 0x0F) * 7'000'000;
        buffer.tick(now);
    }
    buffer.tick(now + 2'000'000'000);
    fuzz::expect(buffer.lossCount() <= SRTReceiveBuffer::capacity * 2, "a loss list past the buffer");
    return 0;
}
