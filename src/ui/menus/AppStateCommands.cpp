/*
 * Connects the application state with the menus in three ways. The input functions copy what the
 * menus need into plain structs, `commands()` supplies the actions the items call, and `watch()`
 * reports when a watched value changes. The structs are snapshots, so a new input also needs its
 * source in `watch()`; otherwise the closed menus and their shortcuts keep the old value until
 * something else causes a rebuild.
 */
#include "ui/menus/AppStateCommands.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QUrl>
#include <QWidget>

#include "app/AppState.h"
#include "app/UpdateController.h"
#include "app/Workspace.h"
#include "control/DeckCue.h"
#include "control/DeckProgramWatcher.h"
#include "delay/SafetyBuffer.h"
#include "settings/AppSettings.h"
#include "settings/DefaultsKeyChanges.h"
#include "settings/DefaultsStore.h"
#include "ui/tiles/model/InputTileSize.h"

namespace velmorant::AppStateMenus {

namespace {

/// The line the focused widget types into: a field itself, or the field a spin box or an editable
/// combo box keeps inside while it holds the focus.
QLineEdit* typedLine(QWidget* focus) {
    if (auto* line = qobject_cast<QLineEdit*>(focus)) return line;
    // The spin box's own line edit accessor is protected in Qt, so the field is looked up among
    // its children.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) return spin->findChild<QLineEdit*>();
    // A combo box that is not editable has no line edit and gives null here, which the caller
    // treats as no text field.
    if (auto* combo = qobject_cast<QComboBox*>(focus)) return combo->lineEdit();
    return nullptr;
}

}  // namespace

// True means that an editable text widget had the focus and was asked, even if its history was
// empty and nothing changed. A null focus, a read-only field or any other widget gives false, so
// the caller can tell that no text took the request.
bool undoText(QWidget* focus, bool redo) {
    if (auto* line = typedLine(focus); line && !line->isReadOnly()) {
        redo ? line->redo() : line->undo();
        return true;
    }
    if (auto* text = qobject_cast<QTextEdit*>(focus); text && !text->isReadOnly()) {
        redo ? text->redo() : text->undo();
        return true;
    }
    // QPlainTextEdit does not derive from QTextEdit, so the cast above misses it and it needs its
    // own branch.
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
    // Needs both a controller and a clean start: no controller gives false, and so does one that
    // holds a start error.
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
    // `cueIsImage` means something only together with `mediaCued`; without a cue neither is
    // touched and both keep the struct's initial values.
    if (const auto& cue = state.mediaPreviewCue()) {
        in.mediaCued = true;
        in.cueIsImage = cue->isImage;
    }
    in.previewPlaying = state.mediaPreview().isPlaying;
    in.replayMode = state.sidebar() == SidebarItem::replay;
    in.parked = state.deckIsParked();
    in.playing = state.deckIsPlaying();
    // Only the presence of the marks is passed on, not their positions, so moving an existing
    // point leaves these two flags as they are.
    in.hasInPoint = state.replayModel.inPoint().has_value();
    in.hasOutPoint = state.replayModel.outPoint().has_value();
    in.switcherCanSwitch = state.switcherCanSwitch();
    in.speed = state.deckSpeed();
    in.framesPerSecond = state.deckFramesPerSecond();
    return in;
}

// The caller passes `hasShell` because the shell comes from the command environment and not from
// the application state.
ProgramMenuInputs programInputs(const AppState& state, bool hasShell) {
    ProgramMenuInputs in;
    const ProgramDelayStatus& delay = state.programDelay();
    in.delayOn = state.settings().programDelayEnabled();
    in.returnToLiveInProgress = state.delayEditsModel.returnToLiveProgress().has_value();
    in.delayBuilding = state.isDelayBuilding();
    in.awaitingGo = delay.awaitingGo;
    in.readyForGo = delay.readyForGo;
    // Go To Program starts Program at the delay built: Minimum Delay and its margin when that
    // is longer than the delay set.
    in.programDelaySeconds =
        SafetyBuffer::steadySeconds(state.settings().programDelaySeconds(), state.settings().minimumSafetySeconds());
    // Held for the operator or an emergency only; a hold for safety, frames or media is not.
    in.held = delay.state == ProgramDelayState::hold(HoldReason::operatorPause) ||
              delay.state == ProgramDelayState::hold(HoldReason::emergency);
    in.emergencyActive = state.delayEditsModel.isEmergencyActive();
    in.fadedToBlack = state.delayEditsModel.programFadedToBlack();
    in.muted = state.delayEditsModel.programMuted();
    // Read from the running delay's status, whereas `delayOn` above is the stored setting; neither
    // can stand in for the other.
    in.delayStateOff = delay.state == ProgramDelayState::off();
    in.hasEditSelection = state.editDurationFrames().has_value();
    in.hasShell = hasShell;
    in.canUndo = delay.canUndo;
    in.canRedo = delay.canRedo;
    in.current = state.program().source;
    for (const ProgramSource source : ProgramMenu::sources)
        in.unavailable[size_t(source)] = state.programSourceUnavailableReason(source);
    // Title and help are made from the same snapshot, so they describe the same moment. Help is
    // filled in only when there is a title.
    const DeckValues values = state.deckValues();
    in.delayCueTitle = delayCueMenuTitle(values);
    if (in.delayCueTitle) in.delayCueHelp = delayCueMenuHelp(values);
    in.operatorMode = state.settings().operatorMode();
    return in;
}

MediaMenuInputs mediaInputs(AppState& state) {
    // A playlist that does not exist and one without items count the same: both are empty.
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

// Fills only the stored part of the inputs and leaves the other fields to the caller. The settings
// must have a defaults store, since the pointer is dereferenced unchecked.
void readStoredLayout(const AppState& state, ViewMenuInputs& in) {
    const DefaultsStore& store = *state.settings().defaults();
    // Three outcomes: a missing key leaves `in.workspace` as it came, a stored text is copied, and
    // another type, such as the number 3, becomes an empty string.
    const auto workspace = store.object(WorkspaceLayout::currentKey);
    // A stored value that is not a text names no workspace: nothing is checked.
    if (workspace) in.workspace = workspace->is_string() ? workspace->get<std::string>() : std::string();
    in.inputTileHeight = InputTileSizes::readChosenHeight(store);
}

StreamMenuInputs streamInputs(const AppState& state) {
    // Every stream state other than offline counts as not offline, whatever its kind.
    return {.offline = state.stream().state.kind == StreamState::Kind::offline, .configured = state.stream().isConfigured};
}

// Fills each callback the caller left unset with a Qt default and keeps those already set. `e`
// refers to the by-value parameter, so the defaults are part of what is moved into the commands at
// the end.
std::unique_ptr<MenuCommands> commands(AppState& state, CommandEnvironment environment) {
    CommandEnvironment& e = environment;
    if (!e.openUrl) e.openUrl = [](const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); };
    if (!e.minimizeActiveWindow)
        e.minimizeActiveWindow = [] {
            // The window is looked up when the command runs, not when it is made. If no window of
            // the application is active, nothing happens; the two defaults below work the same
            // way.
            if (QWidget* window = QApplication::activeWindow()) window->showMinimized();
        };
    if (!e.zoomActiveWindow)
        e.zoomActiveWindow = [] {
            // Works as a toggle: a maximized window goes back to its normal size, any other is
            // maximized.
            if (QWidget* window = QApplication::activeWindow()) window->isMaximized() ? window->showNormal() : window->showMaximized();
        };
    if (!e.closeActiveWindow)
        e.closeActiveWindow = [] {
            if (QWidget* window = QApplication::activeWindow()) window->close();
        };
    if (!e.undoFocusedText) e.undoFocusedText = [](bool redo) { return undoText(QApplication::focusWidget(), redo); };
    if (!e.showAbout)
        e.showAbout = [] {
            auto* box = new QMessageBox(QMessageBox::NoIcon, "About Velmorant Vazaro",
                                        "Velmorant Vazaro\nVersion " + QCoreApplication::applicationVersion(),
                                        QMessageBox::Ok, QApplication::activeWindow());
            // `open()` returns at once, so the box has to live on the heap and deletes itself when
            // closed.
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        };
    return std::make_unique<AppStateMenuCommands>(state, std::move(environment));
}

// Calls `changed` for each change without merging them; several changes in one turn give several
// calls, and `AppCommands::scheduleRebuild()` folds them into one rebuild. The caller keeps the
// returned connections.
std::vector<Connection> watch(AppState& state, const std::function<void()>& changed) {
    std::vector<Connection> connections;
    const auto on = [&](auto& property) {
        // The callback is captured by copy because `changed` is a reference parameter that may be
        // gone by the time a property fires. The new value is ignored, as the inputs are read
        // again on rebuild.
        connections.push_back(property.connect([changed](const auto&) { changed(); }));
    };
    connections.push_back(state.connectEnginesChanged(changed));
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
    // The cue is a shared object outside the application state, so it needs a subscription of its
    // own.
    on(DeckCue::shared().delayCued);
    // The View menu's layout choices follow their stored values, whoever writes them.
    const DefaultsStore& store = *state.settings().defaults();
    // These choices are stored under keys rather than held as properties, so they are observed by
    // key in the same store that `readStoredLayout()` reads.
    for (std::string_view key : {WorkspaceLayout::currentKey, std::string_view(InputTileSizes::heightKey)})
        connections.push_back(DefaultsKeyChanges::observe(store, key, changed));
    return connections;
}

}  // namespace velmorant::AppStateMenus
