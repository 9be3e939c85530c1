#include "app/FakeServices.h"

#include "settings/AppSettings.h"

namespace velmorant {

void FakeServices::setProgramMuted(bool muted) {
    calls_.push_back(muted ? "setProgramMuted(true)" : "setProgramMuted(false)");
}

RecordingConfiguration FakeServices::recordingConfiguration(const AppSettings& settings) const {
    RecordingConfiguration configuration;
    configuration.rootURL = settings.recordingRootURL();
    configuration.codec = settings.codec();
    configuration.segmentSeconds = settings.segmentDurationSeconds();
    configuration.bufferSeconds = settings.bufferDurationSeconds();
    configuration.keepsEverything = settings.keepWholeRecording();
    return configuration;
}

}  // namespace velmorant
