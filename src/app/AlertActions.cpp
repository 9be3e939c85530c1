// Alert rows' live details and remedies, and leaving Operator Mode for an inspector tab.
#include "app/AlertText.h"
#include "app/AppState.h"
#include "capture/CaptureDeviceManager.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace AlertText {

void openInspectorLeavingOperatorMode(AppSettings& settings, DeckSectionState& sections, SidebarItem item) {
    if (settings.operatorMode()) settings.operatorMode.set(false);
    sections.sidebar.set(item);
}

LiveFacts liveFacts(const AppState& state) {
    LiveFacts facts;
    facts.emergencyActive = state.delayEditsModel.isEmergencyActive();
    facts.emergencyViewerNote = state.emergencyViewerNote();
    const DelayFigures figures = state.delayFigures();
    if (figures.isBuilding())
        if (const auto build = figures.delayBuild()) facts.delayAfterBuildSeconds = figures.delayAfterBuildSeconds(*build);
    facts.minimumSafetySeconds = figures.minimumSafetySeconds;
    return facts;
}

std::string detail(const OperatorAlert& alert, const AppState& state) { return detail(alert, liveFacts(state)); }

std::optional<Action> action(const OperatorAlert& alert, AppState& state) {
    const auto choice = remedy(alert.title);
    if (!choice) return std::nullopt;
    AppState* model = &state;
    const auto open = [model](SidebarItem item) {
        return [model, item] { openInspectorLeavingOperatorMode(model->settings(), *model, item); };
    };
    switch (choice->remedy) {
        case Remedy::openStream: return Action{choice->title, open(SidebarItem::stream)};
        case Remedy::openRecordings: return Action{choice->title, open(SidebarItem::recordings)};
        case Remedy::openDiagnostics: return Action{choice->title, open(SidebarItem::diagnostics)};
        case Remedy::startRecording: return Action{choice->title, [model] { model->startCapture(); }};
        case Remedy::lookAgain:
            return Action{choice->title, [model] {
                              if (model->deviceManager) model->deviceManager->refresh();
                          }};
        case Remedy::goLive: return Action{choice->title, [model] { model->goLiveRequested(); }};
    }
    return std::nullopt;
}

}  // namespace AlertText
}  // namespace velmorant
