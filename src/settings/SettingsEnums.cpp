#include "settings/SettingsEnums.h"

namespace velmorant {

std::string_view toString(AppearanceMode mode) {
    switch (mode) {
        case AppearanceMode::system: return "system";
        case AppearanceMode::dark: return "dark";
        case AppearanceMode::light: return "light";
    }
    return "dark";
}

std::optional<AppearanceMode> appearanceModeFromString(std::string_view text) {
    return fromRawValue(allAppearanceModes, text);
}

std::string_view toString(StreamSourcePolicy policy) {
    return policy == StreamSourcePolicy::liveInput ? "liveInput" : "program";
}

std::optional<StreamSourcePolicy> streamSourcePolicyFromString(std::string_view text) {
    return fromRawValue(allStreamSourcePolicies, text);
}

std::string_view toString(MockSource source) { return source == MockSource::testPattern ? "testPattern" : "sampleFile"; }

std::optional<MockSource> mockSourceFromString(std::string_view text) { return fromRawValue(allMockSources, text); }

}  // namespace velmorant
