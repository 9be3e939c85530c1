/*
 * Copies one published snapshot of the outputs into the model's observable properties. Hardware
 * status and devices pass through as they are, while the NDI status is translated into the model's
 * own type first.
 */
#include "app/OutputsState.h"

#include "outputservice/OutputsSnapshot.h"

namespace velmorant {

namespace {

// The NDI sender's status in the model's terms.
NDIOutputStatus ndiOutputStatus(const NDIProgramOutput::Status& status) {
    NDIOutputStatus copy;
    switch (status.state) {
    // Only the failed state carries a text; for the other two the failure string stays empty.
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

}  // namespace

void OutputsState::take(const OutputsSnapshot& outputs) {
    hardwareOutput.set(outputs.hardware);
    ndiOutput.set(ndiOutputStatus(outputs.ndi));
    hardwareOutputDevices.set(outputs.devices);
}

}  // namespace velmorant
