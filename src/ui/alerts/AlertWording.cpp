/*
 * Binds the wording of alerts to the live models. The result holds two closures: one gathers the
 * current facts and passes them to AlertText::detail(), the other turns the remedy chosen for an
 * alert's title into a titled callback. Nothing is cached, so each call reads the models afresh.
 */
#include "ui/alerts/AlertWording.h"

#include "app/DelayEditsModel.h"
#include "app/DeckSectionState.h"
#include "app/ProgramStatusQueries.h"
#include "capture/CaptureDeviceManager.h"
#include "control/OperatorActions.h"
#include "delay/DelayFigures.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {

AlertText::LiveFacts liveFacts(const AlertWordingSources& s) {
    AlertText::LiveFacts facts;
    facts.emergencyActive = s.delayEdits.isEmergencyActive();
    facts.emergencyViewerNote = s.status.emergencyViewerNote();
    const DelayFigures figures = s.status.delayFigures();
    // The delay after the build is filled in only while a build is running and its data can be
    // had; otherwise the field keeps its default.
    if (figures.isBuilding())
        if (const auto build = figures.delayBuild()) facts.delayAfterBuildSeconds = figures.delayAfterBuildSeconds(*build);
    facts.minimumSafetySeconds = figures.minimumSafetySeconds;
    return facts;
}

std::optional<AlertText::Action> action(const OperatorAlert& alert, const AlertWordingSources& s) {
    using AlertText::Remedy;
    const auto choice = AlertText::remedy(alert.title);
    if (!choice) return std::nullopt;
    AppSettings* settings = &s.settings;
    DeckSectionState* sections = &s.sections;
    OperatorActions* actions = &s.actions;
    // Points at the owning pointer, not at the manager, so the click looks up whichever manager
    // exists then and does nothing when there is none.
    const std::unique_ptr<CaptureDeviceManager>* devices = &s.deviceManager;
    const auto open = [settings, sections](SidebarItem item) {
        return [settings, sections, item] { AlertText::openInspectorLeavingOperatorMode(*settings, *sections, item); };
    };
    switch (choice->remedy) {
        case Remedy::openStream: return AlertText::Action{choice->title, open(SidebarItem::stream)};
        case Remedy::openRecordings: return AlertText::Action{choice->title, open(SidebarItem::recordings)};
        case Remedy::openDiagnostics: return AlertText::Action{choice->title, open(SidebarItem::diagnostics)};
        case Remedy::startRecording: return AlertText::Action{choice->title, [actions] { actions->startCapture(); }};
        case Remedy::lookAgain:
            return AlertText::Action{choice->title, [devices] {
                                         if (*devices) (*devices)->refresh();
                                     }};
        case Remedy::goLive: return AlertText::Action{choice->title, [actions] { actions->goLiveRequested(); }};
    }
    return std::nullopt;
}

}  // namespace

AlertWording alertWording(const AlertWordingSources& sources) {
    // The sources are captured by value, so the closures do not need the caller's argument to stay
    // alive; the models it refers to must outlive them.
    return {[sources](const OperatorAlert& alert) { return AlertText::detail(alert, liveFacts(sources)); },
            [sources](const OperatorAlert& alert) { return action(alert, sources); }};
}

}  // namespace velmorant
