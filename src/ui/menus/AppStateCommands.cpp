#include "ui/menus/AppStateCommands.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/AppStateKeyboard.h"
#include "app/MediaPlayButton.h"
#include "app/UpdateController.h"
#include "app/WindowRegistry.h"
#include "app/Workspace.h"
#include "control/DeckCue.h"
#include "control/DeckProgramWatcher.h"
#include "control/DeckRequests.h"
#include "media/MediaPlayer.h"
#include "settings/AppSettings.h"
#include "settings/DefaultsKeyChanges.h"
#include "settings/DefaultsStore.h"
#include "ui/tiles/model/InputTileSize.h"
#include "ui/timeline/model/TimelineFraming.h"
#include "ui/timeline/model/TimelineNavigator.h"
#include "ui/timeline/model/TimelineViewport.h"

namespace velmorant::AppStateMenus {

namespace {

class ModelCommands final : public MenuCommands {
public:
    ModelCommands(AppState& state, CommandEnvironment environment) : s_(state), e_(std::move(environment)) {}

    OperatorActions& actions() override { return s_; }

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

    void clearMediaPreview() override {
        if (const auto services = s_.services()) services->clearMediaPreview();
    }

    void setProgramMuted(bool muted) override { s_.delayEditsModel.programMuted.set(muted); }
    void openProgramDelayPopover() override { DelayPopoverRequest::post(true); }
    void cancelDelayCue() override { DeckCue::shared().delayCued.set(false); }
    void setProgramSourceManually(ProgramSource source) override { velmorant::setProgramSourceManually(s_, source); }
    void setOperatorMode(bool on) override { s_.settings().operatorMode.set(on); }

    MenuRefusal bladeRefusal() const override { return s_.bladeRefusal(); }
    std::optional<int64_t> editCursor() const override { return s_.editCursor(); }
    bool programDelayOn() const override { return s_.settings().programDelayEnabled(); }
    bool archiveOpen() const override { return s_.replayModel.archive().has_value(); }
    bool replayMode() const override { return s_.sidebar() == SidebarItem::replay; }
    void postTimelineZoom(double factor) override { TimelineZoomRequest::post(factor); }
    void postFitBuffer() override { TimelineZoomRequest::postFitBuffer(); }
    void setTimelineZoomSeconds(double seconds) override { s_.delayEditsModel.timelineZoomSeconds.set(seconds); }
    void setTimelineFollowsLive(bool follows) override { s_.delayEditsModel.timelineFollowsLive.set(follows); }
    void setTimelineFraming(TimelineFraming framing) override { storeTimelineFraming(*s_.settings().defaults(), framing); }

    bool streamRunning() const override { return s_.stream().state.isActive(); }
    bool streamOffline() const override { return s_.stream().state.kind == StreamState::Kind::offline; }
    void presentGoLiveSheet() override { s_.streamsModel.isGoLiveSheetPresented.set(true); }

    void open(ShelfTab tab) override {
        if (const auto shell = this->shell(); shell && shell->openTab) return shell->openTab(tab);
        // Observers hear the section only when it changes.
        s_.sidebar.set(ShelfTabs::sidebarItem(tab));
    }

    void toggleDrawer() override {
        if (const auto shell = this->shell(); shell && shell->toggleDrawer) shell->toggleDrawer();
    }
    void showChecklist() override {
        if (const auto shell = this->shell(); shell && shell->showChecklist) shell->showChecklist();
    }
    std::string mixerPlacement() const override {
        // A value of another type reads as never stored.
        const auto stored = s_.settings().defaults()->object(WorkspaceLayout::mixerPlacementKey);
        return stored && stored->is_string() ? stored->get<std::string>() : "hidden";
    }
    void setMixerPlacement(const std::string& placement) override {
        s_.settings().defaults()->set(WorkspaceLayout::mixerPlacementKey, placement);
    }
    void openWindow(const std::string& id) override {
        if (e_.openWindow) e_.openWindow(id);
    }
    void dismissWindow(const std::string& id) override {
        if (e_.dismissWindow) e_.dismissWindow(id);
    }
    bool isKeyHelpOpen() const override { return e_.isKeyHelpOpen && e_.isKeyHelpOpen(); }
    void restoreDefaultLayout() override {
        DefaultsStore& defaults = *s_.settings().defaults();
        const Workspace workspace = WorkspaceSwitcher::current(defaults);
        defaults.remove(WorkspaceLayout::savedKey(workspace));
        WorkspaceSwitcher::apply(WorkspaceLayout::preset(workspace), defaults);
    }
    void openSettingsOn(const std::string& section) override {
        s_.settings().defaults()->set("settingsSection", section);
        openWindow(std::string(WindowRegistry::settingsID));
    }
    void openUrl(const std::string& url) override {
        if (e_.openUrl) return e_.openUrl(url);
        QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    }
    void minimizeActiveWindow() override {
        if (QWidget* window = QApplication::activeWindow()) window->showMinimized();
    }
    void zoomActiveWindow() override {
        if (QWidget* window = QApplication::activeWindow()) window->isMaximized() ? window->showNormal() : window->showMaximized();
    }

