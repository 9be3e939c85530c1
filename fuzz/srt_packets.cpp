// SRT datagrams as a peer sends them: the control header, handshake records and their
// extension blocks (handshake options, stream ID), loss lists and rejection types. A handshake
// that reads writes back to bytes that read as the same record.
#include "FuzzTarget.h"
#include "ingest/srt/SRTPacket.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SRT::ByteView datagram(data, size);
    const auto header = SRT::control(datagram);
    if (!header) return 0;
    SRT::controlType(header->type);
    SRT::lossList(header->contents);
    if (SRT::isRejection(header->typeSpecific)) SRT::rejectionDescription(header->typeSpecific);
    const auto handshake = SRT::Handshake::parse(header->contents);
    if (!handshake) return 0;
    if (SRT::isRejection(handshake->type)) SRT::rejectionDescription(handshake->type);
    for (uint16_t type : {SRT::ExtensionType::handshakeRequest, SRT::ExtensionType::handshakeResponse}) {
        if (const auto block = handshake->extension(type)) {
            const auto latency = SRT::negotiatedLatency(*block);
            fuzz::expect(!latency || (*latency >= 0 && *latency <= 65535), "a latency outside 16 bits");
        }
    }
    if (const auto block = handshake->extension(SRT::ExtensionType::streamID)) {
        const std::string id = SRT::streamID(*block);
        SRT::streamIDExtension(id);
    }
    SRT::wordSwapped(handshake->peerIP);
    const auto again = SRT::Handshake::parse(handshake->encoded());
    fuzz::expect(again.has_value(), "a written handshake does not read");
    fuzz::expect(again->encoded() == handshake->encoded(), "a handshake does not write back the same");
    return 0;
}
