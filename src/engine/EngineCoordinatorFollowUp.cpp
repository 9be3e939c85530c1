// What follows media on Program: a playlist running out (back to the normal source, the last
// frame held, or the delay cued while it builds), the holding slide put on Program while the
// delay builds, the delay pausing behind media and continuing after it, and the media library
// looking again for its files. Main thread.
#include <variant>

#include "app/AlertsModel.h"
#include "app/DelayEditsModel.h"
#include "app/ProgramState.h"
#include "delay/ProgramDelayEngine.h"
#include "delaychannel/DelayChannelService.h"
#include "diagnostics/AppLog.h"
#include "control/DeckCue.h"
#include "engine/EngineCoordinator.h"
#include "mediaservice/PlaylistEnd.h"
#include "media/MediaPlayer.h"
#include "mediaservice/MediaService.h"
#include "program/ProgramBus.h"
#include "settings/AppSettings.h"
#include "mediaservice/MediaTake.h"
#include "delaychannel/EmergencyCut.h"

namespace velmorant {

// Settles what Program does once a playlist has run out, and keeps the delay in step with media on
// Program. The media service supplies the first facts, the bus, the pending take, the emergency
// state and the model add theirs, and PlaylistEnd::decide picks one outcome that the switch
// carries out. Only two outcomes change Program's source here; the others leave it as it is. The
// methods below start a holding playlist without an operator, and hold or resume the delay engine
// as Program's source changes.
void EngineCoordinator::playlistEnded(const Uuid& playlistID) {
    PlaylistEnd::Input input = media_.service->endInput(playlistID);
    input.busSource = program_.programBus->current();
    input.pendingTake = media_.take->pending().has_value();
    input.emergency = model_.delayEditsModel.isEmergencyActive();
    // Stays unset when the emergency has no media playlist of its own.
    if (replayDelay_.emergency->mediaPlaylist()) input.emergencyPlaylist = replayDelay_.emergency->mediaPlaylist()->id;
    input.normalSource = model_.calls.normalProgramSource();
    input.delayBuilding = model_.calls.isDelayBuilding();
    const PlaylistEnd::Decision decision = PlaylistEnd::decide(input);
    const std::string word = PlaylistEnd::sourceWord(decision.to);
    switch (decision.kind) {
    case PlaylistEnd::Kind::ignore:
        return;
    case PlaylistEnd::Kind::emergencyHeld:
        AppLog::shared().warning(LogCategory::ui,
                                 [] { return std::string("Emergency fallback media stopped; Program stays held"); });
        return;
    // Program leaves the holding slide first, then the operator is told which slide is missing.
    case PlaylistEnd::Kind::holdingMissing:
        setProgramSource(decision.to, decision.transition);
        model_.alertsModel.post(OperatorAlert::Severity::info,
                                "Holding slide unavailable: " + decision.slideName + " is missing.",
                                "Its file was moved, renamed or is on a drive that isn't connected. Use Locate\u2026 "
                                "in Media to find it.");
        AppLog::shared().warning(LogCategory::ui, [&] {
            return "Holding playlist stopped (nothing playable); Program back to " + word;
        });
        return;
    case PlaylistEnd::Kind::holdLastFrame:
        AppLog::shared().info(LogCategory::ui,
                              [] { return std::string("Playlist ended; program holds the last frame"); });
        return;
    // Only the cue flag is set; Program's source is not switched here.
    case PlaylistEnd::Kind::cueDelay:
        DeckCue::shared().delayCued.set(true);
        AppLog::shared().info(LogCategory::ui,
                              [] { return std::string("Playlist ended while the delay builds; Delay cued"); });
        return;
    case PlaylistEnd::Kind::backToNormal:
        setProgramSource(decision.to, decision.transition);
        AppLog::shared().notice(LogCategory::ui, [&] {
            return "Playlist " + input.playlist->name + " ended; Program back to " + word;
        });
        return;
    }
}

// Refuses while a take is pending, because playPlaylist cancels a pending take and the automatic
// hold would then override the operator's choice.
bool EngineCoordinator::playHoldingAutomatically(const MediaPlaylist& playlist, int startAt) {
    if (media_.take->pending()) {
        AppLog::shared().info(LogCategory::ui, [] {
            return std::string("Holding: a media take is on its way to Program; no automatic hold");
        });
        return false;
    }
    // The last argument keeps the replay desk as it is, unless replay is what Program shows; then
    // playPlaylist still returns the desk to live.
    playPlaylist(playlist, startAt, playlist.transition, true);
    // playPlaylist returns nothing and leaves Program alone when no item is playable, so the
    // outcome is read back: the bus and the model must both show media.
    return program_.programBus->current() == ProgramSource::media &&
           model_.programState.program().source == ProgramSource::media;
}

// Does nothing when the delay channel has no engine.
void EngineCoordinator::delayFollowsProgram(ProgramSource source) {
    ProgramDelayEngine* delay = delayChannel_->engine();
    if (!delay) return;
    switch (source) {
    case ProgramSource::editedDelay:
        delay->resumeAfterMedia();
        return;
    case ProgramSource::media: {
        // Only a delay that is on air is held, and only with the setting on; in any other state it
        // runs on behind the media.
        if (!model_.settings.delayWaitsForMedia() || delay->status().state != ProgramDelayState::onAir()) return;
        const std::shared_ptr<ProgramBus> bus = program_.programBus;
        // Held weakly: the engine's queue may run the callback after the bus is gone.
        delay->holdForMedia(bus->lastPublishedFrameIndex(ProgramSource::editedDelay),
                            [weakBus = std::weak_ptr<ProgramBus>(bus)] {
                                // The bus shows a source's remembered picture when it switches to
                                // it, so the delay's old one is dropped to keep it from flashing
                                // up on the return.
                                if (auto held = weakBus.lock()) held->forgetLastFrame(ProgramSource::editedDelay);
                            });
        return;
    }
    // Neither source holds or resumes the delay: going from media to live sends the engine nothing
    // from here, and the resume comes with the switch to the edited delay.
    case ProgramSource::live:
    case ProgramSource::replay:
        return;
    }
}

}  // namespace velmorant
