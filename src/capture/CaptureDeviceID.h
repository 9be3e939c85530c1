#pragma once
// The identity of a device across launches; saved inputs refer to their device by it.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "capture/CaptureManufacturer.h"

namespace velmorant {

struct CaptureDeviceID {
    CaptureManufacturer manufacturer{};
    /// The family's own stable identifier (serial number, hardware or source name).
    std::string persistentID;

    /// "ndi:Studio A": stored manufacturer text, one colon, the identifier as it stands.
    std::string description() const;

    bool operator==(const CaptureDeviceID&) const = default;
};

/// {"manufacturer": stored text, "persistentID": text}.
nlohmann::json toJson(const CaptureDeviceID& id);
/// Both keys required; an unknown manufacturer text (case-sensitive) is a JsonDecodeError.
CaptureDeviceID captureDeviceIDFromJson(const nlohmann::json& json);

}  // namespace velmorant

template <>
struct std::hash<velmorant::CaptureDeviceID> {
    size_t operator()(const velmorant::CaptureDeviceID& id) const noexcept;
};
