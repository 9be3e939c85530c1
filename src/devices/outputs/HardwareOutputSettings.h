#pragma once
// The stored settings of the Program output to a DeckLink playout device, and their stored
// JSON form.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/Json.h"

namespace velmorant {

/// Raw values "automatic", "sdi", "hdmi".
enum class HardwareOutputConnection { automatic, sdi, hdmi };

inline std::string_view toString(HardwareOutputConnection connection) {
    switch (connection) {
        case HardwareOutputConnection::automatic: return "automatic";
        case HardwareOutputConnection::sdi: return "sdi";
        case HardwareOutputConnection::hdmi: return "hdmi";
    }
    return "automatic";
}

/// The connection value the playout bridge takes: 0 leaves the device's own, 1 SDI, 2 HDMI.
inline uint64_t bridgeValue(HardwareOutputConnection connection) {
    switch (connection) {
        case HardwareOutputConnection::automatic: return 0;
        case HardwareOutputConnection::sdi: return 1;
        case HardwareOutputConnection::hdmi: return 2;
    }
    return 0;
}

inline std::optional<HardwareOutputConnection> hardwareOutputConnectionFromString(std::string_view text) {
    for (auto c : {HardwareOutputConnection::automatic, HardwareOutputConnection::sdi, HardwareOutputConnection::hdmi})
        if (toString(c) == text) return c;
    return std::nullopt;
}

struct HardwareOutputSettings {
    bool enabled = false;
    /// The persistent id of the chosen playout device.
    std::optional<std::string> deviceID;
    HardwareOutputConnection connection = HardwareOutputConnection::automatic;
    /// The chosen display mode; absent: matched to Program's format.
    std::optional<uint32_t> modeID;
    bool tenBit = false;
    int64_t audioChannels = 2;

    bool operator==(const HardwareOutputSettings&) const = default;
};

/// "enabled", "deviceID" (when present), "connection", "modeID" (when present), "tenBit",
/// "audioChannels".
inline nlohmann::json toJson(const HardwareOutputSettings& s) {
    nlohmann::json json = nlohmann::json::object();
    json["enabled"] = s.enabled;
    if (s.deviceID) json["deviceID"] = *s.deviceID;
    json["connection"] = toString(s.connection);
    if (s.modeID) json["modeID"] = *s.modeID;
    json["tenBit"] = s.tenBit;
    json["audioChannels"] = s.audioChannels;
    return json;
}

/// Every key may be missing (its default then holds); a value of the wrong type fails the
/// whole record (JsonDecodeError), except "connection", which falls back to automatic.
inline HardwareOutputSettings hardwareOutputSettingsFromJson(const nlohmann::json& json) {
    Json::requireObject(json, "hardwareOutput");
    HardwareOutputSettings s;
    if (json.contains("enabled")) s.enabled = Json::boolAt(json, "enabled");
    s.deviceID = Json::optionalStringAt(json, "deviceID");
    if (auto c = json.find("connection"); c != json.end() && c->is_string())
        s.connection = hardwareOutputConnectionFromString(c->get<std::string>()).value_or(s.connection);
    if (auto mode = Json::optionalInt64At(json, "modeID")) {
        if (*mode < 0 || *mode > std::numeric_limits<uint32_t>::max())
            throw JsonDecodeError("\"modeID\": integer out of range");
        s.modeID = uint32_t(*mode);
    }
    if (json.contains("tenBit")) s.tenBit = Json::boolAt(json, "tenBit");
    if (json.contains("audioChannels")) s.audioChannels = Json::int64At(json, "audioChannels");
    return s;
}

}  // namespace velmorant
