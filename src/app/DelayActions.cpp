// The operator's actions on the delayed Program (Go To Program, Start Now, Hold, Resume,
// Emergency Cut, Clear Emergency, Return to Live) and the delay figures they decide by.
#include <algorithm>
#include <cmath>

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/MainScheduler.h"
#include "base/MainScheduler.h"
#include "control/DeckCue.h"
#include "format/AlertTitles.h"
#include "program/ProgramSourceName.h"
#include "control/DeckSpeech.h"
#include "delay/ProgramDelayEngine.h"
#include "delay/SafetyBuffer.h"
#include "format/UIFormat.h"
#include "media/MediaLibrary.h"
#include "media/MediaPlayer.h"
#include "settings/AppSettings.h"

namespace velmorant {

// ---- Figures.

DelayFigures AppState::delayFigures() const {
    const AppSettings& s = *settings_;
    const ClocksSnapshot& c = clocks.snapshot();
    DelayFigures f;
    f.enabled = s.programDelayEnabled();
    f.state = programDelay().state;
    f.configuredSeconds = s.programDelaySeconds();
    f.minimumSafetySeconds = s.minimumSafetySeconds();
    f.framesPerSecond = engine().frameRate.fps();
    f.delayFrames = c.delayFrames;
    f.programFrame = c.programFrame;
    f.programLiveFrame = c.programLiveFrame;
    f.oldestFrame = c.oldestFrame;
    f.editIn = delayEditsModel.editIn();
    if (const auto& engines = services.get()) f.timeline = engines->programTimeline();
    return f;
}

bool AppState::programIsHeldByOperator() const {
    const ProgramDelayState& delay = programDelay().state;
    return delayEditsModel.isEmergencyActive() || delay == ProgramDelayState::hold(HoldReason::operatorPause) ||
           delay == ProgramDelayState::hold(HoldReason::emergency);
}

bool AppState::upNextFramingAvailable() const {
    if (!settings_->programDelayEnabled() || sidebar() == SidebarItem::replay || replayModel.archive()) return false;
    return programDelay().programFrame && engine().hasFrames;
}

namespace {

// The library's first playlist of that kind; without a library, the model's copy of its document.
std::optional<MediaPlaylist> builtInPlaylist(AppServices* engines, const MediaDocument& document,
                                             PlaylistKind kind) {
    if (MediaLibrary* library = engines ? engines->mediaLibrary() : nullptr)
        return library->playlist(kind);
    for (const MediaPlaylist& playlist : document.playlists)
        if (playlist.kind == kind) return playlist;
    return std::nullopt;
}

}  // namespace

std::optional<MediaPlaylist> AppState::holdingPlaylist() const {
    return builtInPlaylist(services.get().get(), mediaModel.mediaDocument(), PlaylistKind::holding);
}

std::optional<MediaPlaylist> AppState::preShowPlaylist() const {
    return builtInPlaylist(services.get().get(), mediaModel.mediaDocument(), PlaylistKind::preShow);
}

std::optional<MediaPlaylist> AppState::postShowPlaylist() const {
    return builtInPlaylist(services.get().get(), mediaModel.mediaDocument(), PlaylistKind::postShow);
}

bool AppState::hasHoldingMedia() {
    if (const auto holding = holdingPlaylist(); holding && holding->firstPlayableIndex(0, mediaModel.assetsByID()))
        return true;
    const auto& engines = services.get();
    if (MediaPlayer* player = engines ? engines->mediaPlayer() : nullptr) {
        const MediaPlayerStatus status = player->status();
        if (status.playlistID && !status.ended) return true;
    }
    const auto preShow = preShowPlaylist();
    return preShow && !preShow->items.empty();
}

std::optional<AppState::HoldingOnAir> AppState::holdingOnAir() const {
    // Paused or playing counts; an ended item no longer holds Program even though media shows.
    const MediaStatus& status = media();
    if (program().source != ProgramSource::media || status.playlistKind != PlaylistKind::holding) return std::nullopt;
    if (!status.player.assetID || status.player.ended) return std::nullopt;
    return HoldingOnAir{status.player.assetName, status.player.isImage};
}

// ---- Releasing and cutting.

ProgramDelayEngine* AppState::delayEngineOrNone() const {
    const auto& engines = services.get();
    return engines ? engines->delayEngine() : nullptr;
}

void AppState::programResume() {
    const auto& engines = services.get();
    if (!engines) return;
    if (delayEditsModel.isEmergencyActive()) {
        engines->clearEmergency();
        return;
    }
    if (ProgramDelayEngine* delay = engines->delayEngine()) delay->resume();
}

void AppState::emergencyCut() {
    if (programDelay().state == ProgramDelayState::off()) {
        alertsModel.post(OperatorAlert::Severity::warning, AlertTitles::programDelayIsOff,
                         "EMERGENCY CUT holds the delayed program; enable the delay first.");
        return;
    }
    if (const auto& engines = services.get()) engines->emergencyCut();
}

// ---- Deck actions.

void AppState::cueDelayForGo() {
    if (program().source != ProgramSource::editedDelay) DeckCue::shared().delayCued.set(true);
}

void AppState::goToProgram() {
    const ProgramDelayStatus& status = programDelay();
    if (!isDelayBuilding() || !status.awaitingGo) return;
    if (status.readyForGo) {
        cueDelayForGo();
        if (ProgramDelayEngine* delay = delayEngineOrNone()) delay->goToProgram();
        log().notice(LogCategory::ui, [&] {
            return "Go To Program: " +
                   UIFormat::delay(SafetyBuffer::steadySeconds(settings_->programDelaySeconds(),
                                                               settings_->minimumSafetySeconds())) +
                   " behind Live";
        });
        return;
    }
    const auto build = delayFigures().delayBuild();
    if (!build) return;
    const double remaining = std::ceil(std::max(0.0, build->target - build->built));
    alertsModel.post(OperatorAlert::Severity::info, "The delay is not ready yet",
                     UIFormat::delay(remaining) + " more to record. Start Now\u2026 starts Program with the " +
                         UIFormat::delay(std::floor(build->built)) + " recorded so far.");
}

void AppState::startDelayNow() {
    const DelayFigures figures = delayFigures();
    const auto build = figures.delayBuild();
    if (!build || figures.startNowUnavailableReason(*build)) return;
    // What was built becomes the configured delay before Program goes: Go starts that far behind
    // live, where it would otherwise start at the old target and then freeze to grow back to
    // what was built.
    settings_->programDelaySeconds.set(std::max(1.0, std::floor(build->built)));
    if (const auto& engines = services.get()) engines->programDelaySettingsChanged();
    if (isDelayBuilding() && programDelay().awaitingGo) {
        cueDelayForGo();
        if (ProgramDelayEngine* delay = delayEngineOrNone()) delay->goToProgram();
    } else {
        programResume();
    }
}

std::optional<std::string> AppState::holdBypassNote() const {
    const ProgramSource source = program().source;
    if (source == ProgramSource::editedDelay) return std::nullopt;
    const std::string name = programSourceName(source);
    const char* hint = backCuesDelay() ? "Cue Delay (Ctrl+L) to put it on Program when the delay is ready."
                                       : "Back to Delay (Ctrl+L) first.";
    return name + " is on Program, so this holds only the delayed program and viewers keep seeing " + name + ". " +
           hint;
}

void AppState::deckHoldProgram() {
    streamsModel.pendingProgramSource.set(std::nullopt);
    if (isDelayBuilding()) DeckCue::shared().holdInterruptedBuild.set(true);
    if (ProgramDelayEngine* delay = delayEngineOrNone()) delay->hold(HoldReason::operatorPause);
    if (!settings_->programDelayEnabled() || programDelay().state == ProgramDelayState::off()) return;
    const auto note = holdBypassNote();
    if (!note) return;
    OperatorAlert alert =
        OperatorAlert::make(OperatorAlert::Severity::warning, "Viewers still see " + programSourceName(program().source), *note);
    // Spoken here, at once, and marked so before it is added: the announcer of new alerts
    // leaves it alone.
    const std::string line = alert.title + ". " + *note;
    DeckSpeech::shared().markSpoken(alert.id);
    alertsModel.append(std::move(alert));
    DeckSpeech::shared().say(line, true);
}

AppState::DeferredDelay AppState::takeDeferredDelay() {
    DeckCue& cue = DeckCue::shared();
    const bool pending = cue.delayChangePending(), minimumOnly = cue.minimumOnlyChange();
    const bool minimum = pending && minimumOnly;
    const bool rebuild = cue.holdInterruptedBuild() || (pending && !minimumOnly);
    cue.holdInterruptedBuild.set(false);
    cue.delayChangePending.set(false);
    cue.minimumOnlyChange.set(false);
    const bool active = settings_->programDelayEnabled() && programDelay().state != ProgramDelayState::off();
    return DeferredDelay{rebuild && active, minimum && active && !rebuild};
}

bool AppState::delayShortOfTarget() const {
    const double held = double(clocks.delayFrames()) / std::max(engine().frameRate.fps(), 1.0);
    // A set delay under Minimum Delay is built up to the minimum and its margin: released
    // short of that, Program would only run into the safety hold.
    const double aim = SafetyBuffer::steadySeconds(settings_->programDelaySeconds(), settings_->minimumSafetySeconds());
    return aim - held > 0.25;
}

void AppState::reapplyConfiguredDelay() {
    settings_->programDelaySeconds.set(std::max(1.0, settings_->programDelaySeconds()));
    if (const auto& engines = services.get()) engines->programDelaySettingsChanged();
}

void AppState::deckResumeProgram() {
    if (delayEditsModel.isEmergencyActive()) {
        deckClearEmergency();
        return;
    }
    const DeferredDelay deferred = takeDeferredDelay();
    if (!deferred.rebuild) {
        programResume();
        if (deferred.minimum) applyMinimumSafetyKeepingRunningDelay(settings_->minimumSafetySeconds());
        return;
    }
    const bool shortOfTarget = delayShortOfTarget();
    reapplyConfiguredDelay();
    // Short of its target, Program stays held while the engine builds the delay again.
    if (!shortOfTarget) programResume();
}

void AppState::deckEmergencyCut() {
    streamsModel.pendingProgramSource.set(std::nullopt);
    if (isDelayBuilding()) DeckCue::shared().holdInterruptedBuild.set(true);
    emergencyCut();
}

void AppState::startSettlingBuild() {
    DeckCue::shared().settlingBuild.set(true);
    MainScheduler& timers = scheduler ? *scheduler : QtMainScheduler::shared();
    settlingTimer_ = timers.after(1.0, [] { DeckCue::shared().settlingBuild.set(false); });
}

void AppState::deckClearEmergency() {
    const DeferredDelay deferred = takeDeferredDelay();
    if (deferred.rebuild && delayShortOfTarget()) startSettlingBuild();
    if (const auto& engines = services.get()) engines->clearEmergency();
    if (deferred.rebuild) reapplyConfiguredDelay();
    else if (deferred.minimum) applyMinimumSafetyKeepingRunningDelay(settings_->minimumSafetySeconds());
}

// ---- Return to live.

void AppState::showReturnToLive() {
    if (settings_->programDelayEnabled() && !replayModel.archive()) {
        delayEditsModel.isReturnToLiveSheetPresented.set(true);
        return;
    }
    static const std::string title = "Program is already Live";
    // Refused once: pressing again while the refusal shows changes nothing.
    const auto& listed = alertsModel.alerts();
    if (std::any_of(listed.begin(), listed.end(), [](const OperatorAlert& alert) { return alert.title == title; }))
        return;
    postRefusal(title, "Return to Live brings a delayed Program back to the input.");
}

bool AppState::canCatchUpToLive() const {
    return settings_->programDelayEnabled() && !replayModel.archive() && program().source == ProgramSource::editedDelay &&
           programDelay().state == ProgramDelayState::onAir() && !delayEditsModel.returnToLiveProgress();
}

bool AppState::canArmReturnAfterMedia() const {
    return settings_->programDelayEnabled() && !replayModel.archive() &&
           programDelay().state != ProgramDelayState::off() && !delayEditsModel.returnToLiveProgress();
}

void AppState::startReturnToLive(double speedPercent) {
    delayEditsModel.isReturnToLiveSheetPresented.set(false);
    if (const auto& engines = services.get()) engines->startReturnToLive(speedPercent);
}

void AppState::armReturnToLiveAfterMedia() {
    delayEditsModel.isReturnToLiveSheetPresented.set(false);
    if (const auto& engines = services.get()) engines->armReturnToLiveAfterMedia();
}

void AppState::returnToLiveNow(const TransitionStyle& transition) {
    delayEditsModel.isReturnToLiveSheetPresented.set(false);
    if (const auto& engines = services.get()) engines->finishReturnToLive(transition);
}

void AppState::stayDelayed() {
    delayEditsModel.isReturnToLiveSheetPresented.set(false);
    if (const auto& engines = services.get()) engines->cancelReturnToLive();
}

}  // namespace velmorant
