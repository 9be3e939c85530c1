#include "engine/ModelAudioMonitoringSettings.h"

#include "settings/AppSettings.h"

namespace velmorant {

std::optional<std::string> ModelAudioMonitoringSettings::monitorOutputDeviceUID() const {
    return settings_.monitorOutputDeviceUID();
}

bool ModelAudioMonitoringSettings::monitorLive() const { return settings_.monitorLive(); }

double ModelAudioMonitoringSettings::monitorVolume() const { return settings_.monitorVolume(); }

AudioMixerSettings ModelAudioMonitoringSettings::audioMixer() const { return settings_.audioMixer(); }

}  // namespace velmorant
