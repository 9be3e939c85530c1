#pragma once
// A device that can play Program out, as the settings list it.
#include <cstdint>
#include <string>

namespace velmorant {

struct HardwareOutputDevice {
    /// The device's persistent ID.
    std::string id;
    std::string name;
    bool hasSDI = false;
    bool hasHDMI = false;
    int64_t maxAudioChannels = 2;
    bool operator==(const HardwareOutputDevice&) const = default;
};

}  // namespace velmorant
