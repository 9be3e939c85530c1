#include "app/FakeServices.h"

namespace velmorant {

void FakeServices::setProgramMuted(bool muted) {
    calls_.push_back(muted ? "setProgramMuted(true)" : "setProgramMuted(false)");
}

RecordingConfiguration FakeServices::recordingConfiguration(const AppSettings&) const {
    // There is no recording engine to configure.
    return {};
}

}  // namespace velmorant
