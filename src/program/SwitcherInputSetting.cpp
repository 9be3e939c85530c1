#include "program/SwitcherInputSetting.h"

#include "base/Json.h"

namespace velmorant {

const Uuid SwitcherInputSetting::primaryID = *Uuid::parse("5C0F0000-0000-4000-8000-000000000001");

nlohmann::json toJson(const SwitcherInputSetting& s) {
    return {{"id", s.id.toString()},
            {"deviceID", toJson(s.deviceID)},
            {"name", s.name},
            {"configuration", toJson(s.configuration)},
            {"audio", s.audio},
            {"recordsForReplay", s.recordsForReplay}};
}

SwitcherInputSetting switcherInputSettingFromJson(const nlohmann::json& json) {
    Json::requireObject(json, "switcher input");
    SwitcherInputSetting s;
    s.id = Json::uuidAt(json, "id");
    s.deviceID = captureDeviceIDFromJson(Json::required(json, "deviceID"));
    s.name = Json::stringAt(json, "name");
    s.configuration = captureConfigurationFromJson(Json::required(json, "configuration"));
    if (json.contains("audio")) s.audio = json["audio"].get<SwitcherAudioSetting>();
    if (json.contains("recordsForReplay")) s.recordsForReplay = Json::boolAt(json, "recordsForReplay");
    return s;
}

}  // namespace velmorant
