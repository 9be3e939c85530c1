#pragma once
// The stored settings of the Program output as an NDI source, and their stored JSON form. The
// output itself (NDIProgramOutput) lives with the NDI bridge.
#include <string>

#include <nlohmann/json.hpp>

#include "base/Json.h"

namespace velmorant {

struct NDIOutputSettings {
    bool enabled = false;
    /// The source name asked for.
    std::string name = "Velmorant Vazaro";

    bool operator==(const NDIOutputSettings&) const = default;
};

/// {"enabled", "name"}.
inline nlohmann::json toJson(const NDIOutputSettings& s) {
    nlohmann::json json = nlohmann::json::object();
    json["enabled"] = s.enabled;
    json["name"] = s.name;
    return json;
}

/// Either key may be missing (its default holds); a key of the wrong type is a JsonDecodeError.
inline NDIOutputSettings ndiOutputSettingsFromJson(const nlohmann::json& json) {
    Json::requireObject(json, "ndiOutput");
    NDIOutputSettings s;
    if (json.contains("enabled")) s.enabled = Json::boolAt(json, "enabled");
    if (json.contains("name")) s.name = Json::stringAt(json, "name");
    return s;
}

}  // namespace velmorant
