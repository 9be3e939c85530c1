#pragma once
// The monitoring service's settings over the model's stored settings. Main thread.
#include "audioservice/AudioMonitoringSettings.h"

namespace velmorant {

class AppSettings;

class ModelAudioMonitoringSettings final : public AudioMonitoringSettings {
public:
    /// `settings` outlives this.
    explicit ModelAudioMonitoringSettings(const AppSettings& settings) : settings_(settings) {}

    std::optional<std::string> monitorOutputDeviceUID() const override;
    bool monitorLive() const override;
    double monitorVolume() const override;
    AudioMixerSettings audioMixer() const override;

private:
    const AppSettings& settings_;
};

}  // namespace velmorant
