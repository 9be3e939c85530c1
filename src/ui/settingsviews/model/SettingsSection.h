#pragma once
// The pages of the settings window. The raw value (the case name) is what "settingsSection"
// stores and what any view writes there to open the window on a page.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace velmorant {

enum class SettingsSection {
    general, capture, programDelay, replay, recording, streaming, outputs, media, audio, keyboard, storage,
    appearance, diagnostics, updates
};

namespace SettingsSections {

/// Every page, in the sidebar's order.
inline constexpr std::array<SettingsSection, 14> all{
    SettingsSection::general,   SettingsSection::capture, SettingsSection::programDelay, SettingsSection::replay,
    SettingsSection::recording, SettingsSection::streaming, SettingsSection::outputs,    SettingsSection::media,
    SettingsSection::audio,     SettingsSection::keyboard,  SettingsSection::storage,    SettingsSection::appearance,
    SettingsSection::diagnostics, SettingsSection::updates};

/// The key the shown page is kept under, and its default.
inline constexpr const char* storedKey = "settingsSection";
inline constexpr const char* defaultRawValue = "general";

}  // namespace SettingsSections

/// "general", "capture", "programDelay", …
std::string_view rawValue(SettingsSection section);
/// The page whose raw value is exactly `text` (case-sensitive, no trimming); none for any other.
std::optional<SettingsSection> settingsSectionFromRaw(std::string_view text);
/// The sidebar label: "General", "Input", "Program Delay", …
std::string_view label(SettingsSection section);
/// The sidebar symbol name.
std::string_view symbol(SettingsSection section);
/// The page shown for a stored text: the page it names, else General.
SettingsSection shownSection(std::string_view stored);

}  // namespace velmorant
