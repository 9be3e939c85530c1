/*
 * Carries out menu commands as short calls on the application model or on the window system.
 * Queries read the model at the moment they are asked, so a closure in a menu can test the present
 * state and not the one the menu was built from. Changes take three routes: values set on the
 * model, entries written to the defaults store, and requests posted to the views. Whatever
 * concerns windows, focused text or the browser goes through the hooks in `e_`, each tested before
 * it is called.
 */
#include "ui/menus/model/AppStateMenuCommands.h"

#include <QTimer>

#include "app/AppState.h"
#include "app/AppStateKeyboard.h"
#include "app/MediaPlayButton.h"
#include "app/UpdateController.h"
#include "app/WindowRegistry.h"
#include "app/Workspace.h"
#include "control/DeckCue.h"
#include "control/DeckRequests.h"
#include "media/MediaPlaylist.h"
#include "settings/AppSettings.h"
#include "settings/DefaultsStore.h"
#include "ui/tiles/model/InputTileSize.h"
#include "ui/timeline/model/TimelineFraming.h"
#include "ui/timeline/model/TimelineNavigator.h"
#include "ui/timeline/model/TimelineViewport.h"

namespace velmorant {

// Takes a snapshot: the result does not follow later changes of the model. timelineWindowBasis()
// builds its answer from the same function, so the menu and its commands agree.
TimelineMenuInputs AppStateMenus::timelineInputs(const AppState& state) {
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
    // The length in frames is the upper bound less the lower: a range from 1000 to 4600 gives
    // 3600. Without a range the field keeps its default.
    if (const auto range = TimelineViewport::upNextRange(framing)) in.upNextFrames = range->upperBound - range->lowerBound;
    in.secondsPerFrame = TimelineViewport::secondsPerFrame(framing.frameRate);
    return in;
}

AppStateMenuCommands::AppStateMenuCommands(AppState& state, AppStateMenus::CommandEnvironment environment)
    : s_(state), e_(std::move(environment)) {}

// The model itself is the OperatorActions, so actions reached through here work on the same object
// as the queries below.
OperatorActions& AppStateMenuCommands::actions() { return s_; }

bool AppStateMenuCommands::backWaitsForCapture() const { return s_.backWaitsForCapture(); }

// Has three results. No value means the take may go ahead; a value holding a message means it is
// refused with that message; a value holding an empty MenuRefusal means it is refused silently.
// The Deck menu's Take item tells the three apart.
std::optional<MenuRefusal> AppStateMenuCommands::takeRefusal() const {
    const TakeRefusal refusal = s_.takeRefusal();
    if (!refusal) return std::nullopt;
    // MenuRefusal is named so that an empty inner value stays distinct from the outer "not
    // refused".
    return MenuRefusal(*refusal);
}

bool AppStateMenuCommands::hasMarkers() const { return !s_.replayModel.markers().empty(); }
bool AppStateMenuCommands::hasRecording() const { return s_.hasRecording(); }
bool AppStateMenuCommands::hasServices() const { return s_.hasEngines(); }
MenuRefusal AppStateMenuCommands::safetyRailRefusal(const std::string& action) const {
    return s_.safetyRailRefusal(action);
}
bool AppStateMenuCommands::isEmergencyActive() const { return s_.delayEditsModel.isEmergencyActive(); }
bool AppStateMenuCommands::programMuted() const { return s_.delayEditsModel.programMuted(); }
// Having a progress value at all counts as in progress, whatever the amount.
bool AppStateMenuCommands::returnToLiveInProgress() const {
    return s_.delayEditsModel.returnToLiveProgress().has_value();
}
// The cue is held by DeckCue::shared() and not by the model; cancelDelayCue() clears this same
// flag.
bool AppStateMenuCommands::delayCued() const { return DeckCue::shared().delayCued(); }

void AppStateMenuCommands::clearMediaPreview() { s_.clearMediaPreview(); }

void AppStateMenuCommands::setProgramMuted(bool muted) { s_.delayEditsModel.programMuted.set(muted); }
void AppStateMenuCommands::openProgramDelayPopover() { DelayPopoverRequest::post(true); }
void AppStateMenuCommands::cancelDelayCue() { DeckCue::shared().delayCued.set(false); }
// The namespace must be spelled out in the body: the member of the same name hides the free
// function, and the member takes no state argument. deckMediaPlayPause() needs it for the same
// reason.
void AppStateMenuCommands::setProgramSourceManually(ProgramSource source) {
    velmorant::setProgramSourceManually(s_, source);
}
void AppStateMenuCommands::setOperatorMode(bool on) { s_.settings().operatorMode.set(on); }

MenuRefusal AppStateMenuCommands::bladeRefusal() const { return s_.bladeRefusal(); }
std::optional<int64_t> AppStateMenuCommands::editCursor() const { return s_.editCursor(); }
bool AppStateMenuCommands::programDelayOn() const { return s_.settings().programDelayEnabled(); }
bool AppStateMenuCommands::archiveOpen() const { return s_.replayModel.archive().has_value(); }
bool AppStateMenuCommands::replayMode() const { return s_.sidebar() == SidebarItem::replay; }
void AppStateMenuCommands::postTimelineZoom(double factor) { TimelineZoomRequest::post(factor); }
void AppStateMenuCommands::postFitBuffer() { TimelineZoomRequest::postFitBuffer(); }
void AppStateMenuCommands::setTimelineZoomSeconds(double seconds) {
    s_.delayEditsModel.timelineZoomSeconds.set(seconds);
}
// Worked out from a fresh snapshot on each call, so it reflects the framing and zoom in force when
// the command is chosen.
TimelineWindowBasis AppStateMenuCommands::timelineWindowBasis() const {
    return TimelineMenu::windowBasis(AppStateMenus::timelineInputs(s_));
}
// Following live is a value of the model, while the framing below is kept in the defaults store;
// timelineInputs() reads each from its own place.
void AppStateMenuCommands::setTimelineFollowsLive(bool follows) { s_.delayEditsModel.timelineFollowsLive.set(follows); }
void AppStateMenuCommands::setTimelineFraming(TimelineFraming framing) {
    storeTimelineFraming(*s_.settings().defaults(), framing);
}

bool AppStateMenuCommands::streamRunning() const { return s_.stream().state.isActive(); }
bool AppStateMenuCommands::streamOffline() const { return s_.stream().state.kind == StreamState::Kind::offline; }
void AppStateMenuCommands::presentGoLiveSheet() { s_.streamsModel.isGoLiveSheetPresented.set(true); }

void AppStateMenuCommands::open(ShelfTab tab) {
    // `this->` is needed because the new variable is also called `shell` and would otherwise name
    // itself. A focused deck window with an openTab hook handles the tab alone; the sidebar is set
    // just when there is no such window or hook.
    if (const auto shell = this->shell(); shell && shell->openTab) return shell->openTab(tab);
    // Observers hear the section only when it changes.
    s_.sidebar.set(ShelfTabs::sidebarItem(tab));
}

// Unlike open(), this has no fallback on the model: with no focused deck window nothing happens.
void AppStateMenuCommands::toggleDrawer() {
    if (const auto shell = this->shell(); shell && shell->toggleDrawer) shell->toggleDrawer();
}

void AppStateMenuCommands::showChecklist() {
    if (const auto shell = this->shell(); shell && shell->showChecklist) shell->showChecklist();
}

std::string AppStateMenuCommands::mixerPlacement() const {
    // A value of another type reads as never stored.
    const auto stored = s_.settings().defaults()->object(WorkspaceLayout::mixerPlacementKey);
    return stored && stored->is_string() ? stored->get<std::string>() : "hidden";
}

void AppStateMenuCommands::setMixerPlacement(const std::string& placement) {
    s_.settings().defaults()->set(WorkspaceLayout::mixerPlacementKey, placement);
}

// The hook receives a view of `id`, valid for the length of the call; a hook that keeps the id
// must copy it.
void AppStateMenuCommands::openWindow(const std::string& id) {
    if (e_.openWindow) e_.openWindow(id);
}

void AppStateMenuCommands::dismissWindow(const std::string& id) {
    if (e_.dismissWindow) e_.dismissWindow(id);
}

// Without a hook the help counts as closed.
bool AppStateMenuCommands::isKeyHelpOpen() const { return e_.isKeyHelpOpen && e_.isKeyHelpOpen(); }

void AppStateMenuCommands::restoreDefaultLayout() {
    DefaultsStore& defaults = *s_.settings().defaults();
    // Read once, so that the saved layout removed and the preset applied belong to the same
    // workspace.
    const Workspace workspace = WorkspaceSwitcher::current(defaults);
    defaults.remove(WorkspaceLayout::savedKey(workspace));
    WorkspaceSwitcher::apply(WorkspaceLayout::preset(workspace), defaults);
}

void AppStateMenuCommands::openSettingsOn(const std::string& section) {
    // Stored before the window opens, so that a window reading the key while it opens finds the
    // new section.
    s_.settings().defaults()->set("settingsSection", section);
    openWindow(std::string(WindowRegistry::settingsID));
}

void AppStateMenuCommands::openUrl(const std::string& url) {
    if (e_.openUrl) e_.openUrl(url);
}

void AppStateMenuCommands::minimizeActiveWindow() {
    if (e_.minimizeActiveWindow) e_.minimizeActiveWindow();
}

void AppStateMenuCommands::zoomActiveWindow() {
    if (e_.zoomActiveWindow) e_.zoomActiveWindow();
}

bool AppStateMenuCommands::recordingRunning() const { return s_.engine().captureState.isActive(); }

void AppStateMenuCommands::showMainWindow() {
    if (e_.showMainWindow) return e_.showMainWindow();
    openWindow("main");
}

void AppStateMenuCommands::presentDeviceSheet() { s_.isDeviceSheetPresented.set(true); }
// Leaves the stored section as it is, unlike openSettingsOn().
void AppStateMenuCommands::openSettings() { openWindow(std::string(WindowRegistry::settingsID)); }

void AppStateMenuCommands::closeActiveWindow() {
    if (e_.closeActiveWindow) e_.closeActiveWindow();
}

void AppStateMenuCommands::quit() {
    if (e_.quit) e_.quit();
}

void AppStateMenuCommands::undoOrRedo(bool redo) {
    // A text being edited undoes its own typing; otherwise the edit list, when it can.
    if (e_.undoFocusedText && e_.undoFocusedText(redo)) return;
    // Reached when no focused text took the command. `delay` is a reference and may change with
    // the edit, so the tests on `redo` keep a redo from being followed at once by an undo. If the
    // edit list cannot go that way, nothing happens and no message is posted.
    const ProgramDelayStatus& delay = s_.programDelay();
    if (redo && delay.canRedo) s_.redoEdit();
    if (!redo && delay.canUndo) s_.undoEdit();
}

void AppStateMenuCommands::checkForUpdates() {
    // Without an update controller the command does nothing.
    if (const auto controller = s_.updateController()) controller->checkForUpdates();
}

void AppStateMenuCommands::showAbout() {
    if (e_.showAbout) e_.showAbout();
}

void AppStateMenuCommands::selectWorkspace(Workspace workspace) { WorkspaceSwitcher::select(workspace, &s_); }

void AppStateMenuCommands::setInputTileHeight(double height) {
    s_.settings().defaults()->set(InputTileSizes::heightKey, height);
}

// Does nothing when no pre-show playlist is there; playPostShow() works the same way.
void AppStateMenuCommands::playPreShow() {
    if (const auto playlist = s_.preShowPlaylist()) playManually(*playlist);
}

void AppStateMenuCommands::playPostShow() {
    if (const auto playlist = s_.postShowPlaylist()) playManually(*playlist);
}

void AppStateMenuCommands::deckMediaPlayPause() { velmorant::deckMediaPlayPause(s_); }
void AppStateMenuCommands::mediaNext() { s_.programMediaNext(); }
void AppStateMenuCommands::mediaPrevious() { s_.programMediaPrevious(); }
void AppStateMenuCommands::stopMedia() { s_.stopProgramMedia(); }

// The tab opens at once and the chooser waits for the event loop. The closure holds the model and
// not `this`, so it still works if these commands are gone by then, but the model must be alive.
void AppStateMenuCommands::addMedia() {
    open(ShelfTab::media);
    // The panel comes after the menu's action has returned.
    QTimer::singleShot(0, [&state = s_] { state.chooseAndImportMedia(std::nullopt, std::nullopt); });
}

void AppStateMenuCommands::playManually(const MediaPlaylist& playlist) {
    // Done before playback starts, because the rule depends on whether media is already on
    // Program, and the playlist started next could itself count as that.
    dropDelayCueForManualPlaylist(s_.deckValues(), playlist.items.size());
    s_.playPlaylist(playlist, 0);
}

// Asked anew for each command, so the deck window focused at that moment is the one that acts. A
// missing hook reads the same as no focused deck window.
std::optional<DeckShellActions> AppStateMenuCommands::shell() const { return e_.shell ? e_.shell() : std::nullopt; }

}  // namespace velmorant
