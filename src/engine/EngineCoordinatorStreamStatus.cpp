// The status tick's stream and media step: the main stream's status and health, lasting stream
// trouble as alerts, the extra destinations, the outputs service's status read, the media
// players and the switcher's media cues, the Program status and the bus's default transition.
// The model is written only where a value changed; the stream's running time and the media
// positions travel in the clocks. Nothing here asks the secret store.
#include "app/AppState.h"
#include "engine/EngineCoordinator.h"
#include "mediaservice/MediaService.h"
#include "app/ProgramWindowControl.h"
#include "engine/StreamAlerts.h"
#include "outputservice/OutputsService.h"
#include "program/ProgramBus.h"
#include "settings/AppSettings.h"
#include "streaming/StreamingService.h"

namespace velmorant {

void EngineCoordinator::publishStreamAndMedia(double now, ClocksSnapshot& clocks) {
    PublishThrottles& throttles = status_.throttles;

    // The main stream.
    StreamStatus status = state_.stream();
    double elapsed = 0;
    status.durationSeconds = 0;
    if (StreamingService* service = streams_.main.service.get()) {
        status.state = service->state();
        status.health = service->health();
        if (streams_.startedAtSeconds && status.state.kind == StreamState::Kind::live) {
            elapsed = std::max(0.0, now - *streams_.startedAtSeconds);
            status.durationSeconds = elapsed;
        }
        if (status.state.kind == StreamState::Kind::failed) status.lastError = status.state.failure;
    } else {
        status.state = StreamState::offline();
        status.health = StreamHealth{};
    }
    status.sourcePolicy = StreamSourcePolicy::program;
    status.isMock = false;
    reportStreamTrouble(status.health, status.state.kind == StreamState::Kind::live, now);

    StreamHealth full = status.health;
    status.health = status.slowProjection().health;
    if (state_.streamHealth() != full) {
        // A change of the coarse part shows at once, the measured figures at most twice a second.
        if (!(state_.stream().health == status.health && !throttles.streamHealth.isDue(now))) {
            throttles.streamHealth.stamp(now);
            state_.streamHealth.set(std::move(full));
        }
    }
    if (state_.stream() != status && !(state_.stream().slowProjection() == status.slowProjection())) {
        throttles.stream.stamp(now);
        state_.stream.set(std::move(status));
    }

    if (!streams_.extras.empty() && throttles.extraStreams.isDue(now)) {
        throttles.extraStreams.stamp(now);
        publishExtraStreams();
    }

    // The outputs' snapshots reach the model through the service's listener.
    outputs_.service->publishStatus(now);

    clocks.streamElapsedSeconds = elapsed;
    publishMediaStatus(now, clocks);

    const AppSettings& settings = state_.settings();
    const ProgramStatus program{state_.program().source, settings.programTransition(),
                                environment_.outputWindow && environment_.outputWindow->isShowing()};
    if (state_.program() != program) state_.program.set(program);
    if (!(program_.programBus->defaultTransition() == settings.programTransition()))
        program_.programBus->setDefaultTransition(settings.programTransition());
}

void EngineCoordinator::publishMediaStatus(double now, ClocksSnapshot& clocks) {
    media_.service->publishStatus();
    const std::shared_ptr<const MediaSnapshot> snapshot = media_.service->snapshot();
    {
        MediaStatus media = snapshot->program;
        clocks.mediaPosition = media.player.position;
        if (state_.media() != media) {
            MediaStatus held = state_.media();
            held.player.position = 0;
            const double position = media.player.position;
            media.player.position = 0;
            const bool onlyPosition = held == media;
            media.player.position = position;
            if (!onlyPosition) {
                status_.throttles.media.stamp(now);
                state_.media.set(std::move(media));
            }
        }
    }
    {
        MediaPlayerStatus preview = snapshot->preview;
        clocks.mediaPreviewPosition = preview.position;
        MediaPlayerStatus shown = state_.mediaPreview();
        shown.position = preview.position;
        if (shown != preview) state_.mediaPreview.set(std::move(preview));
    }
    auto [cue, position] = switcherMediaCueNow();
    if (state_.switcherMediaCue() != cue) state_.switcherMediaCue.set(std::move(cue));
    clocks.switcherMediaPosition = position;
    auto [liveCue, livePosition] = switcherLiveMediaCueNow();
    if (state_.switcherLiveMediaCue() != liveCue) state_.switcherLiveMediaCue.set(std::move(liveCue));
    clocks.switcherLiveMediaPosition = livePosition;
}

void EngineCoordinator::reportStreamTrouble(const StreamHealth& health, bool live, double now) {
    if (!streams_.main.service) return;
    if (live) {
        StreamWarningWatch& watch = streams_.warningWatch;
        for (StreamWarning warning : watch.update(health.warnings, now)) {
            std::optional<StreamAlerts::Alert> alert = StreamAlerts::lastingWarning(warning);
            if (!alert) continue;
            AppLog::shared().warning(LogCategory::app, [&] {
                return "Stream warning has lasted " + std::to_string(int64_t(watch.after)) + " s: " +
                       std::string(toString(warning));
            });
            state_.alertsModel.post(alert->severity, std::move(alert->title), std::move(alert->detail));
        }
    }
    if (health.encoderRestarts > streams_.encoderRestartsSeen) {
        streams_.encoderRestartsSeen = health.encoderRestarts;
        state_.alertsModel.post(
            OperatorAlert::Severity::warning, "Stream encoder restarted",
            "The stream's video encoder stopped working and was started again. Viewers lost the picture for a moment.");
    }
}

}  // namespace velmorant
