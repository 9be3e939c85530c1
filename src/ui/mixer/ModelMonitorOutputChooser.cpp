/*
 * Holds no copy of the choice: each read asks the settings again, and a new device goes to the
 * operator actions.
 */
#include "ui/mixer/ModelMonitorOutputChooser.h"

#include "control/OperatorActions.h"
#include "settings/AppSettings.h"

namespace velmorant {

std::optional<std::string> ModelMonitorOutputChooser::monitorOutputDeviceUID() const {
    return settings_.monitorOutputDeviceUID();
}

void ModelMonitorOutputChooser::setMonitorOutputDevice(const std::optional<std::string>& uid) {
    actions_.setMonitorOutputDevice(uid);
}

}  // namespace velmorant
