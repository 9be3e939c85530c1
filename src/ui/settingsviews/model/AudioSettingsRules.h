#pragma once
// The Audio page's rules: the entries of a bus output picker.
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "audio/AudioDevices.h"

namespace velmorant {

struct AudioSettingsRules {
    /// One entry of a bus output picker; its value is a device id, empty for no output.
    struct BusOption {
        QString label;
        std::string value;
        bool operator==(const BusOption&) const = default;
    };
    /// "No output", then `outputs` in their order, then "Not connected" for a stored device
    /// that is not among the connected ones (`storedConnected` false).
    static std::vector<BusOption> busOptions(const std::optional<std::string>& storedUID,
                                             const std::vector<AudioDevices::Output>& outputs, bool storedConnected);
};

}  // namespace velmorant
