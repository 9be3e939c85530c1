#pragma once
// What the monitoring service reads of the operator's settings: the headphone device, whether
// Program is listened to and at which volume, and the mixer's bus devices. Implemented over the
// stored settings by their owner; main thread.
#include <optional>
#include <string>

#include "audio/AudioMixerSettings.h"

namespace velmorant {

class AudioMonitoringSettings {
public:
    virtual ~AudioMonitoringSettings() = default;

    /// The chosen headphone device's unique id; none for the system's default output.
    virtual std::optional<std::string> monitorOutputDeviceUID() const = 0;
    /// Whether Program plays on the headphones when nothing else is listened to.
    virtual bool monitorLive() const = 0;
    virtual double monitorVolume() const = 0;
    virtual AudioMixerSettings audioMixer() const = 0;
};

}  // namespace velmorant
