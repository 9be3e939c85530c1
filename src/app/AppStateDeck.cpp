// The deck's operations over this model: the model reads its own values into the deck's
// record and hands the deck itself for its actions; each `AppState` member below wraps the
// operation of the same name.
#include <algorithm>

#include <QGuiApplication>

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/AppStateKeyboard.h"
#include "app/MediaInputActions.h"
#include "app/SwitchingActions.h"
#include "control/DeckSpeech.h"
#include "control/DeckState.h"
#include "replay/ReplayEngine.h"
#include "replay/ReplayInputDevice.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {

/// The model as the deck sees it; made on the stack for one operation.
class ModelDeck final : public DeckModel, public DeckServices {
public:
    explicit ModelDeck(AppState& state) : state_(state) {}

    // Builds a fresh record on each call, so a deck operation that reads it again after changing
    // something sees the new state, not the one it started with.
    DeckValues values() const override { return state_.deckValues(); }
    // One object serves as both interfaces, so a null return here is the sign that no engines
    // exist. The forwarding calls below dereference `state_.services()` without testing it again,
    // so callers must go through this pointer.
    DeckServices* services() override { return state_.services() ? this : nullptr; }
    // The model's own actions, so the deck switches through the same path as every view.
    OperatorActions& actions() override { return state_; }
    bool altKeyHeld() const override {
        // A hook set on the model takes precedence over the real keyboard, and Qt is then not
        // asked at all.
        if (state_.altKeyHeld) return state_.altKeyHeld();
        // The live keyboard state, not the triggering event's modifiers.
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
               QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    }

    // An empty optional clears the pending choice.
    void setPendingProgramSource(std::optional<ProgramSource> source) override {
        state_.streamsModel.pendingProgramSource.set(source);
    }
    // Any focus other than replay lands on the dashboard. Once `followSidebarWithDeckFocus` has
    // connected its handler, a change made here also comes back as a new `deckFocus`.
    void showSidebarSection(DeckFocus focus) override {
        state_.sidebar.set(focus == DeckFocus::replay ? SidebarItem::replay : SidebarItem::dashboard);
    }
    void setSelectedMarkerID(const Uuid& id) override { state_.replayModel.selectedMarkerID.set(id); }
    // Compares the exact, case-sensitive title and ignores severity and detail; an empty list
    // gives false.
    bool hasAlertTitled(std::string_view title) const override {
        const auto& alerts = state_.alertsModel.alerts();
        return std::any_of(alerts.begin(), alerts.end(), [&](const OperatorAlert& alert) { return alert.title == title; });
    }
    void appendAlert(const Uuid& id, bool warning, std::string title, std::string detail) override {
        OperatorAlert alert =
            OperatorAlert::make(warning ? OperatorAlert::Severity::warning : OperatorAlert::Severity::info,
                                std::move(title), std::move(detail));
        // Replaces the id that came with the new alert by the caller's, so the caller can refer to
        // this alert later. It has to happen before the alert is moved into the list.
        alert.id = id;
        state_.alertsModel.append(std::move(alert));
    }
    // Passes the model's address so that a listener can tell which model did the take.
    void postDeckDidTake() override { state_.deckDidTake.emit(&state_); }

    // ---- Engine calls; reached only while the services exist.
    void enterReplay() override { state_.services()->enterReplay(); }
    void enterDelayedLive() override { state_.services()->enterDelayedLive(); }
    void leaveReplay(bool restoringFeed) override { state_.services()->leaveReplay(restoringFeed); }
    void play() override { state_.services()->play(); }
    void pause() override { state_.services()->pause(); }
    void setSpeed(ReplaySpeed speed) override { state_.services()->setSpeed(speed); }
    void step(int64_t frames) override { state_.services()->step(frames); }
    void seek(int64_t toFrame) override { state_.services()->seek(toFrame); }
    void pauseReview() override {
        // The review engine can be absent even while the services exist; pausing is then a no-op.
        if (ReplayEngine* review = state_.services()->reviewEngine()) review->pause();
    }
    void clearMediaPreview() override { state_.services()->clearMediaPreview(); }
    void reconnectStream() override { state_.services()->reconnectStream(); }
    void setProgramSource(ProgramSource source, const TransitionStyle& transition) override {
        state_.services()->setProgramSource(source, transition);
    }

private:
    // Borrowed, not owned: the model must outlive this object.
    AppState& state_;
};

}  // namespace

