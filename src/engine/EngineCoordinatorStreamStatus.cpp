// The status tick's stream and media step: the streams service reads the main stream (it tells
// of lasting trouble) and the model's streaming state takes its snapshot, then the extra
// destinations, the outputs service's status read, the media service's players (the model's
// media state takes them) and the switcher's media cues, the Program status and the bus's
// default transition. The model is written only where a value changed; the stream's running
// time and the media positions travel in the clocks. Nothing here asks the secret store.
#include "app/MediaState.h"
#include "app/ProgramState.h"
#include "app/StreamingState.h"
#include "app/SwitchingState.h"
#include "engine/EngineCoordinator.h"
#include "mediaservice/MediaService.h"
#include "app/ProgramWindowControl.h"
#include "outputservice/OutputsService.h"
#include "program/ProgramBus.h"
#include "settings/AppSettings.h"
#include "streamservice/StreamsService.h"
#include "switcherservice/SwitcherService.h"

namespace velmorant {

void EngineCoordinator::publishStreamAndMedia(double now, ClocksSnapshot& clocks) {
    // The main stream, as the streams service read it, after it told of lasting trouble.
    streams_.service->publishStatus(now);
    const std::shared_ptr<const StreamsSnapshot> streams = streams_.service->snapshot();
    const double elapsed = model_.streamingState.take(*streams, now);

    if (!streams->extras.empty() && status_.extraStreamsThrottle.isDue(now)) {
        status_.extraStreamsThrottle.stamp(now);
        publishExtraStreams();
    }

    // The outputs' snapshots reach the model through the service's listener.
    outputs_.service->publishStatus(now);

    clocks.streamElapsedSeconds = elapsed;
    publishMediaStatus(now, clocks);

    const AppSettings& settings = model_.settings;
    const ProgramStatus program{model_.programState.program().source, settings.programTransition(),
                                environment_.outputWindow && environment_.outputWindow->isShowing()};
    if (model_.programState.program() != program) model_.programState.program.set(program);
    if (!(program_.programBus->defaultTransition() == settings.programTransition()))
        program_.programBus->setDefaultTransition(settings.programTransition());
}

void EngineCoordinator::publishMediaStatus(double now, ClocksSnapshot& clocks) {
    media_.service->publishStatus();
    model_.mediaState.take(*media_.service->snapshot(), now, clocks);
    auto [cue, position] = switcherSide_.service->mediaCueNow();
    if (model_.switchingState.switcherMediaCue() != cue) model_.switchingState.switcherMediaCue.set(std::move(cue));
    clocks.switcherMediaPosition = position;
    auto [liveCue, livePosition] = switcherSide_.service->liveMediaCueNow();
    if (model_.switchingState.switcherLiveMediaCue() != liveCue)
        model_.switchingState.switcherLiveMediaCue.set(std::move(liveCue));
    clocks.switcherLiveMediaPosition = livePosition;
}

}  // namespace velmorant
