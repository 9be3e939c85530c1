/*
 * Turns a plain snapshot of the updater's state into the texts and rows of a settings page. The
 * derivation reads nothing but its argument, so equal inputs give equal pages.
 */
#include "app/UpdateSettingsContent.h"

#include "base/HTTPClient.h"

namespace velmorant {

std::string installedVersionText(const std::optional<std::string>& shortVersion,
                                 const std::optional<std::string>& build) {
    // An empty text counts as missing. "2.1" and "340" give "2.1 (340)"; no version with build
    // "340" gives a dash followed by "(340)".
    std::string text = shortVersion && !shortVersion->empty() ? *shortVersion : "\u2014";
    if (build && !build->empty()) text += " (" + *build + ")";
    return text;
}

UpdateSettingsContent deriveUpdateSettings(const UpdateSettingsInput& input) {
    UpdateSettingsContent page;
    page.installed = input.installed;
    page.feedHost = HTTPClient::host(input.feedURL);
    page.lastChecked = input.lastChecked;
    // Independent of the section chosen below, so a waiting version is shown whichever section
    // applies.
    if (input.deferredVersion)
        page.waitingLine = "Velmorant Vazaro " + *input.deferredVersion + " is waiting until recording and streaming stop.";
    // The missing controller is tested first, so a start error given without a controller does not
    // show.
    if (!input.hasController) {
        page.automaticSection = UpdateSettingsContent::AutomaticSection::turnedOff;
        page.automaticText = "Updates are turned off in this run.";
    } else if (input.startError) {
        page.automaticSection = UpdateSettingsContent::AutomaticSection::unavailable;
        page.automaticText = "Updates are unavailable: " + *input.startError;
    } else {
        page.automaticSection = UpdateSettingsContent::AutomaticSection::controls;
        // The other two sections explain themselves in automaticText and leave the footer unset.
        page.footer =
            "Velmorant Vazaro checks hourly and at launch. Updates are never offered while recording, streaming or "
            "playing media; a version found mid-show is announced quietly and offered once the show is over.";
    }
    for (const ReleaseNote& note : input.notes) {
        UpdateSettingsContent::NoteRow row{note.version, note.date, {}};
        for (const std::string& line : note.notes) row.lines.push_back("\u2022 " + line);
        page.noteRows.push_back(std::move(row));
    }
    return page;
}

}  // namespace velmorant
