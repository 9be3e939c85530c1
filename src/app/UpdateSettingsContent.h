#pragma once
// The Updates page of the settings window as rows and texts, derived from the update
// controller's state alone, so the page's widgets only show it.
#include <optional>
#include <string>
#include <vector>

#include "app/ReleaseNote.h"

namespace velmorant {

/// "<version> (<build>)", the version alone without a build, "—" for a missing version.
std::string installedVersionText(const std::optional<std::string>& shortVersion,
                                 const std::optional<std::string>& build);

struct UpdateSettingsInput {
    std::string installed;
    /// The feed address; its host is shown when it has one.
    std::string feedURL;
    std::optional<std::string> lastChecked;
    std::optional<std::string> deferredVersion;
    bool hasController = false;
    std::optional<std::string> startError;
    std::vector<ReleaseNote> notes;
};

struct UpdateSettingsContent {
    enum class AutomaticSection { turnedOff, unavailable, controls };
    struct NoteRow {
        std::string version, date;
        /// "• " + each note.
        std::vector<std::string> lines;
        bool operator==(const NoteRow&) const = default;
    };
    std::string installed;
    std::optional<std::string> feedHost;
    std::optional<std::string> lastChecked;
    /// With the clock symbol, in the caution colour.
    std::optional<std::string> waitingLine;
    AutomaticSection automaticSection = AutomaticSection::turnedOff;
    /// The section's text, for the first two kinds.
    std::string automaticText;
    std::optional<std::string> footer;
    std::vector<NoteRow> noteRows;
    bool operator==(const UpdateSettingsContent&) const = default;

    static constexpr const char* automaticHeader = "Automatic Updates";
    static constexpr const char* notesHeader = "What's New";
    static constexpr const char* toggleTitle = "Check for updates automatically";
    static constexpr const char* checkTitle = "Check for Updates\u2026";
    static constexpr const char* checkHelp = "Check for Updates. Looks for a newer Velmorant Vazaro now.";
};

UpdateSettingsContent deriveUpdateSettings(const UpdateSettingsInput& input);

}  // namespace velmorant
