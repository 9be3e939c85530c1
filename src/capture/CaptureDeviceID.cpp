/*
 * Converts a device identity to text, JSON and a hash value. All three use the manufacturer's
 * stored text, so renaming that text would detach saved inputs from their devices.
 */
#include "capture/CaptureDeviceID.h"

#include <fmt/format.h>

#include "base/Hash.h"
#include "base/Json.h"

namespace velmorant {

std::string CaptureDeviceID::description() const {
    return fmt::format("{}:{}", toString(manufacturer), persistentID);
}

nlohmann::json toJson(const CaptureDeviceID& id) {
    return nlohmann::json{{"manufacturer", toString(id.manufacturer)}, {"persistentID", id.persistentID}};
}

// The manufacturer is checked before the identifier is read, so when both are bad the error names
// the manufacturer.
CaptureDeviceID captureDeviceIDFromJson(const nlohmann::json& j) {
    Json::requireObject(j, "deviceID");
    auto text = Json::stringAt(j, "manufacturer");
    auto manufacturer = captureManufacturerFromString(text);
    if (!manufacturer) throw JsonDecodeError(fmt::format("\"manufacturer\": unknown value \"{}\"", text));
    return CaptureDeviceID{*manufacturer, Json::stringAt(j, "persistentID")};
}

}  // namespace velmorant

// Covers the same two fields as equality, so equal identities hash alike.
size_t std::hash<velmorant::CaptureDeviceID>::operator()(const velmorant::CaptureDeviceID& id) const noexcept {
    size_t h = 0;
    velmorant::hashCombine(h, std::hash<std::string_view>()(velmorant::toString(id.manufacturer)));
    velmorant::hashCombine(h, std::hash<std::string>()(id.persistentID));
    return h;
}