    bool recordingRunning() const override { return s_.engine().captureState.isActive(); }
    void showMainWindow() override {
        if (e_.showMainWindow) return e_.showMainWindow();
        openWindow("main");
    }
    void presentDeviceSheet() override { s_.isDeviceSheetPresented.set(true); }
    void openSettings() override { openWindow(std::string(WindowRegistry::settingsID)); }
    void closeActiveWindow() override {
        if (QWidget* window = QApplication::activeWindow()) window->close();
    }
    void quit() override {
        if (e_.quit) e_.quit();
    }
    void undoOrRedo(bool redo) override {
        // A text being edited undoes its own typing; otherwise the edit list, when it can.
        if (undoText(QApplication::focusWidget(), redo)) return;
        const ProgramDelayStatus& delay = s_.programDelay();
        if (redo && delay.canRedo) s_.redoEdit();
        if (!redo && delay.canUndo) s_.undoEdit();
    }
    void checkForUpdates() override {
        if (const auto controller = s_.updateController()) controller->checkForUpdates();
    }
    void showAbout() override {
        auto* box = new QMessageBox(QMessageBox::NoIcon, "About Velmorant Vazaro",
                                    "Velmorant Vazaro\nVersion " + QCoreApplication::applicationVersion(), QMessageBox::Ok,
                                    QApplication::activeWindow());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }

    void selectWorkspace(Workspace workspace) override { WorkspaceSwitcher::select(workspace, &s_); }
    void setInputTileHeight(double height) override {
        s_.settings().defaults()->set(InputTileSizes::heightKey, height);
    }

    void playPreShow() override {
        if (const auto playlist = s_.preShowPlaylist()) playManually(*playlist);
    }
    void playPostShow() override {
        if (const auto playlist = s_.postShowPlaylist()) playManually(*playlist);
    }
    void deckMediaPlayPause() override { velmorant::deckMediaPlayPause(s_); }
    void mediaNext() override {
        if (MediaPlayer* player = programPlayer()) player->next();
    }
    void mediaPrevious() override {
        if (MediaPlayer* player = programPlayer()) player->previous();
    }
    void stopMedia() override {
        const auto services = s_.services();
        if (!services) return;
        services->cancelPendingTake();
        if (MediaPlayer* player = services->mediaPlayer()) player->stop();
        services->setCurrentPlaylistKind(std::nullopt);
    }
    void addMedia() override {
        open(ShelfTab::media);
        // The panel comes after the menu's action has returned.
        QTimer::singleShot(0, [&state = s_] { state.chooseAndImportMedia(std::nullopt, std::nullopt); });
    }

private:
    MediaPlayer* programPlayer() const {
        const auto services = s_.services();
        return services ? services->mediaPlayer() : nullptr;
    }
    /// The operator's own choice of a playlist: a cued delay gives way unless media is already
    /// on Program.
    void playManually(const MediaPlaylist& playlist) {
        if (!playlist.items.empty() && s_.program().source != ProgramSource::media) DeckCue::shared().delayCued.set(false);
        s_.playPlaylist(playlist, 0);
    }
    std::optional<DeckShellActions> shell() const { return e_.shell ? e_.shell() : std::nullopt; }

