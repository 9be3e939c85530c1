#pragma once
// The operator's wording of alerts: the shown title and detail of a raw alert, the detail an
// alert row shows with the live facts only the model knows, and the one-click remedy a row
// offers. The raw title stays the key of all logic; only these texts are shown. Titles and
// details are worked on as Unicode text (full case mappings, grapheme clusters).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/DeckSections.h"
#include "app/OperatorAlert.h"

namespace velmorant {

class AppSettings;
class AppState;
class CaptureDeviceManager;
class DelayEditsModel;
class OperatorActions;
class ProgramStatusQueries;
struct DeckSectionState;

namespace AlertText {

/// The raw title in the operator's wording: a known title replaced as a whole, a title in
/// capitals lower-cased with its first character upper-cased, any other unchanged.
std::string displayTitle(const OperatorAlert& alert);
/// The raw detail in the operator's wording (the spoken and the default row text).
std::string displayDetail(const OperatorAlert& alert);

/// Turns Operator Mode off so the inspector can show, then selects `item` on the sidebar (no
/// change announced when it is already selected).
void openInspectorLeavingOperatorMode(AppSettings& settings, DeckSectionState& sections, SidebarItem item);

/// What the model knows at display time that changes a row's detail.
struct LiveFacts {
    bool emergencyActive = false;
    std::optional<std::string> emergencyViewerNote;
    /// The delay builds (and a build is known): what the build gives after the cuts.
    std::optional<double> delayAfterBuildSeconds;
    double minimumSafetySeconds = 0;
};
/// Read of the delay figures, the emergency's viewer note and the emergency flag, now.
LiveFacts liveFacts(const ProgramStatusQueries& status, const DelayEditsModel& delayEdits);
LiveFacts liveFacts(const AppState& state);

/// The detail an alert row shows: `displayDetail` but for the emergency's viewer note and a
/// delay warning that a build in progress explains.
std::string detail(const OperatorAlert& alert, const LiveFacts& facts);
std::string detail(const OperatorAlert& alert, const AppState& state);

/// What a remedy does, chosen from the raw title alone.
enum class Remedy { openStream, openRecordings, openDiagnostics, startRecording, lookAgain, goLive };
struct RemedyChoice {
    Remedy remedy;
    /// The button's title.
    std::string title;
    bool operator==(const RemedyChoice&) const = default;
};
/// None: the alert offers no remedy.
std::optional<RemedyChoice> remedy(const std::string& rawTitle);

/// A remedy bound to the parts it was made for; `run` acts on them when it is called.
struct Action {
    std::string title;
    std::function<void()> run;
};
/// What remedies act on: the actions Start Recording and Go Live call, the settings and the
/// sidebar an inspector remedy opens, and the device manager Look Again asks to look again
/// (read when the remedy runs; none: nothing happens). Each must outlive the actions made.
struct RemedyReach {
    OperatorActions& actions;
    AppSettings& settings;
    DeckSectionState& sections;
    const std::unique_ptr<CaptureDeviceManager>& deviceManager;
};
std::optional<Action> action(const OperatorAlert& alert, const RemedyReach& reach);
std::optional<Action> action(const OperatorAlert& alert, AppState& state);

}  // namespace AlertText
}  // namespace velmorant
