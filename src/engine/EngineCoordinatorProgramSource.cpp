// The one way a Program source goes on air: the edited delay, the live input, the replay or
// media. Each source gets ready first (the delay armed, replay entered, media playing), then the
// bus switches with the requested transition, and the model's Program source is made to agree
// with what the bus really shows, whatever happened on the way. Main thread.
#include "app/AlertsModel.h"
#include "app/DelayEditsModel.h"
#include "app/ProgramState.h"
#include "app/RecordingState.h"
#include "app/ReplayState.h"
#include "delay/ProgramDelayEngine.h"
#include "delaychannel/DelayChannelService.h"
#include "engine/EngineCoordinator.h"
#include "mediaservice/MediaService.h"
#include "media/MediaLibrary.h"
#include "media/MediaPlayer.h"
#include "program/ProgramBus.h"
#include "settings/AppSettings.h"
#include "replayservice/ReplayTransportService.h"

namespace velmorant {

void EngineCoordinator::pauseProgramMedia() {
    MediaPlayer* player = media_.service->programPlayer();
    if (player && player->status().isPlaying) player->pause();
}

void EngineCoordinator::setProgramSource(ProgramSource source, const TransitionStyle& transition) {
    cancelPendingTake();
    ProgramBus& bus = *program_.programBus;
    const AppSettings& settings = model_.settings;
    switch (source) {
    case ProgramSource::live: {
        pauseProgramMedia();
        bus.switchTo(ProgramSource::live, transition);
        const auto& returning = model_.delayEditsModel.returnToLiveProgress();
        if (returning && std::holds_alternative<ReturnToLiveState::AfterMedia>(returning->method)) {
            model_.programState.showSource(ProgramSource::live);
            finishReturnToLive(transition);
        }
        break;
    }
    case ProgramSource::replay: {
        ReplayEngine* engine = replayTransport_->ensureAvailable();
        if (!engine) break;
        pauseProgramMedia();
        // Already in replay: the engine stays where the operator left it.
        if (model_.replayState.replay().mode != ProgramMode::replay) replayTransport_->enterReplayOn(*engine);
        bus.switchTo(ProgramSource::replay, transition);
        break;
    }
    case ProgramSource::media: {
        const MediaPlayerStatus player = media_.service->programPlayer()->status();
        if (player.playlistID && !player.ended) {
            bus.switchTo(ProgramSource::media, transition);
            media_.service->programPlayer()->play();
            break;
        }
        const std::optional<MediaPlaylist> preShow = media_.service->library().playlist(PlaylistKind::preShow);
        if (preShow && !preShow->items.empty()) {
            playPlaylist(*preShow, 0, transition, false);
            break;
        }
        bus.switchTo(ProgramSource::media, transition);
        break;
    }
    case ProgramSource::editedDelay: {
        ProgramDelayEngine* delay = delayChannel_->engine();
        if (!delay) {
            model_.alertsModel.post(OperatorAlert::Severity::info, "Start recording first", "");
            break;
        }
        pauseProgramMedia();
        // A delay stopped together with the last recording is not started again here.
        if (delay->status().state == ProgramDelayState::off() && !delayChannel_->stoppedWithCapture())
            delayChannel_->startEngine(model_.recordingState.engine().frameRate, !settings.programStartsWhenBuilt());
        bus.switchTo(ProgramSource::editedDelay, transition);
        break;
    }
    }
    const ProgramSource shown = bus.current();
    model_.programState.showSource(shown);
}

}  // namespace velmorant
