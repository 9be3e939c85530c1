#include "streaming/StreamLink.h"

namespace velmorant {

std::string_view StreamLinkState::caseName() const {
    switch (kind) {
        case Kind::failed: return "failed";
        case Kind::waiting: return "waiting";
        case Kind::connecting: return "connecting";
        case Kind::ready: return "ready";
        case Kind::closed: return "closed";
    }
    return "closed";
}

std::string StreamLinkState::description() const {
    std::string out(caseName());
    if (text) out += "(" + *text + ")";
    return out;
}

}  // namespace velmorant
