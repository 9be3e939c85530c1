/*
 * Plays the operator in a scripted run: chooses the test input, starts capture, visits replay and
 * delayed live, imports media, marks edits, opens an archive and sets the focus, mainly through
 * calls on AppState. installScenarioSteps creates the steps object, ties its life to the runner
 * and registers callbacks keyed by step; from then on the runner decides when they are called.
 * Results travel between steps in fields: an import fills media_, later steps look its paths up in
 * the library, cuePreview leaves cued_ for seekPreview, and editRemove leaves editBase_ for
 * editSeek. Those steps therefore depend on the earlier one having run.
 */
#include "snapshot/model/SnapshotScenarioSteps.h"

#include <algorithm>
#include <chrono>
#include <fstream>

#include "app/AppServices.h"
#include "app/AppState.h"
#include "capture/CaptureDeviceInfo.h"
#include "capture/CaptureDeviceManager.h"
#include "engine/EngineCoordinator.h"
#include "replay/ReplayEngine.h"
#include "settings/AppSettings.h"
#include "snapshot/model/MediaPoolPresets.h"
#include "snapshot/model/SnapshotFormatArg.h"
#include "snapshot/model/SnapshotRunner.h"
#include "snapshot/model/SnapshotScenario.h"

namespace velmorant {

namespace {

// The three offsets count from the program frame that editRemove records. With a base of 1000 the
// removed selection is 1060 to 1120 and the review seek goes to 1200, past the selection; editIn
// then asks for a step of 45.
constexpr int64_t editInOffset = 60, editOutOffset = 120, reviewSeekOffset = 200, reviewStepFrames = 45;
constexpr const char* removalReason = "Speaker mistake";

// Fields other than the asset and its duration keep the defaults of PlaylistItem.
PlaylistItem heldFor(const Uuid& assetID, double seconds) {
    PlaylistItem item;
    item.assetID = assetID;
    item.durationOverride = seconds;
    return item;
}

}  // namespace

// `state` is kept by reference and must outlive this object. The default replayStatus captures
// `this`, so the object has to stay at one address; installScenarioSteps keeps it on the heap.
SnapshotScenarioSteps::SnapshotScenarioSteps(AppState& state, SnapshotArgs args,
                                             DebugSnapshot::SnapshotMediaPacing pacing)
    : state_(state), args_(std::move(args)), pacing_(std::move(pacing)) {
    now = [] { return std::chrono::system_clock::now(); };
    // Looks the engine up again at each call, so services that appear or change during the run are
    // noticed. Null services, services of another type and a coordinator without a replay engine
    // all end in the same empty answer.
    replayStatus = [this]() -> std::optional<ReplayEngineStatus> {
        auto* coordinator = dynamic_cast<EngineCoordinator*>(state_.services().get());
        ReplayEngine* replay = coordinator ? coordinator->replay() : nullptr;
        if (!replay) return std::nullopt;
        return replay->status();
    };
}

// ---- Opening steps.

void SnapshotScenarioSteps::programDelay() {
    const auto seconds = DebugSnapshot::programDelaySeconds(args_);
    // Without a delay in the arguments, neither the length nor the switch is touched. Otherwise
    // the length is set first, so the delay is switched on with its new value already in place.
    if (!seconds) return;
    state_.setProgramDelayKeepingBuffer(*seconds);
    state_.setProgramDelayEnabledKeepingBuffer(true);
}

void SnapshotScenarioSteps::fillDrive() {
    // A minimum above any drive's size (in decimal gigabytes: a million terabytes).
    state_.settings().minimumFreeSpaceGB.set(1e9);
}

// Picks devices from one list read at the start. With no device manager the list is empty, both
// searches fail and nothing is selected, yet capture is still started with whatever the model
// already had.
void SnapshotScenarioSteps::start() {
    const CaptureFormat format = DebugSnapshot::testFormat(args_, state_.settings().mockFormat());
    std::vector<CaptureDeviceInfo> devices;
    if (state_.deviceManager) devices = state_.deviceManager->deviceInfos();
    const auto test = std::find_if(devices.begin(), devices.end(), [](const CaptureDeviceInfo& device) {
        return device.id.manufacturer == CaptureManufacturer::mock;
    });
    if (test != devices.end()) state_.selectDevice(*test, CaptureConnection::virtual_, format, false);
    // Any number from 2 up adds one further input, so `--inputs 3` does the same as `--inputs 2`.
    // The second input is found by its persistent ID, and is left out when no device carries it.
    if (const auto inputs = args_.wholeNumber("--inputs"); inputs && *inputs >= 2) {
        const auto second = std::find_if(devices.begin(), devices.end(), [](const CaptureDeviceInfo& device) {
            return device.id.persistentID == "test-pattern-2";
        });
        if (second != devices.end()) state_.addSwitcherInput(*second);
    }
    // Comes last, so that the device, its format and the second input are settled before capture
    // begins.
    state_.startCapture();
}

// Without services the step does nothing, but it still ends normally and keeps its wait.
void SnapshotScenarioSteps::enterReplay() {
    if (const auto services = state_.services()) services->enterReplay();
}

void SnapshotScenarioSteps::selectAngle() {
    if (const auto number = args_.wholeNumber("--angle")) state_.selectReplayAngle(int64_t(*number));
}

void SnapshotScenarioSteps::enterDelayedLive() {
    if (const auto services = state_.services()) services->enterDelayedLive();
}

void SnapshotScenarioSteps::goToProgram() { state_.goToProgram(); }

// ---- Test media, holding and the media pool.

const std::vector<MediaAsset>& SnapshotScenarioSteps::assets() {
    // The first call after importMedia's reset fixes the list for mediaPlaylists and cuePreview.
    // Assets added to the library later are not seen through it.
    if (!assets_) assets_ = state_.mediaModel.mediaDocument().assets;
    return *assets_;
}

std::optional<MediaAsset> SnapshotScenarioSteps::assetFor(const std::filesystem::path& url) {
    const auto& list = assets();
    if (list.empty()) return std::nullopt;
    // Paths are compared exactly as stored, without resolving links or relative parts. The answer
    // is a copy, so it stays valid after assets_ is reset.
    const auto found = std::find_if(list.begin(), list.end(), [&](const MediaAsset& asset) { return asset.url == url; });
    return found != list.end() ? *found : list.front();
}

void SnapshotScenarioSteps::importMedia(std::function<void()> done) {
    // Both are dropped before the import starts: a list read earlier would lack the new assets,
    // and an old cue would let seekPreview act on it.
    assets_.reset();
    cued_.reset();
    importPair(std::move(done));
}

void SnapshotScenarioSteps::importPair(std::function<void()> done) {
    const auto services = state_.services();
    // Resumes at once, since the awaited step would otherwise wait for an import that was not
    // begun. media_ keeps its previous value.
    if (!services) return done();
    DebugSnapshot::importTestMedia(
        *services, pacing_,
        [this, done = std::move(done)](DebugSnapshot::TestMediaPair pair) {
            // The pair is stored before `done` is called, because `done` lets the run go on to
            // steps that read media_.
            media_ = std::move(pair);
            done();
        },
        movieWriter);
}

bool SnapshotScenarioSteps::mediaPlaylists() {
    auto preShow = state_.preShowPlaylist();
    // Both checks come before the first update, so a false answer means that no playlist was
    // changed.
    if (!preShow) return false;
    const auto asset = assetFor(media_.still);
    if (!asset) return false;
    // Replaces the whole item list instead of adding to it, so a repeated run of this step still
    // leaves a single picture, held for 30 seconds.
    preShow->items = {heldFor(asset->id, 30)};
    state_.updatePlaylist(*preShow);
    if (auto postShow = state_.postShowPlaylist()) {
        postShow->items = {heldFor(asset->id, 10)};
        state_.updatePlaylist(*postShow);
    }
    // Plays the edited local copy after it was stored, so the playlist played and the one handed
    // to the model have the same items. A missing post-show playlist does not prevent this.
    state_.playPlaylist(*preShow, 0);
    return true;
}

bool SnapshotScenarioSteps::cuePreview() {
    // Just the exact word "still" chooses the picture; a missing or different value chooses the
    // movie.
    const bool still = args_.value("--preview-media") == "still";
    // Assigned even when nothing is found, so an empty library leaves cued_ empty and seekPreview
    // skips too. Because assetFor falls back to the first asset, the cued one need not be the test
    // file.
    cued_ = assetFor(still ? media_.still : media_.movie);
    if (!cued_) return false;
    state_.cueMediaInPreview(cued_->id, std::nullopt, 0);
    return true;
}

bool SnapshotScenarioSteps::seekPreview() {
    if (!cued_) return false;
    // A picture is not seeked but still counts as done, so its wait is kept. A movie is seeked to
    // its middle, at most 2 seconds in: 3 seconds long gives 1.5, 10 seconds long gives 2.
    if (cued_->kind != MediaKind::image)
        if (const auto services = state_.services()) services->previewMediaSeek(std::min(cued_->duration / 2, 2.0));
    return true;
}

void SnapshotScenarioSteps::holdingImport(std::function<void()> done) {
    // Imported again even when the media block did: the holding step stands on its own.
    holdingAsset_.reset();
    // Also replaces media_, so the search in testPictureFound compares against the path of this
    // newer import.
    importPair(std::move(done));
}

bool SnapshotScenarioSteps::testPictureFound() {
    // Read once, after the import's pause; no other asset stands in for the picture.
    if (!holdingAsset_) {
        // Fills the outer optional with an empty inner one, which means "searched, not found", as
        // opposed to "not searched yet". Without it a failed search would be repeated at each call
        // and could change its answer during the run.
        holdingAsset_.emplace();
        for (const MediaAsset& asset : state_.mediaModel.mediaDocument().assets)
            if (asset.url == media_.still) {
                *holdingAsset_ = asset.id;
                break;
            }
    }
    return holdingAsset_->has_value();
}

void SnapshotScenarioSteps::makeHolding() {
    // The call has to come first: it fills the outer optional, and its true answer guarantees the
    // inner one, so both dereferences are valid.
    if (testPictureFound()) state_.setHoldingItem(**holdingAsset_);
}

void SnapshotScenarioSteps::playHolding() {
    // Leaves the program alone once the delay is no longer building or media is already the
    // source.
    if (state_.isDelayBuilding() && state_.program().source != ProgramSource::media) state_.playHoldingMedia();
}

void SnapshotScenarioSteps::fillMediaPool(std::function<void()> done) {
    DebugSnapshot::fillMediaPool(state_, state_.services().get(), pacing_, std::move(done));
}

void SnapshotScenarioSteps::importWithSkip(std::function<void()> done) {
    // The pair is imported first because the second file is placed in the picture's folder, known
    // from media_. The lambda is mutable so that `done` can be moved on into the bounded wait.
    importPair([this, done = std::move(done)]() mutable {
        // Beside the picture, a file with a media name and no media in it.
        const std::filesystem::path broken = media_.still.parent_path() / "Not a movie.mov";
        // The temporary stream is closed at the end of this statement, so the text is written out
        // before the import opens the file. A file left there by an earlier run is overwritten.
        std::ofstream(broken) << "not a movie";
        DebugSnapshot::awaitBounded(
            pacing_, "the import with a skip",
            [this, broken](std::function<void()> resume) {
                // The content of the report is ignored; its arrival alone resumes the run.
                state_.importMedia({media_.still, broken}, std::nullopt, std::nullopt, false,
                                   [resume = std::move(resume)](MediaImportReport) { resume(); });
            },
            std::move(done));
    });
}

void SnapshotScenarioSteps::applyMediaPoolFlags() { DebugSnapshot::applyMediaPoolFlags(state_, args_.arguments()); }

// ---- Late steps.

void SnapshotScenarioSteps::mockStream() {
    // The mock setting and the key come before confirmGoLive, so both are in place when the stream
    // is started. With no preset selected there is nothing to attach a key to, and going live is
    // still requested.
    state_.settings().useMockStreaming.set(true);
    if (const auto preset = state_.selectedPreset()) state_.setStreamKey(placeholderStreamKey, *preset);
    state_.confirmGoLive(false);
}

void SnapshotScenarioSteps::playPreShow() { state_.playPreShow(); }

void SnapshotScenarioSteps::longRound(std::string& note) {
    // An unset replayStatus and an empty answer are treated alike: no line is added. Otherwise the
    // line is appended, so repeated rounds build up in the same note.
    if (const auto status = replayStatus ? replayStatus() : std::nullopt)
        note += DebugSnapshot::longRunLine(now(), state_.clocks.liveFrame(), *status);
}

void SnapshotScenarioSteps::hold() {
    const ProgramDelayState delay = state_.programDelay().state;
    // Compares the reason as well as the state: a hold for another reason still gets the call,
    // while an operator pause already in force is left as it is.
    if (delay != ProgramDelayState::hold(HoldReason::operatorPause)) state_.programHold();
}

void SnapshotScenarioSteps::emergencyLive() {
    state_.setProgramSource(ProgramSource::live, std::nullopt);
    // Gives the confirmation an operator would give when the change of source was left pending.
    // Without it the source would stay pending.
    if (state_.streamsModel.pendingProgramSource()) state_.confirmPendingProgramSource();
}

void SnapshotScenarioSteps::emergencyCut() { state_.emergencyCut(); }

void SnapshotScenarioSteps::editRemove() {
    // Overwrites the base even with an empty value, so that without a program frame this step and
    // editSeek both do nothing.
    editBase_ = state_.clocks.programFrame();
    if (!editBase_) return;
    state_.delayEditsModel.editIn.set(*editBase_ + editInOffset);
    state_.delayEditsModel.editOut.set(*editBase_ + editOutOffset);
    // Both marks must be set before this call, which is given just the reason and no frames.
    state_.removeSelection(std::string(removalReason));
    state_.enterReview();
}

void SnapshotScenarioSteps::editSeek() {
    // Counts from the recorded base, not from the current program frame, so the target does not
    // depend on how long the waits between the steps took.
    if (editBase_) state_.reviewSeek(*editBase_ + reviewSeekOffset);
}

void SnapshotScenarioSteps::editIn() {
    // The in mark is set before stepping on, so that editOut, run later, sets the out mark from
    // another position.
    state_.setEditIn();
    state_.reviewStep(reviewStepFrames);
}

void SnapshotScenarioSteps::editOut() { state_.setEditOut(); }

void SnapshotScenarioSteps::archiveStop() {
    if (const auto services = state_.services()) services->stopCapture();
}

void SnapshotScenarioSteps::archiveOpen() {
    // Opens the first session in the list that is not the current one, then stops. When there is
    // none, nothing is opened.
    for (const RecordingSessionInfo& session : state_.recordings())
        if (!session.isCurrent) {
            state_.openArchive(session);
            return;
        }
}

void SnapshotScenarioSteps::archivePlay() {
    if (const auto services = state_.services()) services->play();
}

void SnapshotScenarioSteps::focus() {
    const auto value = args_.value("--focus");
    // With the delay off, whatever value was given ends in the replay focus, even "program". With
    // the delay on, a missing or unknown value leaves the focus unchanged.
    const bool delayOn = state_.settings().programDelayEnabled();
    if (value == "replay") state_.deckFocus.set(DeckFocus::replay);
    else if (value == "program") state_.deckFocus.set(delayOn ? DeckFocus::program : DeckFocus::replay);
    else if (!delayOn) state_.deckFocus.set(DeckFocus::replay);
}

// ---- Wiring.

void SnapshotScenarioSteps::install(SnapshotRunner& runner) {
    using Step = SnapshotStep;
    // The registered callback copies the object pointer and the method pointer, so it stays valid
    // after this helper is gone. The object itself must live as long as the callback.
    const auto plain = [&runner](Step step, void (SnapshotScenarioSteps::*call)(), SnapshotScenarioSteps* self) {
        runner.setAction(step, [self, call](SnapshotRunner&) { (self->*call)(); });
    };
    // Turns a false answer into skipWait, so a step that found nothing to do does not hold up the
    // run.
    const auto orSkip = [&runner](Step step, bool (SnapshotScenarioSteps::*call)(), SnapshotScenarioSteps* self) {
        runner.setAction(step, [self, call](SnapshotRunner& run) {
            if (!(self->*call)()) run.skipWait();
        });
    };
    // Hands `resume` to the method, and the run goes on once the method calls it; each path
    // through such a method has to lead to that call.
    const auto awaited = [&runner](Step step, void (SnapshotScenarioSteps::*call)(std::function<void()>),
                                   SnapshotScenarioSteps* self) {
        runner.setAwaitingAction(step, [self, call](SnapshotRunner&, std::function<void()> resume) {
            (self->*call)(std::move(resume));
        });
    };
    // The order of these lines does not set the run order: actions are stored by step in a map.
    // Registering a step twice keeps the later action.
    plain(Step::programDelay, &SnapshotScenarioSteps::programDelay, this);
    plain(Step::fillDrive, &SnapshotScenarioSteps::fillDrive, this);
    plain(Step::start, &SnapshotScenarioSteps::start, this);
    plain(Step::enterReplay, &SnapshotScenarioSteps::enterReplay, this);
    plain(Step::selectAngle, &SnapshotScenarioSteps::selectAngle, this);
    plain(Step::enterDelayedLive, &SnapshotScenarioSteps::enterDelayedLive, this);
    plain(Step::goToProgram, &SnapshotScenarioSteps::goToProgram, this);
    awaited(Step::importMedia, &SnapshotScenarioSteps::importMedia, this);
    orSkip(Step::mediaPlaylists, &SnapshotScenarioSteps::mediaPlaylists, this);
    orSkip(Step::cuePreview, &SnapshotScenarioSteps::cuePreview, this);
    orSkip(Step::seekPreview, &SnapshotScenarioSteps::seekPreview, this);
    awaited(Step::holdingImport, &SnapshotScenarioSteps::holdingImport, this);
    // A question the runner can ask, not a step, so it is assigned directly instead of being
    // registered.
    runner.testPictureFound = [this] { return testPictureFound(); };
    plain(Step::makeHolding, &SnapshotScenarioSteps::makeHolding, this);
    plain(Step::playHolding, &SnapshotScenarioSteps::playHolding, this);
    awaited(Step::fillMediaPool, &SnapshotScenarioSteps::fillMediaPool, this);
    awaited(Step::importWithSkip, &SnapshotScenarioSteps::importWithSkip, this);
    plain(Step::applyMediaPoolFlags, &SnapshotScenarioSteps::applyMediaPoolFlags, this);
    plain(Step::mockStream, &SnapshotScenarioSteps::mockStream, this);
    plain(Step::playPreShow, &SnapshotScenarioSteps::playPreShow, this);
    // Registered by hand because it needs the run's note, which the plain helper does not pass on.
    runner.setAction(Step::longRound, [this](SnapshotRunner& run) { longRound(run.note()); });
    plain(Step::hold, &SnapshotScenarioSteps::hold, this);
    plain(Step::emergencyLive, &SnapshotScenarioSteps::emergencyLive, this);
    plain(Step::emergencyCut, &SnapshotScenarioSteps::emergencyCut, this);
    plain(Step::editRemove, &SnapshotScenarioSteps::editRemove, this);
    plain(Step::editSeek, &SnapshotScenarioSteps::editSeek, this);
    plain(Step::editIn, &SnapshotScenarioSteps::editIn, this);
    plain(Step::editOut, &SnapshotScenarioSteps::editOut, this);
    plain(Step::archiveStop, &SnapshotScenarioSteps::archiveStop, this);
    plain(Step::archiveOpen, &SnapshotScenarioSteps::archiveOpen, this);
    plain(Step::archivePlay, &SnapshotScenarioSteps::archivePlay, this);
    plain(Step::focus, &SnapshotScenarioSteps::focus, this);
}

void installScenarioSteps(SnapshotRunner& runner, AppState& state) {
    auto pacing = DebugSnapshot::SnapshotMediaPacing::standard();
    // The media steps pause through the run's own waits, so a run's pauses have one source.
    pacing.wait = [&runner](double seconds, std::function<void()> then) { runner.pause(seconds, std::move(then)); };
    // Owned through the runner: the steps are deleted on its destroyed signal. QObject's
    // destructor emits that signal after the members of SnapshotRunner are gone, so the callbacks
    // holding this pointer no longer exist when it is freed. `state` must outlive the run.
    auto* steps = new SnapshotScenarioSteps(state, runner.args(), std::move(pacing));
    QObject::connect(&runner, &QObject::destroyed, [steps] { delete steps; });
    steps->install(runner);
}

}  // namespace velmorant
