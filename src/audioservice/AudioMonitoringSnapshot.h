#pragma once
// Where the monitoring sound plays, as the monitoring service last applied it.
#include <map>
#include <optional>
#include <string>

#include "audio/AudioBus.h"

namespace velmorant {

struct AudioMonitoringSnapshot {
    /// The device last given to the headphone players: none before the first time, then the
    /// device's unique id, or none inside for the system's default output.
    std::optional<std::optional<std::string>> headphoneDevice;
    /// The device each bus player plays on; a bus without an entry plays nowhere.
    std::map<AudioBus, std::string> busDevices;

    bool operator==(const AudioMonitoringSnapshot&) const = default;
};

}  // namespace velmorant
