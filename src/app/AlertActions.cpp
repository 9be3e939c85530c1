// Alert rows' live details and remedies, and leaving Operator Mode for an inspector tab.
#include "app/AlertText.h"
#include "app/AppState.h"
#include "app/DeckSectionState.h"
#include "app/DelayEditsModel.h"
#include "app/ProgramStatusQueries.h"
#include "capture/CaptureDeviceManager.h"
#include "control/OperatorActions.h"
#include "delay/DelayFigures.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace AlertText {

void openInspectorLeavingOperatorMode(AppSettings& settings, DeckSectionState& sections, SidebarItem item) {
    if (settings.operatorMode()) settings.operatorMode.set(false);
    sections.sidebar.set(item);
}

LiveFacts liveFacts(const ProgramStatusQueries& status, const DelayEditsModel& delayEdits) {
    LiveFacts facts;
    facts.emergencyActive = delayEdits.isEmergencyActive();
    facts.emergencyViewerNote = status.emergencyViewerNote();
    const DelayFigures figures = status.delayFigures();
    if (figures.isBuilding())
        if (const auto build = figures.delayBuild()) facts.delayAfterBuildSeconds = figures.delayAfterBuildSeconds(*build);
    facts.minimumSafetySeconds = figures.minimumSafetySeconds;
    return facts;
}

LiveFacts liveFacts(const AppState& state) { return liveFacts(state, state.delayEditsModel); }

std::string detail(const OperatorAlert& alert, const AppState& state) { return detail(alert, liveFacts(state)); }

std::optional<Action> action(const OperatorAlert& alert, const RemedyReach& reach) {
    const auto choice = remedy(alert.title);
    if (!choice) return std::nullopt;
    AppSettings* settings = &reach.settings;
    DeckSectionState* sections = &reach.sections;
    OperatorActions* actions = &reach.actions;
    const std::unique_ptr<CaptureDeviceManager>* devices = &reach.deviceManager;
    const auto open = [settings, sections](SidebarItem item) {
        return [settings, sections, item] { openInspectorLeavingOperatorMode(*settings, *sections, item); };
    };
    switch (choice->remedy) {
        case Remedy::openStream: return Action{choice->title, open(SidebarItem::stream)};
        case Remedy::openRecordings: return Action{choice->title, open(SidebarItem::recordings)};
        case Remedy::openDiagnostics: return Action{choice->title, open(SidebarItem::diagnostics)};
        case Remedy::startRecording: return Action{choice->title, [actions] { actions->startCapture(); }};
        case Remedy::lookAgain:
            return Action{choice->title, [devices] {
                              if (*devices) (*devices)->refresh();
                          }};
        case Remedy::goLive: return Action{choice->title, [actions] { actions->goLiveRequested(); }};
    }
    return std::nullopt;
}

std::optional<Action> action(const OperatorAlert& alert, AppState& state) {
    return action(alert, RemedyReach{state, state.settings(), state, state.deviceManager});
}

}  // namespace AlertText
}  // namespace velmorant