// Unlike the stack instances used below, this one lives as long as the caller keeps it, so the
// caller must release it before `state` is destroyed.
std::unique_ptr<DeckModel> makeDeckModel(AppState& state) { return std::make_unique<ModelDeck>(state); }

// Fills one flat record that the free deck functions work from. The order matters, because several
// later fields are computed from `v` itself while it is still being filled. Members called from
// here must not go through `deckValues()` themselves, or the two would call each other without
// end.
DeckValues AppState::deckValues() const {
    DeckValues v;
    const AppSettings& s = *settings_;
    v.sidebarIsReplay = sidebar() == SidebarItem::replay;
    v.sidebarIsDashboard = sidebar() == SidebarItem::dashboard;
    v.pendingProgramSource = streamsModel.pendingProgramSource();
    // Without an open archive `archiveName` keeps its default, so `archiveOpen` is the field to
    // test first.
    const auto& archive = replayModel.archive();
    v.archiveOpen = archive.has_value();
    if (archive) v.archiveName = archive->name;
    v.replay = {replay().mode, replay().isPlaying, replay().speed};
    v.review = {review().mode, review().isPlaying, review().speed};
    v.isReviewing = replayModel.isReviewing();

    if (const auto& cue = mediaPreviewCue())
        v.mediaPreviewCue = DeckMediaCue{cue->assetID, cue->playlistID, cue->itemIndex, cue->name};
    // The `programMedia` fields describe the player that feeds Program, while the `previewMedia`
    // fields further down come from the separate preview status.
    const MediaPlayerStatus& onProgram = media().player;
    v.programMediaAssetID = onProgram.assetID;
    v.programMediaPlaylistID = onProgram.playlistID;
    v.programMediaItemIndex = onProgram.itemIndex;
    v.programMediaIsPlaying = onProgram.isPlaying;
    v.programMediaAssetName = onProgram.assetName;
    v.previewMediaAssetID = mediaPreview().assetID;
    v.previewMediaUnplayable = mediaPreview().unplayable;

    v.programSource = program().source;
    v.outputWindowShowing = program().outputWindowShowing;
    v.streamState = stream().state.kind;
    const auto& extras = extraStreams();
    // One live extra stream is enough; an empty list gives false.
    v.anyExtraStreamLive = std::any_of(extras.begin(), extras.end(), [](const ExtraStreamStatus& extra) {
        return extra.state.kind == StreamState::Kind::live;
    });
    v.hardwareOutputRunning = hardwareOutput().state == HardwareOutputStatus::State::running;
    v.ndiOutputRunning = ndiOutput().state.kind == OutputState::Kind::running;
    v.ndiReceivers = ndiOutput().receivers;
    v.isEmergencyActive = delayEditsModel.isEmergencyActive();
    v.emergencyBadgeTitle = emergencyBadgeTitle();

    v.programDelayEnabled = s.programDelayEnabled();
    v.programDelaySeconds = s.programDelaySeconds();
    v.delayState = programDelay().state;
    v.safety = programDelay().safety;
    const ClocksSnapshot& c = clocks.snapshot();
    // `delayIsBuilding` receives the half-filled record, so the delay settings, state and safety
    // are assigned before this line. When it says no, `delayBuild` keeps its default.
    if (delayIsBuilding(v)) v.delayBuild = delayFigures().delayBuild();
    const auto& returning = delayEditsModel.returnToLiveProgress();
    // True for a return that follows media; with no return in progress, or with another method, it
    // is false.
    v.returningToLiveAfterMedia = returning && std::holds_alternative<ReturnToLiveState::AfterMedia>(returning->method);

    const SwitcherState& switcherNow = switcher();
    // Uses the cue and delay fields set above. The free `deckIsParked(v)` is required here: the
    // member of that name calls `deckValues()` and would recurse.
    v.switcherPreviewOnMonitor = velmorant::switcherPreviewOnMonitor(
        switcherNow, {bool(v.mediaPreviewCue), velmorant::deckIsParked(v), v.programDelayEnabled});
    v.switcherTransitioning = switcherNow.isTransitioning;
    v.mediaCueTakesThroughSwitcher = mediaCueTakesThroughSwitcher();
    v.replayTileOnAir = replayTileOnAir();
    v.switcherHasReplayInput = std::any_of(switcherNow.inputs.begin(), switcherNow.inputs.end(),
                                           [](const SwitcherInputState& input) { return input.id == ReplayInputDevice::inputID; });
    v.replayInputIsLive = switcherNow.liveID == ReplayInputDevice::inputID;
    v.switcherCanSwitch = velmorant::switcherCanSwitch(switcherNow);
    // Takes the `switcherPreviewOnMonitor` result from just above, so the two assignments cannot
    // be swapped.
    v.switcherMediaOnPreviewMonitor = velmorant::switcherMediaIsOnPreviewMonitor(
        v.switcherPreviewOnMonitor, switcherMediaCue(), switcherNow.previewID);

    const EngineStatus& status = engine();
    v.captureRunning = status.captureState.isActive();
    v.frameRate = status.frameRate;
    v.seriesStartDate = status.seriesStartDate;
    // The footage fields start out as the live recording's and are overwritten below when an
    // archive is open. `captureRunning`, `frameRate` and `seriesStartDate` keep describing the
    // live engine in both cases.
    v.footageFrameRate = status.frameRate;
    v.footageSeriesStartDate = status.seriesStartDate;
    v.footageLiveFrame = c.liveFrame;
    if (archive) {
        const EngineStatus footage = archive->engineStatus();
        v.footageFrameRate = footage.frameRate;
        v.footageSeriesStartDate = footage.seriesStartDate;
        // An archive does not grow, so the upper bound of its range takes the place of the live
        // frame.
        v.footageLiveFrame = archive->range.upperBound;
    }
    v.delayFrames = c.delayFrames;
    v.replayFrame = c.replayFrame;
    v.replayDate = c.replayDate;
    v.reviewFrame = c.reviewFrame;
    v.reviewDate = c.reviewDate;
    v.programFrame = c.programFrame;
    // While reviewing, the cursor is the review frame, with the program frame as fallback;
    // otherwise it is the program frame. With review at 900 and Program at 1200 it is 900 during
    // review and 1200 outside it. It is empty when the chosen frames are.
    v.editCursor = v.isReviewing ? (c.reviewFrame ? c.reviewFrame : c.programFrame) : c.programFrame;
    v.hasEditSelection = editDurationFrames().has_value();
    v.markers = replayModel.markers();
    return v;
}

