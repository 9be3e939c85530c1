#include "streaming/SRTConnectionState.h"

namespace velmorant {

std::string_view SRTConnectionState::caseName() const {
    switch (kind) {
    case Kind::idle: return "idle";
    case Kind::connecting: return "connecting";
    case Kind::connected: return "connected";
    case Kind::waiting: return "waiting";
    case Kind::failed: return "failed";
    case Kind::closed: return "closed";
    }
    return "idle";
}

std::string SRTConnectionState::description() const {
    std::string text(caseName());
    if (message) text += "(" + *message + ")";
    return text;
}

}  // namespace velmorant
