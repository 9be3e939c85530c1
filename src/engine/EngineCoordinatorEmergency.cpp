// The emergency cut of the delayed Program: Program freezes at once and shows the configured
// fallback (the held frame, black, or a media file) until the operator resumes; what is left of
// an emergency when its recording ends is cleaned up without resuming anything. Also the small
// step every Program change of the delay channel begins with: abandoning a pending media take.
// Main thread.
#include "app/AppState.h"
#include "base/MainScheduler.h"
#include "delay/ProgramDelayEngine.h"
#include "delaychannel/DelayChannelService.h"
#include "diagnostics/AppLog.h"
#include "engine/EngineCoordinator.h"
#include "mediaservice/MediaService.h"
#include "media/MediaLibrary.h"
#include "media/MediaPlayer.h"
#include "program/ProgramBus.h"
#include "program/ProgramClock.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {

std::string fallbackLogWord(const EmergencyFallback& fallback) {
    switch (fallback.kind()) {
    case EmergencyFallback::Kind::freezeLastFrame:
        return "Freeze last clean frame";
    case EmergencyFallback::Kind::black:
        return "Black";
    case EmergencyFallback::Kind::media:
        return "Holding media";
    }
    return "Freeze last clean frame";
}

}  // namespace

void EngineCoordinator::emergencyCut() {
    ReplayDelay& parts = replayDelay_;
    if (!delayChannel_->engine()) return;
    cancelPendingTake();
    state_.delayEditsModel.isEmergencyActive.set(true);
    delayChannel_->engine()->hold(HoldReason::emergency);
    const EmergencyFallback fallback = state_.settings().emergencyFallback();
    bool mediaUnavailable = false;
    switch (fallback.kind()) {
    case EmergencyFallback::Kind::freezeLastFrame:
        break;
    case EmergencyFallback::Kind::black:
        program_.programClock->setSlate(ProgramSlate::black);
        break;
    case EmergencyFallback::Kind::media: {
        const auto assets = state_.mediaModel.assetsByID();
        const Uuid assetID = fallback.assetID();
        if (assets.find(assetID) == assets.end() || !media_.service->library().checkAvailable(assetID)) {
            // Program stays on the held frame.
            mediaUnavailable = true;
            break;
        }
        MediaPlaylist playlist;
        playlist.name = "Emergency";
        playlist.kind = PlaylistKind::custom;
        playlist.loopAll = true;
        playlist.autoAdvance = true;
        playlist.transition = TransitionStyle::cut();
        playlist.endAction = PlaylistEndAction::holdLastFrame;
        playlist.append(assetID);
        parts.emergencyMediaPlaylist = playlist;
        // Program's media status names the playlist on air: this one, not the one played before.
        media_.service->setProgramAdHocPlaylist(playlist);
        media_.service->setCurrentPlaylistKind(std::nullopt);
        program_.programBus->switchTo(ProgramSource::media, TransitionStyle::cut());
        state_.program.mutate([](ProgramStatus& program) { program.source = ProgramSource::media; });
        media_.service->programPlayer()->play(playlist, 0);
        break;
    }
    }
    AppLog::shared().error(LogCategory::replay,
                           [&] { return "EMERGENCY CUT \u2014 fallback: " + fallbackLogWord(fallback); });
    state_.alertsModel.post(OperatorAlert::Severity::critical, "EMERGENCY CUT",
                            "Program is held. Remove the problem section, then RESUME.");
    if (mediaUnavailable) {
        // The log line names the configured fallback; the operator also hears that it did not play.
        AppLog::shared().warning(LogCategory::replay,
                                 [] { return std::string("Emergency media unavailable: holding the last frame"); });
        state_.alertsModel.post(OperatorAlert::Severity::warning, "Emergency media unavailable",
                                "Holding the last frame.");
    }
}

void EngineCoordinator::clearEmergency() {
    ReplayDelay& parts = replayDelay_;
    cancelPendingTake();
    state_.delayEditsModel.isEmergencyActive.set(false);
    program_.programClock->setSlate(std::nullopt);
    if (parts.emergencyMediaPlaylist) {
        media_.service->programPlayer()->stop();
        parts.emergencyMediaPlaylist.reset();
        program_.programBus->switchTo(ProgramSource::editedDelay, TransitionStyle::cut());
        state_.program.mutate([](ProgramStatus& program) { program.source = ProgramSource::editedDelay; });
    }
    if (delayChannel_->engine()) delayChannel_->engine()->resume();
}

void EngineCoordinator::endStaleEmergency() {
    ReplayDelay& parts = replayDelay_;
    if (!state_.delayEditsModel.isEmergencyActive() && !program_.programClock->slate() &&
        !parts.emergencyMediaPlaylist)
        return;
    state_.delayEditsModel.isEmergencyActive.set(false);
    program_.programClock->setSlate(std::nullopt);
    if (parts.emergencyMediaPlaylist) {
        parts.emergencyMediaPlaylist.reset();
        media_.service->programPlayer()->stop();
        if (program_.programBus->current() == ProgramSource::media) {
            const ProgramSource to = state_.settings().programDelayEnabled() && delayChannel_->engine()
                                         ? ProgramSource::editedDelay
                                         : ProgramSource::live;
            program_.programBus->switchTo(to, TransitionStyle::cut());
            state_.program.mutate([&](ProgramStatus& program) { program.source = to; });
        }
    }
    AppLog::shared().notice(LogCategory::replay, [] {
        return std::string("The Emergency Cut ended with its recording: Program shows the bus again");
    });
}

}  // namespace velmorant