void AppState::followSidebarWithDeckFocus() {
    auto follow = [this](const SidebarItem& item) {
        deckFocus.set(item == SidebarItem::replay ? DeckFocus::replay : DeckFocus::program);
    };
    // Run once by hand so that `deckFocus` matches the current sidebar item straight away, without
    // waiting for the first change.
    follow(sidebar());
    // The handler captures `this`, so the connection is kept in a member of the model.
    deckFocusFollowsSidebar_ = sidebar.connect(follow);
}

// ---- Focus, Preview and Program.

void AppState::setDeckFocus(DeckFocus focus) {
    // The deck dies when this function returns, so the free function must not keep a reference to
    // it.
    ModelDeck deck(*this);
    velmorant::setDeckFocus(deck, focus);
}

void AppState::refuseEditWithArchiveOpen() {
    ModelDeck deck(*this);
    velmorant::refuseEditWithArchiveOpen(deck);
}

// The `velmorant::` prefix is required in these wrappers, since the bare name would find the
// member and hide the free function. Each call builds the whole record again, so code with several
// questions about one moment does better to take one `deckValues()` and ask the free functions.
bool AppState::deckIsParked() const { return velmorant::deckIsParked(deckValues()); }
ProgramSource AppState::previewSource() const { return velmorant::previewSource(deckValues()); }
ProgramSource AppState::normalProgramSource() const { return velmorant::normalProgramSource(deckValues()); }
bool AppState::programIsOnAir() const { return velmorant::programIsOnAir(deckValues()); }
bool AppState::mediaPreviewIsOnProgram() const { return velmorant::mediaPreviewIsOnProgram(deckValues()); }
std::string AppState::onAirTitle() const { return velmorant::onAirTitle(deckValues()); }
std::string AppState::programAccessibilitySummary() const { return velmorant::programAccessibilitySummary(deckValues()); }

void AppState::clearMediaPreviewIfCued() {
    ModelDeck deck(*this);
    velmorant::clearMediaPreviewIfCued(deck);
}

