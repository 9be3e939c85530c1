#include "streaming/InvalidLink.h"

namespace velmorant {

std::unique_ptr<InvalidLink> InvalidLink::create(std::string message) {
    return std::unique_ptr<InvalidLink>(new InvalidLink(std::move(message)));
}

InvalidLink::~InvalidLink() { queue_.drain(); }

void InvalidLink::open() {
    queue_.async([this] { stateChanged_.emit(StreamLinkState::failed(message_)); });
}

}  // namespace velmorant
