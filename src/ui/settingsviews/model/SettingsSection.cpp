/*
 * Keeps the texts of each settings page in one constant table and answers the lookups from it.
 * Going from page to text always gives a row, while going from text to page can fail, and
 * shownSection turns that failure into General.
 */
#include "ui/settingsviews/model/SettingsSection.h"

namespace velmorant {

namespace {

struct Row {
    SettingsSection section;
    std::string_view raw, label, symbol;
};

// The size must match the rows written. A row left out would be zero-filled: section general with
// empty texts, so an empty stored text would match it. The views point at literals, so they stay
// valid for the whole run.
constexpr std::array<Row, 14> rows{{
    {SettingsSection::general, "general", "General", "gearshape"},
    {SettingsSection::capture, "capture", "Input", "video"},
    {SettingsSection::programDelay, "programDelay", "Program Delay", "scissors"},
    {SettingsSection::replay, "replay", "Vazaro", "arrow.counterclockwise"},
    {SettingsSection::recording, "recording", "Recording", "record.circle"},
    {SettingsSection::streaming, "streaming", "Streaming", "dot.radiowaves.left.and.right"},
    {SettingsSection::outputs, "outputs", "Outputs", "rectangle.on.rectangle.angled"},
    {SettingsSection::media, "media", "Media", "photo.on.rectangle"},
    {SettingsSection::audio, "audio", "Audio", "speaker.wave.2"},
    {SettingsSection::keyboard, "keyboard", "Keyboard", "keyboard"},
    {SettingsSection::storage, "storage", "Storage", "internaldrive"},
    {SettingsSection::appearance, "appearance", "Appearance", "paintbrush"},
    {SettingsSection::diagnostics, "diagnostics", "Diagnostics", "waveform.path.ecg"},
    {SettingsSection::updates, "updates", "Updates", "arrow.down.circle"},
}};

const Row& row(SettingsSection section) {
    for (const Row& r : rows)
        if (r.section == section) return r;
    // Reached only for a value that has no row; the first row, General, stands in.
    return rows.front();
}

}  // namespace

std::string_view rawValue(SettingsSection section) { return row(section).raw; }
std::string_view label(SettingsSection section) { return row(section).label; }
std::string_view symbol(SettingsSection section) { return row(section).symbol; }

std::optional<SettingsSection> settingsSectionFromRaw(std::string_view text) {
    for (const Row& r : rows)
        if (r.raw == text) return r.section;
    return std::nullopt;
}

SettingsSection shownSection(std::string_view stored) {
    return settingsSectionFromRaw(stored).value_or(SettingsSection::general);
}

}  // namespace velmorant
