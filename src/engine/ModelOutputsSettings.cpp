#include "engine/ModelOutputsSettings.h"

#include "app/AppState.h"
#include "settings/AppSettings.h"

namespace velmorant {

HardwareOutputSettings ModelOutputsSettings::hardwareOutput() const { return state_.settings().hardwareOutput(); }

NDIOutputSettings ModelOutputsSettings::ndiOutput() const { return state_.settings().ndiOutput(); }

CaptureFormat ModelOutputsSettings::programFormat() const {
    return state_.engine().format.value_or(state_.settings().captureConfiguration().format);
}

Connection ModelOutputsSettings::connectHardwareOutput(std::function<void()> changed) {
    return state_.settings().hardwareOutput.connect([changed = std::move(changed)](const HardwareOutputSettings&) { changed(); });
}

Connection ModelOutputsSettings::connectNDIOutput(std::function<void()> changed) {
    return state_.settings().ndiOutput.connect([changed = std::move(changed)](const NDIOutputSettings&) { changed(); });
}

}  // namespace velmorant