    AppState& s_;
    CommandEnvironment e_;
};

}  // namespace

bool undoText(QWidget* focus, bool redo) {
    if (auto* line = qobject_cast<QLineEdit*>(focus); line && !line->isReadOnly()) {
        redo ? line->redo() : line->undo();
        return true;
    }
    if (auto* text = qobject_cast<QTextEdit*>(focus); text && !text->isReadOnly()) {
        redo ? text->redo() : text->undo();
        return true;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus); plain && !plain->isReadOnly()) {
        redo ? plain->redo() : plain->undo();
        return true;
    }
    return false;
}

FileMenuInputs fileInputs(const AppState& state) {
    FileMenuInputs in;
    in.recordingRunning = state.engine().captureState.isActive();
    in.projectName = state.projectName();
    const auto controller = state.updateController();
    in.updatesAvailable = controller && !controller->startError();
    return in;
}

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

TimelineMenuInputs timelineInputs(const AppState& state) {
    TimelineMenuInputs in;
    in.replayMode = state.sidebar() == SidebarItem::replay;
    in.delayOn = state.settings().programDelayEnabled();
    in.tool = state.editTool();
    in.framing = storedTimelineFraming(*state.settings().defaults());
    in.followsLive = state.delayEditsModel.timelineFollowsLive();
    in.zoomSeconds = state.delayEditsModel.timelineZoomSeconds();
    // The same window the timeline frames, so a chosen window is relative to what it shows.
    const TimelineFramingInputs framing = TimelineFramingInputs::of(state, nullptr);
    in.upNextAvailable = framing.upNextAvailable;
    if (const auto range = TimelineViewport::upNextRange(framing)) in.upNextFrames = range->upperBound - range->lowerBound;
    in.secondsPerFrame = TimelineViewport::secondsPerFrame(framing.frameRate);
    return in;
}

MediaMenuInputs mediaInputs(AppState& state) {
    const auto empty = [](const std::optional<MediaPlaylist>& playlist) { return !playlist || playlist->items.empty(); };
    return {.preShowEmpty = empty(state.preShowPlaylist()),
            .postShowEmpty = empty(state.postShowPlaylist()),
            .delayBuilding = state.isDelayBuilding(),
            .hasHoldingMedia = state.hasHoldingMedia(),
            .holdingOnAir = state.holdingOnAir().has_value(),
            .mediaOnProgram = state.program().source == ProgramSource::media,
            .mediaPlaying = state.media().player.isPlaying,
            .outputWindowShowing = state.program().outputWindowShowing};
}

void readStoredLayout(const AppState& state, ViewMenuInputs& in) {
    const DefaultsStore& store = *state.settings().defaults();
    const auto workspace = store.object(WorkspaceLayout::currentKey);
    // A stored value that is not a text names no workspace: nothing is checked.
    if (workspace) in.workspace = workspace->is_string() ? workspace->get<std::string>() : std::string();
    in.inputTileHeight = InputTileSizes::readChosenHeight(store);
}

StreamMenuInputs streamInputs(const AppState& state) {
    return {.offline = state.stream().state.kind == StreamState::Kind::offline, .configured = state.stream().isConfigured};
}

std::unique_ptr<MenuCommands> commands(AppState& state, CommandEnvironment environment) {
    return std::make_unique<ModelCommands>(state, std::move(environment));
}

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
    on(state.stream);
    on(state.media);
    on(state.mediaModel.mediaDocument);
    on(state.projectModel.projectURL);
    on(state.updateController);
    on(state.delayEditsModel.timelineFollowsLive);
    on(state.delayEditsModel.timelineZoomSeconds);
    on(state.settings().programDelayEnabled);
    on(state.settings().programDelaySeconds);
    on(state.settings().operatorMode);
    on(DeckCue::shared().delayCued);
    // The View menu's layout choices follow their stored values, whoever writes them.
    const DefaultsStore& store = *state.settings().defaults();
    for (std::string_view key : {WorkspaceLayout::currentKey, std::string_view(InputTileSizes::heightKey)})
        connections.push_back(DefaultsKeyChanges::observe(store, key, changed));
    return connections;
}

}  // namespace velmorant::AppStateMenus
