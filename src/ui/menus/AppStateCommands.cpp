#include "ui/menus/AppStateCommands.h"

#include "app/AppState.h"
#include "app/AppStateKeyboard.h"
#include "control/DeckCue.h"
#include "control/DeckProgramWatcher.h"
#include "control/DeckRequests.h"

namespace velmorant::AppStateMenus {

namespace {

class ModelCommands final : public MenuCommands {
public:
    explicit ModelCommands(AppState& state) : s_(state) {}

    bool backWaitsForCapture() const override { return s_.backWaitsForCapture(); }
    std::optional<MenuRefusal> takeRefusal() const override {
        const TakeRefusal refusal = s_.takeRefusal();
        if (!refusal) return std::nullopt;
        return MenuRefusal(*refusal);
    }
    bool hasMarkers() const override { return !s_.replayModel.markers().empty(); }
    bool hasRecording() const override { return s_.hasRecording(); }
    bool hasServices() const override { return s_.services() != nullptr; }
    MenuRefusal safetyRailRefusal(const std::string& action) const override { return s_.safetyRailRefusal(action); }
    bool isEmergencyActive() const override { return s_.delayEditsModel.isEmergencyActive(); }
    bool programMuted() const override { return s_.delayEditsModel.programMuted(); }
    bool returnToLiveInProgress() const override { return s_.delayEditsModel.returnToLiveProgress().has_value(); }
    bool delayCued() const override { return DeckCue::shared().delayCued(); }

    void postRefusal(const std::string& title, const std::string& detail) override { s_.postRefusal(title, detail); }
    void returnToProgram() override { s_.returnToProgram(); }
    void take() override { s_.take(); }
    void previewMediaTogglePlay() override {
        if (const auto services = s_.services()) services->previewMediaTogglePlay();
    }
    void clearMediaPreview() override {
        if (const auto services = s_.services()) services->clearMediaPreview();
    }
    void setDeckFocus(DeckFocus focus) override { s_.setDeckFocus(focus); }
    void deckEngage(DeckFocus focus) override { s_.deckEngage(focus); }
    void deckDelayedLive() override { s_.deckDelayedLive(); }
    void deckPark() override { s_.deckPark(); }
    void deckPlayPause() override { s_.deckPlayPause(); }
    void deckShuttleReverse() override { s_.deckShuttleReverse(); }
    void deckShuttleForward() override { s_.deckShuttleForward(); }
    void deckStep(int64_t frames) override { s_.deckStep(frames); }
    void deckNudge(double seconds) override { s_.deckNudge(seconds); }
    void deckGoTo() override { s_.deckGoTo(); }
    void playInToOut(bool loop) override { s_.playInToOut(loop); }
    void deckSetSpeed(ReplaySpeed speed) override { s_.deckSetSpeed(speed); }
    void addMarker(std::optional<MarkerCategory> category) override { s_.addMarker(category); }
    void jumpToMarker(int direction) override { s_.jumpToMarker(direction); }
    void markProblem() override { s_.markProblem(); }
    void jumpToProblem(int direction) override { s_.jumpToProblem(direction); }
    void deckSetIn() override { s_.deckSetIn(); }
    void deckSetOut() override { s_.deckSetOut(); }
    void deckSaveClip() override { s_.deckSaveClip(); }

