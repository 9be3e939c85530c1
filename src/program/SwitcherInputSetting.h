#pragma once
// One stored switcher input: its identity, device, name, capture configuration, mixer strip
// and whether it is recorded on its own as a replay angle.
#include <string>

#include <nlohmann/json.hpp>

#include "audio/SwitcherAudioSetting.h"
#include "base/Uuid.h"
#include "capture/CaptureConfiguration.h"
#include "capture/CaptureDeviceID.h"

namespace velmorant {

struct SwitcherInputSetting {
    Uuid id;
    CaptureDeviceID deviceID;
    std::string name;
    CaptureConfiguration configuration;
    SwitcherAudioSetting audio{SwitcherAudioMode::follow, 0, false};
    bool recordsForReplay = true;

    /// Input 1, the primary input, always bears this id: "5C0F0000-0000-4000-8000-000000000001".
    static const Uuid primaryID;

    bool operator==(const SwitcherInputSetting&) const = default;
};

/// Every key: "id", "deviceID", "name", "configuration", "audio", "recordsForReplay".
nlohmann::json toJson(const SwitcherInputSetting& setting);
/// "id", "deviceID", "name" and "configuration" are required (JsonDecodeError otherwise); a
/// missing "audio" gives the default strip, one that is not an object fails; a missing
/// "recordsForReplay" gives true, one of the wrong type fails.
SwitcherInputSetting switcherInputSettingFromJson(const nlohmann::json& json);

}  // namespace velmorant
