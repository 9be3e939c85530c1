/*
 * Translates the sender's state into the model's OutputState and copies the source name and
 * counters unchanged.
 */
#include "engine/NDIOutputStatus.h"

namespace velmorant {

NDIOutputStatus ndiOutputStatus(const NDIProgramOutput::Status& status) {
    NDIOutputStatus copy;
    switch (status.state) {
    // The failure text is carried just in this state. Without a default case, a compiler can warn
    // when a new state is left unmapped.
    case NDIProgramOutput::Status::State::failed: copy.state = OutputState::failed(status.failure); break;
    case NDIProgramOutput::Status::State::off: copy.state = OutputState::off(); break;
    case NDIProgramOutput::Status::State::running: copy.state = OutputState::running(); break;
    }
    copy.sourceName = status.sourceName;
    copy.receivers = status.receivers;
    copy.framesSent = status.framesSent;
    copy.framesSkipped = status.framesSkipped;
    return copy;
}

}  // namespace velmorant