    void showReturnToLive() override { s_.showReturnToLive(); }
    void stayDelayed() override { s_.stayDelayed(); }
    void goToProgram() override { s_.goToProgram(); }
    void deckToggleHold() override { s_.deckToggleHold(); }
    void deckEmergencyCut() override { s_.deckEmergencyCut(); }
    void deckClearEmergency() override { s_.deckClearEmergency(); }
    void toggleFadeToBlack() override { s_.toggleFadeToBlack(); }
    void setProgramMuted(bool muted) override { s_.delayEditsModel.programMuted.set(muted); }
    void kill(double seconds) override { s_.kill(seconds); }
    void openProgramDelayPopover() override { DelayPopoverRequest::post(true); }
    void setEditIn() override { s_.setEditIn(); }
    void setEditOut() override { s_.setEditOut(); }
    void previewCut() override { s_.previewCut(); }
    void removeSelection() override { s_.removeSelection(std::nullopt); }
    void undoEdit() override { s_.undoEdit(); }
    void redoEdit() override { s_.redoEdit(); }
    void cancelDelayCue() override { DeckCue::shared().delayCued.set(false); }
    void setProgramSourceManually(ProgramSource source) override { velmorant::setProgramSourceManually(s_, source); }
    void setOperatorMode(bool on) override { s_.settings().operatorMode.set(on); }

private:
    AppState& s_;
};

}  // namespace

DeckMenuInputs deckInputs(const AppState& state) {
    DeckMenuInputs in;
    in.hasRecording = state.hasRecording();
    in.delayOn = state.settings().programDelayEnabled();
    in.normalSource = state.normalProgramSource();
    in.delayBuilding = state.isDelayBuilding();
    in.programSource = state.program().source;
    if (const auto& cue = state.mediaPreviewCue()) {
        in.mediaCued = true;
        in.cueIsImage = cue->isImage;
    }
    in.previewPlaying = state.mediaPreview().isPlaying;
    in.replayMode = state.sidebar() == SidebarItem::replay;
    in.parked = state.deckIsParked();
    in.playing = state.deckIsPlaying();
    in.hasInPoint = state.replayModel.inPoint().has_value();
    in.hasOutPoint = state.replayModel.outPoint().has_value();
    in.switcherCanSwitch = state.switcherCanSwitch();
    in.speed = state.deckSpeed();
    in.framesPerSecond = state.deckFramesPerSecond();
    return in;
}

ProgramMenuInputs programInputs(const AppState& state, bool hasShell) {
    ProgramMenuInputs in;
    const ProgramDelayStatus& delay = state.programDelay();
    in.delayOn = state.settings().programDelayEnabled();
    in.returnToLiveInProgress = state.delayEditsModel.returnToLiveProgress().has_value();
    in.delayBuilding = state.isDelayBuilding();
    in.awaitingGo = delay.awaitingGo;
    in.readyForGo = delay.readyForGo;
    in.programDelaySeconds = state.settings().programDelaySeconds();
    // Held for the operator or an emergency only; a hold for safety, frames or media is not.
    in.held = delay.state == ProgramDelayState::hold(HoldReason::operatorPause) ||
              delay.state == ProgramDelayState::hold(HoldReason::emergency);
    in.emergencyActive = state.delayEditsModel.isEmergencyActive();
    in.fadedToBlack = state.delayEditsModel.programFadedToBlack();
    in.muted = state.delayEditsModel.programMuted();
    in.delayStateOff = delay.state == ProgramDelayState::off();
    in.hasEditSelection = state.editDurationFrames().has_value();
    in.hasShell = hasShell;
    in.canUndo = delay.canUndo;
    in.canRedo = delay.canRedo;
    in.current = state.program().source;
    for (const ProgramSource source : ProgramMenu::sources)
        in.unavailable[size_t(source)] = state.programSourceUnavailableReason(source);
    const DeckValues values = state.deckValues();
    in.delayCueTitle = delayCueMenuTitle(values);
    if (in.delayCueTitle) in.delayCueHelp = delayCueMenuHelp(values);
    in.operatorMode = state.settings().operatorMode();
    return in;
}

std::unique_ptr<MenuCommands> commands(AppState& state) { return std::make_unique<ModelCommands>(state); }

std::vector<Connection> watch(AppState& state, const std::function<void()>& changed) {
    std::vector<Connection> connections;
    const auto on = [&](auto& property) {
        connections.push_back(property.connect([changed](const auto&) { changed(); }));
    };
    on(state.services);
    on(state.engine);
    on(state.switcher);
    on(state.replay);
    on(state.review);
    on(state.program);
    on(state.mediaPreview);
    on(state.mediaPreviewCue);
    on(state.programDelay);
    on(state.sidebar);
    on(state.deckFocus);
    on(state.replayModel.markers);
    on(state.replayModel.archive);
    on(state.replayModel.inPoint);
    on(state.replayModel.outPoint);
    on(state.replayModel.isReviewing);
    on(state.delayEditsModel.editIn);
    on(state.delayEditsModel.editOut);
    on(state.delayEditsModel.programMuted);
    on(state.delayEditsModel.programFadedToBlack);
    on(state.delayEditsModel.isEmergencyActive);
    on(state.delayEditsModel.returnToLiveProgress);
    on(state.editTool);
    on(state.settings().programDelayEnabled);
    on(state.settings().programDelaySeconds);
    on(state.settings().operatorMode);
    on(DeckCue::shared().delayCued);
    return connections;
}

}  // namespace velmorant::AppStateMenus