void AppState::postRefusal(const std::string& title, const std::string& detail) {
    ModelDeck deck(*this);
    velmorant::postRefusal(deck, title, detail);
}

// ---- Take and Back.

bool AppState::canTake() const { return velmorant::canTake(deckValues()); }
TakeRefusal AppState::takeRefusal() const { return velmorant::takeRefusal(deckValues()); }
bool AppState::backCuesDelay() const { return velmorant::backCuesDelay(deckValues()); }
bool AppState::backWaitsForCapture() const { return velmorant::backWaitsForCapture(deckValues()); }

// An action gets the deck rather than a copy of the values, because it has to change the model and
// reach the engines as well as read them.
void AppState::take() {
    ModelDeck deck(*this);
    velmorant::take(deck);
}

void AppState::returnToProgram() {
    ModelDeck deck(*this);
    velmorant::returnToProgram(deck);
}

void AppState::postDelayCuedNote() {
    ModelDeck deck(*this);
    velmorant::postDelayCuedNote(deck);
}

// ---- Transport.

bool AppState::deckIsPlaying() const { return velmorant::deckIsPlaying(deckValues()); }
ReplaySpeed AppState::deckSpeed() const { return velmorant::deckSpeed(deckValues()); }
std::optional<int64_t> AppState::deckHeadFrame() const { return velmorant::deckHeadFrame(deckValues()); }
int64_t AppState::deckFramesPerSecond() const { return velmorant::deckFramesPerSecond(deckValues()); }
std::optional<Date> AppState::deckHeadDate() const { return velmorant::deckHeadDate(deckValues()); }
DeckRefusal AppState::safetyRailRefusal(const std::string& action) const {
    return velmorant::safetyRailRefusal(deckValues(), action);
}
DeckRefusal AppState::bladeRefusal() const { return velmorant::bladeRefusal(deckValues()); }

// `params` and `args` carry their own parentheses, which also keep a comma inside a list from
// splitting the macro argument. `deck` in `args` names the local declared in the body. The
// `deckStep` line becomes a member taking `int64_t frames` that calls `velmorant::deckStep(deck,
// frames)`. The result is not returned, so operations with a return value are written out by hand.
#define VELMORANT_DECK_VERB(name, params, args) \
    void AppState::name params {                \
        ModelDeck deck(*this);                  \
        velmorant::name args;                   \
    }
VELMORANT_DECK_VERB(deckSetSpeed, (ReplaySpeed speed), (deck, speed))
VELMORANT_DECK_VERB(deckPlayPause, (), (deck))
VELMORANT_DECK_VERB(deckPause, (), (deck))
VELMORANT_DECK_VERB(deckShuttleReverse, (), (deck))
VELMORANT_DECK_VERB(deckShuttleForward, (), (deck))
VELMORANT_DECK_VERB(deckStep, (int64_t frames), (deck, frames))
VELMORANT_DECK_VERB(deckNudge, (double seconds), (deck, seconds))
VELMORANT_DECK_VERB(deckSeek, (int64_t toFrame), (deck, toFrame))
VELMORANT_DECK_VERB(deckGoTo, (), (deck))
VELMORANT_DECK_VERB(deckSetIn, (), (deck))
VELMORANT_DECK_VERB(deckSetOut, (), (deck))
VELMORANT_DECK_VERB(deckSaveClip, (), (deck))
VELMORANT_DECK_VERB(deckEngage, (DeckFocus focus), (deck, focus))
VELMORANT_DECK_VERB(deckDelayedLive, (), (deck))
VELMORANT_DECK_VERB(jumpToMarker, (int direction), (deck, direction))
VELMORANT_DECK_VERB(deckToggleHold, (), (deck))
VELMORANT_DECK_VERB(deckReconnectStream, (), (deck))
#undef VELMORANT_DECK_VERB

bool AppState::deckPark() {
    ModelDeck deck(*this);
    return velmorant::deckPark(deck);
}

// Cannot be const like `safetyRailRefusal`: it hands over a deck, which binds a non-const model,
// instead of a record of values.
bool AppState::replayJumpWouldAir(const std::string& action) {
    ModelDeck deck(*this);
    return velmorant::replayJumpWouldAir(deck, action);
}

}  // namespace velmorant
