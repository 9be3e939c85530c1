#pragma once
// The enumerations that the settings own: the interface appearance, what a stream carries, and
// what the test input family offers. Each is stored as its raw value; conversion from text
// accepts exactly the raw values, with case.
#include <array>
#include <optional>
#include <string_view>

#include "base/RawValue.h"

namespace velmorant {

/// Raw values "system", "dark", "light", in this order.
enum class AppearanceMode { system, dark, light };
constexpr std::array<AppearanceMode, 3> allAppearanceModes{AppearanceMode::system, AppearanceMode::dark,
                                                          AppearanceMode::light};
std::string_view toString(AppearanceMode mode);
std::optional<AppearanceMode> appearanceModeFromString(std::string_view text);

/// Raw values "liveInput", "program". Streams always carry Program.
enum class StreamSourcePolicy { liveInput, program };
constexpr std::array<StreamSourcePolicy, 2> allStreamSourcePolicies{StreamSourcePolicy::liveInput,
                                                                   StreamSourcePolicy::program};
std::string_view toString(StreamSourcePolicy policy);
std::optional<StreamSourcePolicy> streamSourcePolicyFromString(std::string_view text);

/// What the test input family offers: raw values "testPattern", "sampleFile".
enum class MockSource { testPattern, sampleFile };
constexpr std::array<MockSource, 2> allMockSources{MockSource::testPattern, MockSource::sampleFile};
std::string_view toString(MockSource source);
std::optional<MockSource> mockSourceFromString(std::string_view text);

}  // namespace velmorant
