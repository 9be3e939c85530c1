/*
 * Turns a transport state into short text; a failure with no text of its own still reads
 * "failed()", parentheses included.
 */
#include "streaming/StreamTransport.h"

namespace velmorant {

std::string StreamTransportState::description() const {
    switch (kind) {
    case Kind::failed: return "failed(" + text + ")";
    case Kind::idle: return "idle";
    case Kind::connecting: return "connecting";
    case Kind::ready: return "ready";
    case Kind::cancelled: return "cancelled";
    }
    return {};
}

}  // namespace velmorant
