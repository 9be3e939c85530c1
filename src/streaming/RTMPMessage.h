#pragma once
// One RTMP message as the publishing connection sends it, and the message types it knows.
#include <cstdint>

#include "streaming/AMF0.h"

namespace velmorant {

enum class RTMPMessageType : uint8_t {
    setChunkSize = 1,
    abort = 2,
    acknowledgement = 3,
    userControl = 4,
    windowAcknowledgementSize = 5,
    setPeerBandwidth = 6,
    audio = 8,
    video = 9,
    dataAMF0 = 18,
    commandAMF0 = 20,
};

/// One outgoing message. Chunk and message stream ids are the sender's choice.
struct RTMPMessage {
    uint32_t csid = 0;
    RTMPMessageType type = RTMPMessageType::commandAMF0;
    uint32_t timestamp = 0;
    uint32_t streamID = 0;
    Bytes payload;
};

}  // namespace velmorant
