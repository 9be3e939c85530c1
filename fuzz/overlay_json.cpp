// The overlay slots as stored in the settings and in show projects.
#include "FuzzTarget.h"
#include "base/Json.h"
#include "program/OverlaySetting.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto json = fuzz::json(data, size);
    if (!json) return 0;
    // The list reader never fails: a list that cannot be read is the default slots.
    auto settings = overlaySettingsFromJson(*json);
    fuzz::expect(settings.size() == 4, "overlay slots are not four");
    fuzz::expect(overlaySettingsFromJson(toJson(settings)) == settings, "overlay slots do not read back as written");
    try {
        auto content = overlayContentFromJson(*json);
        fuzz::expect(overlayContentFromJson(toJson(content)) == content, "overlay content does not read back");
    } catch (const JsonDecodeError&) {
    }
    try {
        auto setting = overlaySettingFromJson(*json);
        fuzz::expect(overlaySettingFromJson(toJson(setting)) == setting, "overlay slot does not read back");
    } catch (const JsonDecodeError&) {
    }
    return 0;
}
