/*
 * Maps each kind of RTMP publishing failure to the sentence the operator reads, with the payload
 * filled in where the sentence has room for it.
 */
#include "streaming/RTMPError.h"

namespace velmorant {

std::string RTMPError::text(Kind kind, const std::string& payload) {
    switch (kind) {
    case Kind::badURL:
        return "Invalid RTMP URL. Use rtmp://host[:port]/app or rtmps://host[:port]/app (the stream key goes in "
               "its own field).";
    case Kind::rejected: return "Server rejected the stream: " + payload;
    case Kind::transport: return "Connection error: " + payload;
    case Kind::timeout: return "Timed out waiting for " + payload + ".";
    case Kind::handshakeFailed: return "RTMP handshake failed.";
    }
    // Reached only by a value outside the enum.
    return {};
}

}  // namespace velmorant
