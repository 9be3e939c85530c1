/*
 * Reads the output settings from the model at each call and reports their changes without the new
 * value; neither connection fires when only Program's format changes.
 */
#include "engine/ModelOutputsSettings.h"

#include "app/RecordingState.h"
#include "settings/AppSettings.h"

namespace velmorant {

HardwareOutputSettings ModelOutputsSettings::hardwareOutput() const { return model_.settings.hardwareOutput(); }

NDIOutputSettings ModelOutputsSettings::ndiOutput() const { return model_.settings.ndiOutput(); }

CaptureFormat ModelOutputsSettings::programFormat() const {
    // With no format in the engine state, the capture setting's format stands in. value_or
    // evaluates its argument either way, so the capture setting is read even when the engine has a
    // format.
    return model_.recordingState.engine().format.value_or(model_.settings.captureConfiguration().format);
}

Connection ModelOutputsSettings::connectHardwareOutput(std::function<void()> changed) {
    return model_.settings.hardwareOutput.connect(
        [changed = std::move(changed)](const HardwareOutputSettings&) { changed(); });
}

Connection ModelOutputsSettings::connectNDIOutput(std::function<void()> changed) {
    return model_.settings.ndiOutput.connect([changed = std::move(changed)](const NDIOutputSettings&) { changed(); });
}

}  // namespace velmorant
