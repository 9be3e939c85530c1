#include "ui/mixer/ModelMonitorOutputChooser.h"

#include "app/AppState.h"
#include "settings/AppSettings.h"

namespace velmorant {

std::optional<std::string> ModelMonitorOutputChooser::monitorOutputDeviceUID() const {
    return state_.settings().monitorOutputDeviceUID();
}

void ModelMonitorOutputChooser::setMonitorOutputDevice(const std::optional<std::string>& uid) {
    state_.setMonitorOutputDevice(uid);
}

}  // namespace velmorant
